#pragma once

#include "Model/NBNotebookRegistry.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class NBElement;

// Save modes: which form of its record an element writer writes.
enum SaveMode : int32_t {
    kSaveModeElement = 0,         // one element into the notebook file
    kSaveModeFull = 1,            // the whole notebook file in place
    kSaveModeSaveAs = 2,          // the whole notebook into another file
    kSaveModeZidirArchive = 4,    // copied zidir, note copies for sync conflicts
    kSaveModePageArchive = 5,
    kSaveModeSectionArchive = 6,
    kSaveModeUndo = 7,            // the undo archive of one element
};

// Where the records a reader reads come from.
enum ArchiveSource : int32_t {
    kArchiveSourceNotebook = 0,   // the notebook file or a sync copy
    kArchiveSourceClipboard = 1,  // the clipboard or a duplicate
    kArchiveSourceConflict = 2,   // a sync conflict copy
    kArchiveSourceTemplate = 3,
    kArchiveSourceUndo = 4,
};

// What every element's XML writer is told: which form to write and for whom.
// Filled by SetupSaveInfo (fileSupport.h) and by the caller for its mode.
struct SaveInfo {
    // Outside file references met while writing, each once (by identity);
    // collected except in undo form.
    std::vector<std::shared_ptr<NBElement>> files;
    NBNotebookRegistry *notebook = nullptr;
    // The notebook file the record will belong to; the notebook's own when empty.
    QString path;
    // GUID remapping; in archives it also collects the GUIDs of pictures to embed.
    std::optional<GuidMap> guidMap;
    // The template map the notebook record writes.
    std::optional<GuidMap> templateMap;
    // The GUID the notebook is written under.
    QString notebookGuid;
    bool newGuids = false;      // remapping gives every GUID new to the map a fresh one
    bool archiveForm = false;   // records for an archive: GUIDs unchanged, file data embedded
    bool undoForm = false;      // records for undo: children by GUID, no data, no files collected
    bool storeForm = false;     // separate elements of the notebook file: children by GUID
    bool conflictCopy = false;  // archives made for a sync conflict name no source notebook
    int32_t mode = kSaveModeElement;
    QString password;     // the hash that enciphers names and text of this subtree
    QString oldPassword;  // the previous hash while a password changes
    // The custom tags the notebook's record names, counted beforehand; without
    // them the record collects them from the whole notebook.
    const QSet<QString> *customTagGuids = nullptr;
    // Set by a writer whose element's data could not be copied; the save
    // goes on and warns at its end.
    bool dataNotSaved = false;
};

// What every element's XML reader is told: where the records come from.
struct OpenInfo {
    NBNotebookRegistry *notebook = nullptr;
    // With a map, every element read gets a new GUID (the mapped one, or a
    // fresh one entered into the map) and is marked dirty.
    std::optional<GuidMap> guidMap;
    QString password;  // the hash in force for deciphering names and text
    int32_t archiveSource = kArchiveSourceNotebook;
    // Seconds since 1970; when set, zidir read take it as their times.
    uint64_t loadTime = 0;
    // Undo records, or an archive of this same notebook: file data is found
    // under its archived GUIDs.
    bool fromUndo = false;
    // The notebook record carried a password.
    bool notebookPassword = false;
    // The records are the notebook's own file, where every section, page and
    // note has a record of its own. A copy of a child nested in its parent
    // (as whole-file saves once wrote them) is older than the child's own
    // record, which later saves rewrote: the own record is read instead.
    bool ownRecords = false;
    // The user has been told that zidir could not be read: once per reading.
    bool unreadableTold = false;
};
