#include "edit/replaceRange.h"

#include "document/textChunks.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "bwLog.h"
#include "bwMemory.h"
#include "links/bookmark.h"
#include "edit/deferDisplay.h"
#include "edit/editChange.h"
#include "edit/editRange.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "links/proofState.h"
#include "lists/list.h"
#include "properties/PropertyTable.h"
#include "properties/property.h"
#include "edit/registeredRange.h"
#include "document/textFetch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// A piece the edit puts in the table: its first cp and the address of its first unit.
struct NewPiece {
    int32_t cp;
    char16_t *units;
};

// The pieces of text and new pieces one edit leaves in place of the old ones.
struct NewPieces {
    NewPiece pieces[3];
    uint32_t count = 0;
    // Those before it hold the inserted text; the cps from it on shift with the edit.
    uint32_t shiftedFrom = 0;
    void add(int32_t cp, char16_t *units) { pieces[count++] = {cp, units}; }
};

bool TextHoldsParagraphEnd(const LumaretDoc *document, int32_t first, int32_t limit)
{
    if (limit <= first)
        return false;
    bool found = false;
    VisitTextStretches(document, first, limit, [&](const char16_t *units, int32_t count) {
        found = std::any_of(units, units + count, EndsParagraph);
        return !found;
    });
    return found;
}

// A document that keeps its quotes straight (technical text) stores curly
// quotes, typed or copied, as straight ones.
void CopyUnits(const LumaretDoc *document, char16_t *destination, const char16_t *units, uint32_t count)
{
    std::memcpy(destination, units, count * sizeof(char16_t));
    if (!document->docProps.suppressSmartQuotes)
        return;
    for (char16_t *unit = destination; unit < destination + count; ++unit) {
        if (*unit == u'\u2018' || *unit == u'\u2019')
            *unit = u'\'';
        else if (*unit == u'\u201C' || *unit == u'\u201D')
            *unit = u'"';
    }
}

// Copies the text to the free tail of the newest chunk and to a new chunk for
// the rest, adding the pieces that hold it; the slot at holds the first of them.
bool PlaceText(LumaretDoc *document, uint64_t at, int32_t first, const char16_t *text, int32_t length,
               NewPieces *added)
{
    const BWArrayCP *pieces = document->pieces;
    uint32_t placed = 0;
    if (document->lastChunkFree > 0) {
        char16_t *newest = document->chunks->valueAt<char16_t *>(document->chunks->count() - 1);
        char16_t *tail = newest + (document->lastChunkLength - document->lastChunkFree);
        placed = std::min(uint32_t(length), document->lastChunkFree);
        CopyUnits(document, tail, text, placed);
        // Typing on at the end of the last insertion extends its piece.
        bool extends = false;
        if (at > 0) {
            char16_t *previous = nullptr;
            const int32_t previousCp = pieces->cpGetEntry(&previous, at - 1);
            extends = previous + (first - previousCp) == tail;
        }
        if (!extends)
            added->add(first, tail);
        document->lastChunkFree -= placed;
    }
    const uint32_t remaining = uint32_t(length) - placed;
    if (remaining == 0)
        return true;
    const uint32_t size = std::max(g_textChunkUnits, remaining);
    char16_t *chunk = AddChunk(document, size);
    if (!chunk)
        return false;
    document->lastChunkLength = size;
    document->lastChunkFree = size - remaining;
    CopyUnits(document, chunk, text + placed, remaining);
    added->add(first + int32_t(placed), chunk);
    return true;
}

// Puts the new pieces in place of the slots [from, to) with one move of the
// slots after them.
bool ReplacePieces(BWArrayCP *pieces, uint64_t from, uint64_t to, const NewPieces &added)
{
    const uint64_t removed = to - from;
    if (added.count > removed) {
        if (!pieces->insertEntries(added.count - removed, from))
            return false;
    } else if (added.count < removed) {
        pieces->deleteEntries(removed - added.count, from);
    }
    for (uint32_t i = 0; i < added.count; ++i) {
        pieces->replaceCp(added.pieces[i].cp, from + i);
        pieces->setValueAt(from + i, added.pieces[i].units);
    }
    return true;
}

