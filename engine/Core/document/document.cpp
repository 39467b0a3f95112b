#include "document/document.h"

#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "properties/PropertyTable.h"
#include "bwMemory.h"
#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "knots/pictureRecords.h"
#include "properties/property.h"
#include "styles/style.h"
#include "document/textChunks.h"
#include "document/textFetch.h"
#include "edit/replaceRangeCore.h"
#include "edit/undoRecord.h"
#include "bwLog.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kFirstChunkLength = 4096;
constexpr int32_t kInitialLength = 16;
constexpr int32_t kHalfInch = 457200;

// Takes over a freshly made table; false when it could not be made.
template <typename Table, typename Made>
bool Keep(Table *&field, std::unique_ptr<Made> made)
{
    field = static_cast<Table *>(made.release());
    return field != nullptr;
}

template <typename Entry, typename Table, typename Made>
bool Keep(TableOf<Entry, Table> &field, std::unique_ptr<Made> made)
{
    Table *table = nullptr;
    const bool kept = Keep(table, std::move(made));
    field = table;
    return kept;
}

// The data of the entries at cp 0 that lists of a new document start with:
// the first piece's chunk, the body's character and paragraph records.
struct FirstListData
{
    char16_t *chunk;
    uint32_t charRun;
    uint32_t paraRun;
};

// Whether a list starts with an entry at cp 0, and its data (null: zero).
struct FirstEntry
{
    bool given;
    const void *data;
};

// Visits the position lists a new document starts with, each with its
// field, initial allocation, options and first entry; answers false as soon
// as visit does.
template <typename Visit>
bool VisitNewDocumentLists(LumaretDoc *document, const FirstListData &data, const Visit &visit)
{
    constexpr uint64_t kShift = BWArrayCP::kShiftAtEdit;
    // The chapter's entry has no data; the proofing states start at zero.
    const FirstEntry chunk{true, &data.chunk}, charRun{true, &data.charRun}, paraRun{true, &data.paraRun},
        zero{true, nullptr}, none{false, nullptr};
    return visit(document->charRuns, 20, kShift, charRun) && visit(document->paraRuns, 20, kShift, paraRun)
           && visit(document->bookmarkKnots, 1, kShift, none) && visit(document->chapterKnots, 1, kShift, zero)
           && visit(document->knots, 10, kShift, none) && visit(document->pieces, 50, kShift, chunk)
           && visit(document->proofScanStates, 20, 0, zero) && visit(document->tableKnots, 1, kShift, none)
           && visit(document->listKnots, 1, kShift, none);
}

// Each list's bytes in the lists' shared allocation, in the order made, and
// their sum: the same for every document.
struct PositionListLayout
{
    std::vector<uint64_t> footprints;
    uint64_t bytes = 0;
};

const PositionListLayout &ListLayout()
{
    static const PositionListLayout layout = [] {
        PositionListLayout made;
        LumaretDoc sizes{};
        const auto addFootprint = [&](const auto &field, uint64_t initialAllocation, uint64_t, const FirstEntry &) {
            using Entry = typename std::remove_reference_t<decltype(field)>::EntryType;
            made.footprints.push_back(BWArrayCP::footprint(kTableEntrySize<Entry>, initialAllocation));
            made.bytes += made.footprints.back();
            return true;
        };
        VisitNewDocumentLists(&sizes, {}, addFootprint);
        return made;
    }();
    return layout;
}

// Gives a list just made its entry at cp 0: that slot and the end entry's are
// copied into the list's own room at once, which costs no insertion.
template <typename Entry>
bool GiveFirstEntry(TableOf<Entry, BWArrayCP> list, const void *data)
{
    constexpr uint64_t kDataSize = kTableEntrySize<Entry>;
    constexpr uint64_t kSlot = sizeof(int32_t) + kDataSize;
    uint8_t slots[2 * kSlot] = {};  // cp 0, then zero data unless given
    if (data && kDataSize != 0)
        std::memcpy(slots + sizeof(int32_t), data, kDataSize);
    const int32_t end = list->maxCp();
    std::memcpy(slots + kSlot, &end, sizeof end);
    return list->copyEntries(slots, 2);
}

