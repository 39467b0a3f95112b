#include "edit/replaceRange.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "bwLog.h"
#include "bwMemory.h"
#include "links/bookmark.h"
#include "edit/deferDisplay.h"
#include "panes/display.h"
#include "edit/editRange.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "lists/list.h"
#include "properties/PropertyTable.h"
#include "properties/property.h"
#include "edit/registeredRange.h"
#include "document/textFetch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

char16_t *PieceAddress(const BWArrayCP *pieces, uint64_t index)
{
    char16_t *address;
    std::memcpy(&address, pieces->entryAtIndex(index), sizeof address);
    return address;
}

// Makes a piece start at cp; answers its index (kBWNotFound when the table
// cannot grow).
uint64_t SplitPieceAt(BWArrayCP *pieces, int32_t cp)
{
    const uint64_t index = pieces->indexOfCp(cp);
    const int32_t start = pieces->cpAtIndex(index);
    if (start == cp)
        return index;
    char16_t *address = PieceAddress(pieces, index) + (cp - start);
    return pieces->insertEntry(&address, index + 1, cp) ? index + 1 : kBWNotFound;
}

bool PiecesHoldParagraphEnd(const BWArrayCP *pieces, uint64_t firstIndex, uint64_t limitIndex)
{
    for (uint64_t i = firstIndex; i < limitIndex; ++i) {
        const char16_t *units = PieceAddress(pieces, i);
        const int32_t length = pieces->cpAtIndex(i + 1) - pieces->cpAtIndex(i);
        if (std::any_of(units, units + length, EndsParagraph))
            return true;
    }
    return false;
}

// Copies the text to the free tail of the newest chunk and to a new chunk for
// the rest, inserting pieces for it from index at; answers the index after the
// new pieces, or kBWNotFound.
uint64_t PlaceText(LumaretDoc *document, uint64_t at, int32_t first, const char16_t *text,
                   int32_t length)
{
    BWArrayCP *pieces = document->pieces;
    uint32_t placed = 0;
    if (document->lastChunkFree > 0) {
        char16_t *newest;
        document->chunks->getEntry(&newest, document->chunks->count() - 1);
        char16_t *tail = newest + (document->lastChunkLength - document->lastChunkFree);
        placed = std::min(uint32_t(length), document->lastChunkFree);
        std::memcpy(tail, text, placed * sizeof(char16_t));
        // Typing on at the end of the last insertion extends its piece.
        const bool extends = at > 0
                             && PieceAddress(pieces, at - 1) + (first - pieces->cpAtIndex(at - 1)) == tail;
        if (!extends) {
            if (!pieces->insertEntry(&tail, at, first))
                return kBWNotFound;
            ++at;
        }
        document->lastChunkFree -= placed;
    }
    const uint32_t remaining = uint32_t(length) - placed;
    if (remaining == 0)
        return at;
    const uint32_t size = std::max(g_textChunkUnits, remaining);
    auto *chunk = static_cast<char16_t *>(AllocateMemory(uint64_t{size} * sizeof(char16_t)));
    if (!chunk)
        return kBWNotFound;
    if (document->chunks->addEntry(&chunk) == kBWNotFound) {
        std::free(chunk);
        return kBWNotFound;
    }
    document->lastChunkLength = size;
    document->lastChunkFree = size - remaining;
    std::memcpy(chunk, text + placed, remaining * sizeof(char16_t));
    if (!pieces->insertEntry(&chunk, at, first + int32_t(placed)))
        return kBWNotFound;
    return at + 1;
}

// Shifts the entries of a cp table at or after cp by delta.
void ShiftFrom(BWArrayCP *table, int32_t cp, int32_t delta)
{
    if (!table || delta == 0)
        return;
    const bool atEdit = table->options() & BWArrayCP::kShiftAtEdit;
    table->adjustCpsAfter(atEdit ? cp : cp - 1, delta, kBWNotFound);
}

// Shifts the entries that follow an edit of [first, limit): those at limit or
// later move, those at first stay where the table's option says.
void ShiftAfterEdit(BWArrayCP *table, int32_t first, int32_t delta)
{
    if (table)
        table->adjustCpsAfter(first, delta, kBWNotFound);
}

