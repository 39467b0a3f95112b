#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class NBElement;
class NBNotebook;

// The state of one side (the local copy or the master) while a merge sync
// walks both element trees, handed to the elements' sync hooks.
struct NBSyncRecord {
    QString guid;  // the element compared at this level (at the top, the notebook's)
    std::shared_ptr<NBElement> conflictPage;  // made during this sync for the page being merged
    bool isLocal = false;
    bool conflictFound = false;  // a conflict copy was made below this level
    uint64_t lastSync = 0;       // the last-sync time all comparisons use
    // The time this sync stamps on both notebooks when it changes the master:
    // what it brings into the master or changes there dates from it.
    uint64_t syncTime = 0;
    bool masterChanged = false;  // the merge changed the master at or below this level
    NBNotebook *notebook = nullptr;
    std::shared_ptr<NBElement> section;
    std::shared_ptr<NBElement> page;
    std::shared_ptr<NBElement> note;
    // This side's element with guid, or null when this side lacks it; at the
    // start of a level, the parent whose children are merged.
    std::shared_ptr<NBElement> element;
    int32_t level = 0;  // the element type of the children being merged
    std::vector<std::shared_ptr<NBElement>> children;
    uint64_t index = 0;
    uint64_t count = 0;
};

// What a sync with the shared master answers.
enum NBSyncResult : int32_t {
    kSyncBusy = 0,              // another computer holds the master's lock
    kSyncCancelled = 1,
    kSyncNotConnected = 2,      // the master can't be found
    kSyncFailed = 3,            // with a reason text
    kSyncUpToDate = 4,
    kSyncPermissionDenied = 5,  // on the master's folder
    kSyncUseSimpleSync = 6,     // the master is synchronised by whole file
    kSyncSynchronized = 7,
};

// A master's lock file is abandoned when it is older than this many seconds:
// a computer that crashed while merging lets the next one in after that.
inline constexpr int64_t kSyncLockMaximumAge = 299;