// A new document's position lists share one allocation: making and freeing a
// document (a notebook makes one per text note) costs one allocation for them
// all, not one each. The lists that start with an entry are made with it.
bool CreatePositionLists(LumaretDoc *document, const FirstListData &data)
{
    const PositionListLayout &layout = ListLayout();
    auto *memory = static_cast<uint8_t *>(AllocateMemory(layout.bytes));
    if (!memory)
        return false;
    document->listMemory = memory;
    size_t made = 0;
    return VisitNewDocumentLists(document, data, [&](auto &field, uint64_t initialAllocation, uint64_t options,
                                                     const FirstEntry &first) {
        using Entry = typename std::remove_reference_t<decltype(field)>::EntryType;
        field = BWArrayCP::createIn(memory, kTableEntrySize<Entry>, initialAllocation, kInitialLength, options)
                    .release();
        memory += layout.footprints[made++];
        return field.get() != nullptr && (!first.given || GiveFirstEntry(field, first.data));
    });
}

// The tables other than the position lists. The tables of find and spelling
// marks are made with their first mark, the cache of list levels with the
// first list counted.
bool CreateTables(LumaretDoc *document)
{
    return MakeTable(document->chunks, 4) && MakeTable(document->styleOrder, 20)
           && MakeTable(document->pictureInfos, 1)
           && Keep(document->properties, PropertyTable::create(100))
           && MakeTable(document->styles, 20) && MakeTable(document->bookmarkGuidMap, 1);
}

// The record of the initial chapter: one column, half-inch spacing and
// header and footer offsets, single-spaced headers.
void SetInitialChapterRecord(PropertyRecord *chapter)
{
    SetBaseProperties(kPropChapter, chapter);
    ChapterProperties &props = chapter->props.chapterProps;
    props.columnCount = 1;
    props.columnSpacing = kHalfInch;
    props.headerOffset = kHalfInch;
    props.footerOffset = kHalfInch;
    props.singleSpaceHeaders = 1;
}

// The records a new document starts with, in the order of their indexes.
enum FirstRecord : uint32_t {
    kChapterRecord,
    kNormalParaRecord,
    kNormalCharRecord,
    kNormalTableRecord,
    kNormalListRecord,
    kFirstRecordCount
};

void SetNormalTableRecord(PropertyRecord *table)
{
    SetBaseProperties(kPropTable, table);
    table->props.tableProps.cellLeft = 25400;
    table->props.tableProps.cellRight = 25400;
}

// Stores the initial chapter's record, "Normal"'s paragraph and character
// records, and the normal table and list records; answers "Normal"'s entry,
// which names its records, and the chapter's record index.
bool StoreDefaultRecords(LumaretDoc *document, StyleEntry *normal, uint32_t *chapterIndex)
{
    PropertyRecord records[kFirstRecordCount];
    SetInitialChapterRecord(&records[kChapterRecord]);
    GetBuiltinStyleDef(document, kPropPara, 0, normal, &records[kNormalParaRecord],
                       &records[kNormalCharRecord]);
    SetNormalTableRecord(&records[kNormalTableRecord]);
    GetNormalListRecord(document, &records[kNormalListRecord]);
    uint32_t indexes[kFirstRecordCount];
    if (!StoreFirstRecords(document, records, kFirstRecordCount, indexes))
        return false;
    *chapterIndex = indexes[kChapterRecord];
    normal->firstFormatting = indexes[kNormalParaRecord];
    normal->secondFormatting = indexes[kNormalCharRecord];
    document->normalTablePropIndex = indexes[kNormalTableRecord];
    document->normalListPropIndex = indexes[kNormalListRecord];
    return true;
}

// "Normal" (entry 0 of styles) and the style order.
bool AddNormalStyle(LumaretDoc *document, const StyleEntry &normal)
{
    return document->styles->addEntry(&normal, QStringLiteral("Normal")) != kBWNotFound
           && RebuildStyleList(document);
}

// The documents of notes show their main text: the caret in the body's empty
// paragraph, typing with the character formatting of "Normal", which is what
// the set-up's look-ups would find in the text just written.
bool SetupNotePane(LumaretDoc *document)
{
    StyleEntry normal;
    document->styles->getEntry(&normal, 0);
    const PropertyRecord &character = document->properties->recordAt(normal.secondFormatting);
    return SetupFirstPane(document, document->userLength - 1, character.props.charProps);
}

