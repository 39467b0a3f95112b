#pragma once

#include "bwDayIndex.h"
#include "document/tableOf.h"
#include "knots/knotRecords.h"
#include "panes/paneRecords.h"
#include "properties/propertyRecords.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <type_traits>

class BWArray;
class BWArrayCP;
class BWArrayString;
class PropertyTable;
struct PictureEntry;
struct StyleEntry;

// A cp is a signed 32-bit index of a UTF-16 unit of a document's text; ranges
// are half-open. -1 (all bits set) stands for no position.
inline constexpr int32_t kNoCp = -1;
inline constexpr uint32_t kNoIndex = 0xFFFFFFFF;

// The most units a document may hold.
inline constexpr int32_t kMaxDocumentLength = 2000000000;

// Document kinds (LumaretDoc::docType).
inline constexpr int32_t kDocClip = 0;         // clip documents
inline constexpr int32_t kDocBare = 1;         // narrow margins, bookmarks hidden, no context menu
inline constexpr int32_t kDocMove = 2;         // temporary working documents
inline constexpr int32_t kDocPreferences = 3;  // the one document of default styles
inline constexpr int32_t kDocNote = 4;         // documents of text and title notes; may record undo

struct LumaretDoc;

// The states of one proofing run (links/proofState.h): 1 looked at, 0 still to
// be looked at.
struct ProofStates
{
    uint8_t link;
    uint8_t spelling;
};

struct DocRange
{
    LumaretDoc *lumaretDoc;
    int32_t firstCp;
    int32_t limitCp;
};

// The longer range form of the undo records: an extra cp (or -1) behind the range.
struct UndoRange
{
    LumaretDoc *lumaretDoc;
    int32_t firstCp;
    int32_t limitCp;
    int64_t extra;
};

// The engine's document: the text as a piece table over UTF-16 chunks and
// everything the engine keeps about it. Allocated zeroed, copied as a whole by
// CloneDocument, and freed only by DestroyDocument, which frees every table,
// chunk and block it points to. Object fields that it does not own (window,
// hostView, metadata) are opaque to the engine.
struct LumaretDoc
{
    int32_t documentLength;  // the final paragraph mark included
    int32_t userLength;      // documentLength - 1: the last paragraph mark is the engine's
    TableOf<char16_t *, BWArrayCP> pieces;  // each piece's first unit, keyed by its first cp
    TableOf<char16_t *, BWArray> chunks;    // each chunk, oldest first
    uint32_t lastChunkLength;  // units of the newest chunk
    uint32_t lastChunkFree;    // unused units at its end
    uint8_t textShared;        // set when a copy was made from or of it: see TakeOwnText
    void *window;  // the window that shows the document; null without a view
    uint32_t currentPaneIndex;
    uint32_t paneCount;
    Pane panes[2];
    uint32_t suppressDisplay;
    int32_t pageScroll;
    uint8_t drasticUpdate;
    uint8_t suppressInvisibles;
    TableOf<KinkEntry, BWArrayCP> knots;  // one per kink character
    // Bookmark GUID -> i32: the index in bookmarkKnots, -1 for a bookmark that
    // went, -2 - index while a copied bookmark waits for a fresh GUID.
    TableOf<int32_t, BWArrayString> bookmarkGuidMap;
    TableOf<PictureEntry, BWArray> pictureInfos;
    TableOf<uint32_t, BWArrayCP> importLocations1;  // only while an importer fills the document
    TableOf<uint32_t, BWArrayCP> importLocations2;
    uint32_t variableMask;
    // One entry per knot of the type, at its start.
    TableOf<NoEntryData, BWArrayCP> bookmarkKnots;
    TableOf<NoEntryData, BWArrayCP> chapterKnots;
    TableOf<NoEntryData, BWArrayCP> listKnots;
    TableOf<NoEntryData, BWArrayCP> tableKnots;
    TableOf<StyleEntry, BWArrayString> styles;  // by style name; entry 0 is "Normal"
    TableOf<uint32_t, BWArray> styleOrder;      // order keys
    TableOf<uint32_t, BWArrayCP> charRuns;      // property indexes
    TableOf<uint32_t, BWArrayCP> paraRuns;
    PropertyTable *properties;
    CharProperties charPropertyCache;
    uint32_t charCacheIndex;  // ~0 when the cache is empty
    ParaProperties paraPropertyCache;
    uint32_t paraCacheIndex;
    QString *saveReceipt;  // owned; copied by a clone
    int32_t docType;
    uint8_t dirty;
    uint8_t prefDirty;
    uint8_t active;
    uint8_t lineEditor;
    uint8_t noCopyStyles;
    uint8_t noRemapFormat;
    uint8_t editHasNoPara;
    uint8_t opening;
    uint8_t importing;
    uint8_t undoing;
    uint8_t blockUndoGrouping;
    uint8_t newKnotFound;
    uint8_t suppressFormat;
    uint8_t maxCpExceeded;
    uint8_t checkLayout;
    uint8_t paneIsWholeDoc;
    uint8_t suppressSelection;
    uint8_t alreadySelected;
    uint8_t ignoreSelectionChange;
    uint8_t clientFlag;
    uint8_t locked;
    uint8_t embeddedPics;
    uint8_t noTargetPics;
    uint8_t forcePicturesLocal;
    uint8_t printInfoSet;
    uint8_t noRangeCaches;
    uint64_t bridgeContext;  // the owner, handed to the host functions; 0 none
    void *metadata;          // kept by the owner
    int32_t clipContents;
    TableOf<ProofStates, BWArrayCP> proofScanStates;
    TableOf<uint32_t, BWArrayCP> findLocations;      // null until its first mark
    TableOf<uint32_t, BWArrayCP> spellingLocations;  // null until its first mark
    TableOf<uint32_t, BWArrayCP> listLevelCache;     // null until the first list is counted
    // The position lists made with the document live here (one allocation
    // for all); freed after them. A clone's lists have memory of their own.
    void *listMemory;
    DocProperties docProps;
    double saveCreationTime;
    uint32_t paperWidth;  // points
    uint32_t paperHeight;
    DayIndex printDate;  // the day of creation
    uint32_t printTime;  // seconds after midnight at creation
    uint32_t normalListPropIndex;
    uint32_t normalTablePropIndex;
    void *mouseTrackState;  // a block of the selection tracking code; freed with the document
    int32_t tableHoverCp;
    uint8_t draggingColumns;
    uint8_t selectionBegun;
    KnotInfo tableKnotCache;  // valid while its firstCp and limitCp are not -1
    KnotInfo rowKnotCache;
};
static_assert(std::is_trivially_copyable_v<LumaretDoc>, "CloneDocument copies the record whole");

// Owns a document and destroys it with DestroyDocument.
struct LumaretDocDeleter
{
    void operator()(LumaretDoc *document) const;
};
using LumaretDocPtr = std::unique_ptr<LumaretDoc, LumaretDocDeleter>;