// Shifts the entries of a cp table at or after cp by delta; firstIndex, when
// known, is the first entry that may be among them.
void ShiftFrom(BWArrayCP *table, int32_t cp, int32_t delta, uint64_t firstIndex = kBWNotFound)
{
    if (!table || delta == 0)
        return;
    const bool atEdit = table->options() & BWArrayCP::kShiftAtEdit;
    table->adjustCpsAfter(atEdit ? cp : cp - 1, delta, firstIndex);
}

// Bookmarks whose start kink lay in the edited text are forgotten: their map
// entries stay, so that variables that refer to them show them as gone.
void DeleteBookmarksInRange(LumaretDoc *document, const DocRange &edit, EditChange *change)
{
    const BWArrayCP *bookmarks = document->bookmarkKnots;
    if (edit.limitCp <= edit.firstCp)
        return;
    const uint64_t first = bookmarks->indexOfCpAfter(edit.firstCp);
    uint64_t limit = bookmarks->indexOfCpAfter(edit.limitCp);
    if (first == kBWNotFound)
        return;
    limit = std::min(limit == kBWNotFound ? bookmarks->count() : limit, bookmarks->count());
    if (first >= limit)
        return;
    DeleteBookmarks(document, uint32_t(first), uint32_t(limit));
    change->redrawReason = kRedrawKnotsDeleted;
    change->deletedTables |= kDeletedBookmarks;
    // Variables that name the later bookmarks are laid out again.
    if (first < bookmarks->count() && edit.firstCp < document->userLength)
        AddRelayRange(change, {document, edit.firstCp, document->userLength});
}

void DeleteKinksAndKnotTables(LumaretDoc *document, const DocRange &edit, EditChange *change)
{
    // An insertion deletes nothing.
    if (edit.limitCp <= edit.firstCp)
        return;
    BWArrayCP *knots = document->knots;
    const uint64_t firstIndex = knots->indexOfCpAfter(edit.firstCp);
    const uint64_t limitIndex = knots->indexOfCpAfter(edit.limitCp);
    if (firstIndex != kBWNotFound && limitIndex != kBWNotFound && firstIndex < limitIndex
        && DeleteKnotEntries(document, firstIndex, limitIndex))
        change->redrawReason = kRedrawKnotsDeleted;
    DeleteBookmarksInRange(document, edit, change);
    DeleteEntriesInRange(edit, document->tableKnots, false, kDeletedTables, change);
    DeleteEntriesInRange(edit, document->listKnots, false, kDeletedLists, change);
    // A chapter whose start kink went no longer has a position.
    DeleteEntriesInRange(edit, document->chapterKnots, false, 0, change);
}

// Resets the list levels around an edit; knots are already in the edited
// positions, the cache is not yet.
void ResetListLevels(LumaretDoc *document, const DocRange &edit, int32_t newLimit, EditChange *change)
{
    BWArrayCP *cache = document->listLevelCache;
    const uint32_t unknown = 0xFFFFFFFF;
    DocRange list{};
    if (CpIsWithinKnot(document, newLimit, kKnotList, &list, false) && list.firstCp < newLimit) {
        SetListRecountFlag(document, list.firstCp, true);
        const uint64_t at = cache ? cache->indexOfCpAfter(edit.limitCp) : kBWNotFound;
        if (at != kBWNotFound && at < cache->count() && cache->cpAtIndex(at) == edit.limitCp)
            cache->replaceEntryAtIndex(at, &unknown);
        else if (at != kBWNotFound)
            cache->insertEntry(&unknown, at, edit.limitCp);
    }
    // Without a cache no list was counted yet: the flags alone say what to count.
    if (!cache)
        return;
    if (cache->cpAfterCp(edit.firstCp, nullptr) != -1
        && CpIsWithinKnot(document, edit.firstCp, kKnotList, &list, false)
        && list.firstCp < edit.firstCp) {
        SetListRecountFlag(document, list.firstCp, true);
        if (cache->count() > 0 && cache->cpAtIndex(0) <= edit.firstCp)
            cache->replaceEntryAtIndex(cache->indexOfCp(edit.firstCp), &unknown);
    }
    DeleteEntriesInRange(edit, cache, false, kDeletedMarks, change);
}