// Kinds other than 4 show the whole document in their first pane, from cp 0
// with the default character properties.
bool SetupWholeDocumentPane(LumaretDoc *document)
{
    PropertyRecord normal;
    SetDefaultProperties(document, kPropChar, &normal);
    if (!SetupFirstPane(document, 0, normal.props.charProps))
        return false;
    document->panes[0].displayOptions.paneContents = 4;
    return true;
}

void ReleasePictures(BWArray *pictures)
{
    for (uint64_t i = 0; i < pictures->count(); ++i) {
        PictureEntry entry;
        pictures->getEntry(&entry, i);
        ReleaseObject(entry.image);
        ReleaseObject(entry.path);
        ReleaseObject(entry.name);
        ReleaseObject(entry.cachedData[0]);
        ReleaseObject(entry.cachedData[1]);
    }
}

// The clone's own references: the picture itself is shared, its cached data is not.
void ClaimPictures(TableOf<PictureEntry, BWArray> pictures)
{
    for (uint64_t i = 0; i < pictures->count(); ++i) {
        PictureEntry *entry = pictures.entryAt(i);
        RetainObject(entry->image);
        RetainObject(entry->path);
        RetainObject(entry->name);
        entry->cachedData[0] = nullptr;
        entry->cachedData[1] = nullptr;
    }
}

// A table the source has not made stays unmade in the copy.
template <typename Field>
bool KeepCopy(Field &field, const Field &source)
{
    return !source || Keep(field, source->copy());
}

// A second's local day and time of day, with the time zone it was converted in.
struct CreationStamp
{
    std::time_t second = -1;
    long zoneOffset = 0;
    const char *zoneNames[2] = {};
    DayIndex date = 0;
    uint32_t time = 0;
};

// The local day and time of day of now. (The C library's local time, which
// does not look for a changed time zone on every call as a date object does.)
// Documents made in the same second share one conversion (a notebook makes one
// per text note); a time zone set in between (tzset) changes the library's
// zone offset or names and so converts afresh.
void StampCreation(LumaretDoc *document)
{
    thread_local CreationStamp last;
    const std::time_t now = std::time(nullptr);
    if (now != last.second || timezone != last.zoneOffset || tzname[0] != last.zoneNames[0]
        || tzname[1] != last.zoneNames[1]) {
        std::tm local{};
        localtime_r(&now, &local);
        last.date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
        last.time = static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
        last.second = now;
        // As the conversion left them: the key the next call compares.
        last.zoneOffset = timezone;
        last.zoneNames[0] = tzname[0];
        last.zoneNames[1] = tzname[1];
    }
    document->printDate = last.date;
    document->printTime = last.time;
}

} // namespace

void LumaretDocDeleter::operator()(LumaretDoc *document) const
{
    DestroyDocument(document);
}

bool SetInitialChapterKnot(LumaretDoc *document, char16_t *chunk, uint32_t chapterPropIndex)
{
    // The chapter's start kink, six stories of one empty paragraph each opened
    // by a middle kink, its end kink, then the body's first paragraph and the
    // document's final paragraph mark.
    static constexpr char16_t kChapterUnits[14] = {0, 1, u'\n', 1, u'\n', 1, u'\n',
                                                   1, u'\n', 1, u'\n', 1, u'\n', 1};
    std::memcpy(chunk, kChapterUnits, sizeof kChapterUnits);
    chunk[document->userLength - 1] = u'\n';
    chunk[document->userLength] = u'\n';
    BWArrayCP *knots = document->knots;
    if (knots->count() != 0)
        return true;
    // The eight kinks and the end entry go into the empty table as one run of
    // its slots (a cp, then the entry).
    struct KinkSlot
    {
        int32_t cp;
        KinkEntry kink;
    };
    static_assert(sizeof(KinkSlot) == sizeof(int32_t) + sizeof(KinkEntry), "slots are packed");
    constexpr int32_t kKinks = 8;
    KinkSlot slots[kKinks + 1] = {};
    slots[0] = {0, {kKnotChapter, kKinkStart, chapterPropIndex, 0, 0, 0, 0}};
    for (int32_t story = 1; story < kKinks - 1; ++story)
        slots[story] = {2 * story - 1, {kKnotChapter, kKinkMiddle, kNoIndex, 0, 0, 0, 0}};
    slots[kKinks - 1] = {13, {kKnotChapter, kKinkEnd, kNoIndex, 0, 0, 0, 0}};
    slots[kKinks].cp = knots->maxCp();
    // A new document's chapter list is made with the chapter's entry.
    return knots->copyEntries(slots, kKinks + 1)
           && (document->chapterKnots->count() != 0 || document->chapterKnots->insertEntry(nullptr, 0, 0));
}