// Bookmarks whose start kink lay in the edited text are forgotten: their map
// entries stay, so that variables that refer to them show them as gone.
void DeleteBookmarksInRange(LumaretDoc *document, const DocRange &edit)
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
    g_redrawReason = 1;
    g_deleteMask |= kDeletedBookmarks;
    // Variables that name the later bookmarks are laid out again.
    if (first < bookmarks->count() && edit.firstCp < document->userLength)
        InvalText({document, edit.firstCp, document->userLength}, false);
}

void DeleteKinksAndKnotTables(LumaretDoc *document, const DocRange &edit)
{
    BWArrayCP *knots = document->knots;
    const uint64_t firstIndex = knots->indexOfCpAfter(edit.firstCp);
    const uint64_t limitIndex = knots->indexOfCpAfter(edit.limitCp);
    if (firstIndex != kBWNotFound && limitIndex != kBWNotFound && firstIndex < limitIndex
        && DeleteKnotEntries(document, firstIndex, limitIndex))
        g_redrawReason = 1;
    DeleteBookmarksInRange(document, edit);
    DeleteEntriesInRange(edit, document->tableKnots, false, kDeletedTables);
    DeleteEntriesInRange(edit, document->listKnots, false, kDeletedLists);
    // A chapter whose start kink went no longer has a position.
    DeleteEntriesInRange(edit, document->chapterKnots, false, 0);
}

// Resets the list levels around an edit; knots are already in the edited
// positions, the cache is not yet.
void ResetListLevels(LumaretDoc *document, const DocRange &edit, int32_t newLimit)
{
    BWArrayCP *cache = document->listLevelCache;
    const uint32_t unknown = 0xFFFFFFFF;
    DocRange list{};
    if (CpIsWithinKnot(document, newLimit, kKnotList, &list, false) && list.firstCp < newLimit) {
        SetListRecountFlag(document, list.firstCp, true);
        const uint64_t at = cache->indexOfCpAfter(edit.limitCp);
        if (at != kBWNotFound && at < cache->count() && cache->cpAtIndex(at) == edit.limitCp)
            cache->replaceEntryAtIndex(at, &unknown);
        else if (at != kBWNotFound)
            cache->insertEntry(&unknown, at, edit.limitCp);
    }
    if (cache->cpAfterCp(edit.firstCp, nullptr) != -1
        && CpIsWithinKnot(document, edit.firstCp, kKnotList, &list, false)
        && list.firstCp < edit.firstCp) {
        SetListRecountFlag(document, list.firstCp, true);
        if (cache->count() > 0 && cache->cpAtIndex(0) <= edit.firstCp)
            cache->replaceEntryAtIndex(cache->indexOfCp(edit.firstCp), &unknown);
    }
    DeleteEntriesInRange(edit, cache, false, kDeletedMarks);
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

void AdjustPanes(LumaretDoc *document, const DocRange &edit, int32_t delta)
{
    for (uint32_t i = 0; i < std::min(document->paneCount, kMaxPanes); ++i) {
        Pane &pane = document->panes[i];
        if (!document->window || !pane.hostView) {
            pane.paraCacheStart = pane.paraCacheLimit = -1;
            continue;
        }
        DeleteEntriesInRange(edit, pane.displayLines, true, kDeletedMarks);
        ShiftAfterEdit(pane.displayLines, edit.firstCp, delta);
        SelectState &select = pane.selectState;
        if (select.frameIndex == kTextSelection) {
            DocRange selection{document, select.firstCp, select.limitCp};
            AdjustRange(&selection, edit, delta, kRegisterCollapsed);
            select.firstCp = selection.firstCp;
            select.limitCp = selection.limitCp;
            select.x = -1.0f;
            pane.lastInsertionPoint = -1;
        }
        if (pane.paraCacheStart < 0 || edit.firstCp >= pane.paraCacheLimit)
            continue;
        if (edit.limitCp < pane.paraCacheStart) {
            pane.paraCacheStart += delta;
            pane.paraCacheLimit += delta;
        } else if (edit.limitCp < pane.paraCacheLimit - 1 && document->editHasNoPara) {
            pane.paraCacheLimit += delta;
        } else {
            pane.paraCacheStart = pane.paraCacheLimit = -1;
        }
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
        KinkEntry kink;
        knots->getEntry(&kink, i);
        structural = structural || kink.knotType == kKnotBookmark || kink.knotType == kKnotChapter;
    }
    knots->deleteEntries(limitIndex - firstIndex, firstIndex);
    return structural;
}

void DeleteEntriesInRange(const DocRange &edit, BWArrayCP *table, bool keepFirst, uint32_t maskBit)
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
    g_deleteMask |= maskBit;
    LumaretDoc *document = edit.lumaretDoc;
    if (first < table->count() && edit.firstCp < document->userLength)
        InvalText({document, edit.firstCp, document->userLength}, false);
}