void AdjustKnotCaches(LumaretDoc *document, int32_t first)
{
    if (document->noRangeCaches)
        return;
    if (document->tableKnotCache.limitCp >= first || document->rowKnotCache.limitCp >= first) {
        ClearKnotInfo(document, &document->tableKnotCache);
        ClearKnotInfo(document, &document->rowKnotCache);
    }
}

}  // namespace

bool DeleteKnotEntries(LumaretDoc *document, uint64_t firstIndex, uint64_t limitIndex)
{
    BWArrayCP *knots = document->knots;
    limitIndex = std::min(limitIndex, knots->count());
    if (firstIndex >= limitIndex)
        return false;
    bool structural = false;
    for (uint64_t i = firstIndex; i < limitIndex; ++i) {
        const KinkEntry kink = knots->valueAt<KinkEntry>(i);
        structural = structural || kink.knotType == kKnotBookmark || kink.knotType == kKnotChapter;
    }
    knots->deleteEntries(limitIndex - firstIndex, firstIndex);
    return structural;
}

void ShiftAfterEdit(BWArrayCP *table, int32_t first, int32_t delta)
{
    if (table)
        table->adjustCpsAfter(first, delta, kBWNotFound);
}

void DeleteEntriesInRange(const DocRange &edit, BWArrayCP *table, bool keepFirst, uint32_t maskBit,
                          EditChange *change)
{
    if (!table || edit.limitCp <= edit.firstCp)
        return;
    uint64_t first = table->indexOfCpAfter(edit.firstCp);
    const uint64_t limit = table->indexOfCpAfter(edit.limitCp);
    if (first == kBWNotFound)
        return;
    if (keepFirst && first == 0)
        first = 1;
    const uint64_t end = std::min(limit == kBWNotFound ? table->count() : limit, table->count());
    if (first >= end)
        return;
    table->deleteEntries(end - first, first);
    change->deletedTables |= maskBit;
    LumaretDoc *document = edit.lumaretDoc;
    if (first < table->count() && edit.firstCp < document->userLength)
        AddRelayRange(change, {document, edit.firstCp, document->userLength});
}

void _AdjustPropIndexes(BWArrayCP *runs, int32_t first, int32_t limit, int32_t delta)
{
    if (!runs || runs->count() == 0)
        return;
    const uint64_t i = runs->indexOfCp(first);
    // The run's index and start in one look-up; only runs after it go below.
    uint32_t index = 0;
    const int32_t start = i < runs->count() ? runs->cpGetEntry(&index, i) : runs->cpAtIndex(i);
    // The next run's start and index in one look-up too; runs equal to the
    // edit's run merge with it.
    const auto nextRun = [runs, i](uint32_t *nextIndex) {
        return i + 1 < runs->count() ? runs->cpGetEntry(nextIndex, i + 1) : runs->cpAtIndex(i + 1);
    };
    uint32_t nextIndex = 0;
    int32_t nextStart = nextRun(&nextIndex);
    while (i + 1 < runs->count() && nextIndex == index) {
        runs->deleteEntryAtIndex(i + 1);
        nextStart = nextRun(&nextIndex);
    }
    int32_t threshold = first;
    uint64_t deleteFrom = i + 1;
    if (start == first) {
        if (nextStart > limit) {
            // The run outlives the edit. Run 0 always starts at 0.
            if (delta >= 1 && i > 0)
                runs->replaceCp(limit, i);
            threshold = first + 1;
        } else {
            deleteFrom = i;
        }
    }
    // An insertion's limit is its first cp: its run was found above.
    const uint64_t k = limit == first ? i : runs->indexOfCp(limit);
    const int32_t kStart = limit == first ? start : runs->cpAtIndex(k);
    if (k > 0 && kStart > first) {
        if (kStart != limit)
            runs->replaceCp(limit, k);
        if (deleteFrom < k)
            runs->deleteEntries(k - deleteFrom, deleteFrom);
    }
    // After an insertion the runs from the one after the edit's run on move.
    ShiftFrom(runs, threshold, delta, limit == first ? i + 1 : kBWNotFound);
    if (runs->cpAtIndex(0) != 0)
        runs->replaceCp(0, 0);
}