LumaretDocPtr NewLumaretDoc(int32_t docType)
{
    LumaretDocPtr document(static_cast<LumaretDoc *>(AllocateAndClearMemory(sizeof(LumaretDoc))));
    if (!document)
        return nullptr;
    LumaretDoc *doc = document.get();
    doc->pageScroll = 0;
    doc->docType = docType;
    StampCreation(doc);
    // Zero would name a record: the property caches start empty.
    doc->charCacheIndex = kNoPropertyIndex;
    doc->paraCacheIndex = kNoPropertyIndex;
    if (!CreateTables(doc))
        return nullptr;

    char16_t *chunk = AddChunk(doc, kFirstChunkLength);
    if (!chunk)
        return nullptr;
    doc->lastChunkLength = kFirstChunkLength;
    doc->lastChunkFree = kFirstChunkLength - kInitialLength;
    doc->documentLength = kInitialLength;
    doc->userLength = kInitialLength - 1;

    StyleEntry normal;
    uint32_t chapterIndex = kNoPropertyIndex;
    if (!StoreDefaultRecords(doc, &normal, &chapterIndex)
        || !CreatePositionLists(doc, {chunk, normal.secondFormatting, normal.firstFormatting})
        || !SetInitialChapterKnot(doc, chunk, chapterIndex))
        return nullptr;
    ClearKnotInfo(doc, &doc->tableKnotCache);
    ClearKnotInfo(doc, &doc->rowKnotCache);
    if (!AddNormalStyle(doc, normal))
        return nullptr;
    doc->charCacheIndex = kNoPropertyIndex;
    doc->paraCacheIndex = kNoPropertyIndex;
    doc->docProps = DefaultDocProperties();
    // Every document has a pane from the start, without a view until one adopts it.
    if (!(docType == kDocNote ? SetupNotePane(doc) : SetupWholeDocumentPane(doc)))
        return nullptr;
    return document;
}

void DestroyDocument(LumaretDoc *document)
{
    if (!document)
        return;
    ForgetUndoEntries(document);
    if (document->chunks)
        ReleaseAllChunks(document);
    delete document->chunks;
    delete document->styleOrder;
    delete document->properties;
    delete document->bookmarkKnots;
    delete document->chapterKnots;
    delete document->charRuns;
    delete document->paraRuns;
    delete document->knots;
    delete document->pieces;
    delete document->tableKnots;
    delete document->listKnots;
    delete document->listLevelCache;
    delete document->proofScanStates;
    delete document->findLocations;
    delete document->spellingLocations;
    delete document->importLocations1;
    delete document->importLocations2;
    delete document->bookmarkGuidMap;
    delete document->styles;
    free(document->mouseTrackState);
    delete document->saveReceipt;
    DestroyPanes(document);
    if (document->pictureInfos) {
        ReleasePictures(document->pictureInfos);
        delete document->pictureInfos;
    }
    free(document->listMemory);
    free(document);
}

LumaretDocPtr NewMoveDoc(const DocRange *source, DocRange *moved)
{
    *moved = {};
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    if (!document)
        return nullptr;
    document->noCopyStyles = 1;
    if (source) {
        DocRange body{document.get(), KnotLimitCp(document.get(), 0), document->userLength - 1};
        BW_ASSERT(body.firstCp == body.limitCp, "Not an empty doc");
        // The new document has its one pane.
        if (!ReplaceRangeCore(&body, &document->panes[0], source, nullptr, 0, false))
            return nullptr;
    }
    *moved = {document.get(), KnotLimitCp(document.get(), 0), document->userLength - 1};
    return document;
}