void _AdjustPropIndexes(BWArrayCP *runs, int32_t first, int32_t limit, int32_t delta)
{
    if (!runs || runs->count() == 0)
        return;
    const uint64_t i = runs->indexOfCp(first);
    uint32_t index;
    runs->getEntry(&index, i);
    while (i + 1 < runs->count()) {
        uint32_t next;
        runs->getEntry(&next, i + 1);
        if (next != index)
            break;
        runs->deleteEntryAtIndex(i + 1);
    }
    int32_t threshold = first;
    uint64_t deleteFrom = i + 1;
    if (runs->cpAtIndex(i) == first) {
        if (runs->cpAtIndex(i + 1) > limit) {
            // The run outlives the edit. Run 0 always starts at 0.
            if (delta >= 1 && i > 0)
                runs->replaceCp(limit, i);
            threshold = first + 1;
        } else {
            deleteFrom = i;
        }
    }
    const uint64_t k = runs->indexOfCp(limit);
    const int32_t kStart = runs->cpAtIndex(k);
    if (k > 0 && kStart > first) {
        if (kStart != limit)
            runs->replaceCp(limit, k);
        if (deleteFrom < k)
            runs->deleteEntries(k - deleteFrom, deleteFrom);
    }
    ShiftFrom(runs, threshold, delta);
    if (runs->cpAtIndex(0) != 0)
        runs->replaceCp(0, 0);
}

void SplitProofState(const DocRange &edit)
{
    LumaretDoc *document = edit.lumaretDoc;
    BWArrayCP *states = document->proofScanStates;
    if (!states || states->count() == 0)
        return;
    const uint16_t unchecked = 0;
    auto stateAt = [states](uint64_t index) {
        uint16_t state;
        states->getEntry(&state, index);
        return state;
    };
    auto isProofParaEnd = [](char16_t unit) { return unit == 0 || EndsParagraph(unit); };
    if (edit.limitCp > edit.firstCp && states->cpAtIndex(0) <= edit.limitCp) {
        const uint64_t at = states->indexOfCp(edit.limitCp);
        if (at < states->count() && states->cpAtIndex(at) != edit.limitCp) {
            const uint16_t old = stateAt(at);
            states->replaceEntryAtIndex(at, &unchecked);
            if (old != 0) {
                const int32_t searchLimit = std::min(states->cpAtIndex(at + 1), document->documentLength);
                for (int32_t cp = edit.limitCp + 1; cp < searchLimit; ++cp) {
                    if (isProofParaEnd(CharacterAtCp(document, cp))) {
                        states->insertEntry(&old, at + 1, cp);
                        break;
                    }
                }
            }
            states->insertEntry(&unchecked, at + 1, edit.limitCp);
        }
    }
    if (states->cpAtIndex(0) > edit.firstCp)
        return;
    uint64_t at = states->indexOfCp(edit.firstCp);
    if (at >= states->count())
        return;
    const int32_t entryStart = states->cpAtIndex(at);
    if (entryStart == edit.firstCp || stateAt(at) != 0) {
        int32_t p = edit.firstCp - 2;
        while (p >= entryStart && !isProofParaEnd(CharacterAtCp(document, p)))
            --p;
        if (p < entryStart) {
            states->replaceEntryAtIndex(at, &unchecked);
        } else if (p + 1 > entryStart) {
            states->insertEntry(&unchecked, ++at, p + 1);
        }
        if (at + 1 < states->count())
            states->replaceEntryAtIndex(at + 1, &unchecked);
        else if (states->cpAtIndex(at) < edit.firstCp)
            states->insertEntry(&unchecked, at + 1, edit.firstCp);
    }
}