void SplitProofState(const DocRange &edit)
{
    LumaretDoc *document = edit.lumaretDoc;
    const ProofRuns states = document->proofScanStates;
    if (!states || states->count() == 0)
        return;
    const ProofStates unchecked{};
    auto lookedAt = [](ProofStates run) { return run.link != 0 || run.spelling != 0; };
    auto isProofParaEnd = [](char16_t unit) { return unit == 0 || EndsParagraph(unit); };
    if (edit.limitCp > edit.firstCp && states->cpAtIndex(0) <= edit.limitCp) {
        const uint64_t at = states->indexOfCp(edit.limitCp);
        if (at < states->count() && states->cpAtIndex(at) != edit.limitCp) {
            const ProofStates old = states.valueAt(at);
            states.replaceEntryAtIndex(at, unchecked);
            if (lookedAt(old)) {
                const int32_t searchLimit = std::min(states->cpAtIndex(at + 1), document->documentLength);
                for (int32_t cp = edit.limitCp + 1; cp < searchLimit; ++cp) {
                    if (isProofParaEnd(CharacterAtCp(document, cp))) {
                        states.insertEntry(old, at + 1, cp);
                        break;
                    }
                }
            }
            states.insertEntry(unchecked, at + 1, edit.limitCp);
        }
    }
    if (states->cpAtIndex(0) > edit.firstCp)
        return;
    uint64_t at = states->indexOfCp(edit.firstCp);
    if (at >= states->count())
        return;
    ProofStates state{};
    const int32_t entryStart = states->cpGetEntry(&state, at);
    if (entryStart == edit.firstCp || lookedAt(state)) {
        int32_t p = edit.firstCp - 2;
        while (p >= entryStart && !isProofParaEnd(CharacterAtCp(document, p)))
            --p;
        if (p < entryStart) {
            states.replaceEntryAtIndex(at, unchecked);
        } else if (p + 1 > entryStart) {
            states.insertEntry(unchecked, ++at, p + 1);
        }
        if (at + 1 < states->count())
            states.replaceEntryAtIndex(at + 1, unchecked);
        else if (states->cpAtIndex(at) < edit.firstCp)
            states.insertEntry(unchecked, at + 1, edit.firstCp);
    }
}

bool ReplaceRangeSimple(const DocRange &range, DocRange *outRange, const char16_t *text,
                        int32_t length)
{
    return ReplaceRangeSimple(range, outRange, text, length, nullptr);
}