LumaretDocPtr CloneDocument(const LumaretDoc *source)
{
    auto *copy = static_cast<LumaretDoc *>(AllocateMemory(sizeof(LumaretDoc)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, source, sizeof(LumaretDoc));
    // The copy owns nothing of the source's.
    copy->mouseTrackState = nullptr;
    copy->pieces = nullptr;
    copy->chunks = nullptr;
    copy->knots = nullptr;
    copy->bookmarkGuidMap = nullptr;
    copy->pictureInfos = nullptr;
    copy->importLocations1 = nullptr;
    copy->importLocations2 = nullptr;
    copy->bookmarkKnots = nullptr;
    copy->chapterKnots = nullptr;
    copy->listKnots = nullptr;
    copy->tableKnots = nullptr;
    copy->styles = nullptr;
    copy->styleOrder = nullptr;
    copy->charRuns = nullptr;
    copy->paraRuns = nullptr;
    copy->properties = nullptr;
    copy->proofScanStates = nullptr;
    copy->findLocations = nullptr;
    copy->spellingLocations = nullptr;
    copy->listLevelCache = nullptr;  // the copy counts its lists afresh
    copy->listMemory = nullptr;
    copy->paneCount = 0;
    copy->panes[0] = Pane{};
    copy->panes[1] = Pane{};
    copy->saveReceipt = nullptr;
    // The knot caches stay valid for the same text, but name the copy.
    copy->tableKnotCache.document = copy;
    copy->rowKnotCache.document = copy;
    LumaretDocPtr clone(copy);

    if (source->saveReceipt) {
        clone->saveReceipt = new (std::nothrow) QString(*source->saveReceipt);
        if (!clone->saveReceipt)
            return nullptr;
    }
    if (!ShareText(source, copy) || !KeepCopy(copy->styleOrder, source->styleOrder)
        || !KeepCopy(copy->properties, source->properties)
        || !KeepCopy(copy->charRuns, source->charRuns)
        || !KeepCopy(copy->paraRuns, source->paraRuns) || !KeepCopy(copy->knots, source->knots)
        || !KeepCopy(copy->bookmarkKnots, source->bookmarkKnots)
        || !KeepCopy(copy->chapterKnots, source->chapterKnots)
        || !KeepCopy(copy->tableKnots, source->tableKnots)
        || !KeepCopy(copy->listKnots, source->listKnots)
        || !KeepCopy(copy->proofScanStates, source->proofScanStates)
        || !KeepCopy(copy->spellingLocations, source->spellingLocations)
        || !KeepCopy(copy->styles, source->styles)
        || !KeepCopy(copy->bookmarkGuidMap, source->bookmarkGuidMap))
        return nullptr;
    if (!KeepCopy(copy->pictureInfos, source->pictureInfos))
        return nullptr;
    ClaimPictures(copy->pictureInfos);
    // The copy has a pane of its own, as a new document has.
    if (!SetupPane(copy, nullptr))
        return nullptr;
    return clone;
}

void ClearArraysForReadCore(LumaretDoc *document)
{
    const int32_t length = document->documentLength;
    for (BWArrayCP *table : std::initializer_list<BWArrayCP *>{
             document->bookmarkKnots, document->findLocations, document->listKnots,
             document->listLevelCache, document->spellingLocations, document->tableKnots}) {
        if (table)
            table->setCount(0, length);
    }
    document->proofScanStates->setMaxCp(length);
}

int32_t FirstVisibleCp(LumaretDoc *document, const Pane *pane)
{
    const DisplayOptions &options = pane->displayOptions;
    if (options.showEverything || options.paneContents == 3 || options.paneContents == 6)
        return 0;
    Pane scratch{};
    scratch.displayOptions.paneContents = 1;
    return FirstVisibleCpInPara(document, &scratch, 0);
}

void GetScanRange(LumaretDoc *document, const Pane *pane, bool wholeDocument, DocRange *range)
{
    *range = {document, 0, document->userLength};
    if (wholeDocument)
        return;
    const SelectState &selection = pane->selectState;
    if (selection.frameIndex == kTextSelection)
        range->firstCp = selection.limitCp;
}