bool ReplaceRangeSimple(const DocRange &range, DocRange *outRange, const char16_t *text,
                        int32_t length)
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
    uint64_t limitIndex = SplitPieceAt(pieces, limit);
    if (limitIndex == kBWNotFound)
        return false;
    const uint64_t piecesBefore = pieces->count();
    const uint64_t firstIndex = SplitPieceAt(pieces, first);
    if (firstIndex == kBWNotFound)
        return false;
    limitIndex += pieces->count() - piecesBefore;
    BW_ASSERT(firstIndex > 0 || g_forceEdit, "Replacing at start of doc", return false);

    bool paragraphChange = false;
    if (limitIndex > firstIndex) {
        paragraphChange = PiecesHoldParagraphEnd(pieces, firstIndex, limitIndex);
        pieces->deleteEntries(limitIndex - firstIndex, firstIndex);
    }
    uint64_t after = firstIndex;
    if (length > 0) {
        after = PlaceText(document, firstIndex, first, text, length);
        if (after == kBWNotFound)
            return false;
        paragraphChange = paragraphChange || std::any_of(text, text + length, EndsParagraph);
    }
    const int32_t delta = length - (limit - first);
    const DocRange edit{document, first, limit};
    InvalText(edit, paragraphChange);
    pieces->adjustCpsAfter(first, delta, after);

    DeleteKinksAndKnotTables(document, edit);
    for (BWArrayCP *table : {document->bookmarkKnots, document->chapterKnots, document->knots,
                             document->listKnots, document->tableKnots})
        ShiftAfterEdit(table, first, delta);

    for (BWArrayCP *marks : {document->findLocations, document->spellingLocations,
                             document->importLocations1, document->importLocations2}) {
        DeleteEntriesInRange(edit, marks, false, kDeletedMarks);
        ShiftAfterEdit(marks, first, delta);
    }
    if (document->proofScanStates) {
        DeleteEntriesInRange(edit, document->proofScanStates, true, kDeletedMarks);
        ShiftFrom(document->proofScanStates, limit, delta);
    }

    if (document->listLevelCache) {
        if (!g_editingKnot)
            ResetListLevels(document, edit, first + length);
        else
            DeleteEntriesInRange(edit, document->listLevelCache, false, kDeletedMarks);
        ShiftAfterEdit(document->listLevelCache, first, delta);
    }

    _AdjustPropIndexes(document->charRuns, first, limit, delta);
    _AdjustPropIndexes(document->paraRuns, first, limit, delta);

    document->checkLayout = 1;
    AdjustKnotCaches(document, first);
    AdjustPanes(document, edit, delta);
    AdjustRegisteredRanges(edit, delta);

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
    uint32_t property;
    runs->getEntry(&property, index);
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
        uint32_t runIndex;
        std::memcpy(&runIndex, runs->entryAtIndex(run), sizeof runIndex);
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

bool ApplyPropsToRange(DocRange *range, const PropertyRecord &record)
{
    BW_ASSERT(record.propType == kPropChar || record.propType == kPropPara, "Bad propType", return false);
    LumaretDoc *document = range->lumaretDoc;
    if (record.propType == kPropPara)
        ExpandDocRange(range, kExpandParagraphs);
    const bool keepFonts = record.propType == kPropChar && record.props.charProps.fontIndex == kKeepRunFont;
    const uint32_t propertyIndex = keepFonts ? kNoPropertyIndex : IndexForProperties(document, record);

    DocRange walk = *range;
    {
        RegisteredRange registered(&walk, 0);
        DocRange stretch;
        while (GetNextEditRange(&walk, &stretch, nullptr, kEditScan, nullptr)) {
            if (stretch.limitCp <= stretch.firstCp)
                continue;
            if (keepFonts)
                ApplyKeepingFonts(stretch, record);
            else
                GiveStretchIndex(stretch, record.propType, propertyIndex);
        }
    }
    InvalText(*range, record.propType == kPropPara);
    if (document->window && IsDisplayDeferred())
        AccumulateDefer(*range);
    return true;
}