bool ReplaceRangeSimple(const DocRange &range, DocRange *outRange, const char16_t *text,
                        int32_t length, EditChange *report)
{
    LumaretDoc *document = range.lumaretDoc;
    const int32_t first = range.firstCp;
    const int32_t limit = range.limitCp;
    if (!text)
        length = 0;
    BW_ASSERT(MayEditOnThisThread(document), "Not safe on secondary thread", return false);
    BW_ASSERT(first >= 0 && first < document->documentLength && limit <= document->documentLength,
              "Attempt to edit past EOD", return false);
    BW_ASSERT(limit >= first && length >= 0, "Not a valid range", return false);
    if (int64_t{first} + length + document->userLength - limit > kMaxDocumentLength) {
        document->maxCpExceeded = 1;
        return false;
    }
    // The proofing states are split while the text around the edit can still be read.
    SplitProofState({document, first, limit});
    BWArrayCP *pieces = document->pieces;
    // The slots [from, to) give way to the inserted text's pieces and to a piece
    // for the rest of the one that holds limit; the piece holding first keeps its head.
    const uint64_t firstPiece = pieces->indexOfCp(first);
    const uint64_t limitPiece = limit == first ? firstPiece : pieces->indexOfCp(limit);
    const uint64_t from = pieces->cpAtIndex(firstPiece) < first ? firstPiece + 1 : firstPiece;
    const int32_t limitPieceStart = pieces->cpAtIndex(limitPiece);
    const uint64_t to = limitPieceStart < limit ? limitPiece + 1 : limitPiece;
    BW_ASSERT(from > 0 || g_forceEdit, "Replacing at start of doc", return false);

    bool paragraphChange = TextHoldsParagraphEnd(document, first, limit);
    NewPieces added;
    if (length > 0) {
        if (!PlaceText(document, from, first, text, length, &added))
            return false;
        paragraphChange = paragraphChange || std::any_of(text, text + length, EndsParagraph);
    }
    added.shiftedFrom = added.count;
    if (limitPieceStart < limit)
        added.add(limit, pieces->valueAt<char16_t *>(limitPiece) + (limit - limitPieceStart));
    if (!ReplacePieces(pieces, from, to, added))
        return false;
    const uint64_t after = from + added.shiftedFrom;
    const int32_t delta = length - (limit - first);
    const DocRange edit{document, first, limit};
    EditChange change = RelayChange(edit, paragraphChange);
    pieces->adjustCpsAfter(first, delta, after);

    DeleteKinksAndKnotTables(document, edit, &change);
    for (BWArrayCP *table : std::initializer_list<BWArrayCP *>{
             document->bookmarkKnots, document->chapterKnots, document->knots, document->listKnots,
             document->tableKnots})
        ShiftAfterEdit(table, first, delta);

    for (BWArrayCP *marks : {document->findLocations, document->spellingLocations,
                             document->importLocations1, document->importLocations2}) {
        DeleteEntriesInRange(edit, marks, false, kDeletedMarks, &change);
        ShiftAfterEdit(marks, first, delta);
    }
    if (document->proofScanStates) {
        const ProofRuns states = document->proofScanStates;
        DeleteEntriesInRange(edit, states, true, kDeletedMarks, &change);
        ShiftFrom(states, limit, delta);
        // The split leaves unchecked runs beside unchecked runs: from the paragraph
        // start before the edit to the paragraph end after it, one run each.
        const uint64_t atEdit = states->indexOfCpSafe(first);
        if (atEdit != kBWNotFound)
            MergeEqualProofRuns(states, atEdit > 0 ? atEdit - 1 : 0, atEdit + 3);
    }

    if (document->listLevelCache) {
        if (!g_editingKnot)
            ResetListLevels(document, edit, first + length, &change);
        else
            DeleteEntriesInRange(edit, document->listLevelCache, false, kDeletedMarks, &change);
        ShiftAfterEdit(document->listLevelCache, first, delta);
    }

    _AdjustPropIndexes(document->charRuns, first, limit, delta);
    _AdjustPropIndexes(document->paraRuns, first, limit, delta);

    document->checkLayout = 1;
    AdjustKnotCaches(document, first);
    change.firstCp = first;
    change.limitCp = limit;
    change.delta = delta;
    FollowEdit(change);
    AdjustRegisteredRanges(edit, delta);
    if (report)
        AddEditReport(report, change);

    const int32_t newLimit = first + length;
    if (outRange)
        outRange->limitCp = newLimit;
    document->documentLength += delta;
    if (first <= document->userLength)
        document->userLength += delta;
    if (IsDisplayDeferred())
        AccumulateDefer({document, first, newLimit});
    return true;
}

namespace {

// Makes a run start at cp, a copy of the run in force there; answers its index.
uint64_t RunBoundaryAt(BWArrayCP *runs, int32_t cp)
{
    const uint64_t index = runs->indexOfCp(cp);
    if (index >= runs->count() || runs->cpAtIndex(index) == cp)
        return index;
    const uint32_t property = runs->valueAt<uint32_t>(index);
    return runs->insertEntry(&property, index + 1, cp) ? index + 1 : kBWNotFound;
}

}  // namespace

int64_t SplitRuns(const DocRange &range, DocRange *outRange, int32_t kind, uint64_t *limitIndex,
                  uint32_t propertyIndex)
{
    BW_ASSERT(kind == 0 || kind == 1, "Bad propType", return -1);
    BW_ASSERT(range.limitCp > range.firstCp, "Not a valid range", return -1);
    LumaretDoc *document = range.lumaretDoc;
    BWArrayCP *runs = kind == 0 ? document->charRuns : document->paraRuns;
    uint64_t limit = RunBoundaryAt(runs, range.limitCp);
    const uint64_t before = runs->count();
    const uint64_t first = RunBoundaryAt(runs, range.firstCp);
    if (limit == kBWNotFound || first == kBWNotFound)
        return -1;
    limit += runs->count() - before;
    if (propertyIndex != kNoPropertyIndex)
        runs->replaceEntryAtIndex(first, &propertyIndex);
    if (limitIndex)
        *limitIndex = limit;
    if (outRange)
        *outRange = range;
    return int64_t(first);
}

bool ReplaceRangeSimpleWithString(const DocRange &range, DocRange *outRange, const QString &string)
{
    return ReplaceRangeSimple(range, outRange, reinterpret_cast<const char16_t *>(string.utf16()),
                              int32_t(string.size()));
}

namespace {

// Gives one stretch the index: one run covers it.
void GiveStretchIndex(const DocRange &stretch, int32_t kind, uint32_t propertyIndex)
{
    BWArrayCP *runs = kind == kPropChar ? stretch.lumaretDoc->charRuns : stretch.lumaretDoc->paraRuns;
    uint64_t limit = 0;
    const int64_t first = SplitRuns(stretch, nullptr, kind, &limit, propertyIndex);
    if (first >= 0 && limit > uint64_t(first) + 1)
        runs->deleteEntries(limit - uint64_t(first) - 1, uint64_t(first) + 1);
}

// Merges the record into each run of the stretch, keeping the run's font and size.
void ApplyKeepingFonts(const DocRange &stretch, const PropertyRecord &record)
{
    LumaretDoc *document = stretch.lumaretDoc;
    BWArrayCP *runs = document->charRuns;
    int32_t cp = stretch.firstCp;
    while (cp < stretch.limitCp) {
        const uint64_t run = std::min(runs->indexOfCp(cp), runs->count() - 1);
        const int32_t end = std::min(runs->cpAtIndex(run + 1), stretch.limitCp);
        const uint32_t runIndex = runs->valueAt<uint32_t>(run);
        PropertyRecord merged = record;
        if (runIndex < document->properties->count()) {
            PropertyRecord own;
            document->properties->getEntry(&own, runIndex);
            merged.props.charProps.fontIndex = own.props.charProps.fontIndex;
            merged.props.charProps.quarto = own.props.charProps.quarto;
        }
        GiveStretchIndex({document, cp, end}, kPropChar, IndexForProperties(document, merged));
        cp = end;
    }
}

} // namespace

bool ApplyPropsToRange(DocRange *range, const Pane *pane, const PropertyRecord &record)
{
    BW_ASSERT(record.propType == kPropChar || record.propType == kPropPara, "Bad propType", return false);
    LumaretDoc *document = range->lumaretDoc;
    if (record.propType == kPropPara)
        ExpandDocRange(range, pane, kExpandParagraphs);
    const bool keepFonts = record.propType == kPropChar && record.props.charProps.fontIndex == kKeepRunFont;
    const uint32_t propertyIndex = keepFonts ? kNoPropertyIndex : IndexForProperties(document, record);

    DocRange walk = *range;
    {
        RegisteredRange registered(&walk, 0);
        DocRange stretch;
        while (GetNextEditRange(&walk, &stretch, pane, kEditScan, nullptr)) {
            if (stretch.limitCp <= stretch.firstCp)
                continue;
            if (keepFonts)
                ApplyKeepingFonts(stretch, record);
            else
                GiveStretchIndex(stretch, record.propType, propertyIndex);
        }
    }
    // The kink that closes a table cell ends the cell's last paragraph as well
    // and carries that paragraph's record.
    KinkEntry kink;
    if (record.propType == kPropPara && range->limitCp < document->documentLength
        && KinkEntryAtCp(document, range->limitCp, &kink) && kink.knotType == kKnotRow && kink.kinkRole != kKinkStart)
        GiveStretchIndex({document, range->limitCp, range->limitCp + 1}, kPropPara, propertyIndex);
    FollowEdit(RelayChange(*range, record.propType == kPropPara));
    if (document->window && IsDisplayDeferred())
        AccumulateDefer(*range);
    return true;
}
