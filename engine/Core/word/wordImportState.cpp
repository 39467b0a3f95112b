/*
 * Holds the single g_wordImport state of a running Word import and turns its recorded special
 * characters into knots. InitWordImport builds three arrays keyed by cp. The Record functions fill
 * them through RecordAt, which accepts a cp only up to the array's maximum, so UpdateWordCpArrays
 * has to run after text goes in and before anything is recorded in it. InsertPendingKnots then
 * walks the pending knots backwards and moves the table marks and rows along with the text.
 * ReleaseWordImport drops everything.
 */
#include "word/wordImportState.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "host/engineState.h"
#include "knots/knotEdit.h"
#include "knots/knotRecords.h"
#include "panes/paneRecords.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRange.h"

#include <cmath>
#include <limits>

namespace {

constexpr uint64_t kInitialPendingKnots = 10;
constexpr uint64_t kInitialTableMarks = 100;
constexpr uint64_t kInitialRows = 50;

// The kink data of a pending knot; false for a type no reader records.
bool KinkDataFor(const WordPendingKnot &knot, KinkEntry *kink)
{
    *kink = KinkEntry{};
    switch (knot.knotType) {
    case kKnotPicture:
        kink->value = knot.value1;
        kink->extra = 3;
        kink->half1 = uint16_t(knot.value2);
        return true;
    case kKnotDivider:
        kink->value = knot.value1;
        kink->extra = uint8_t(knot.subValue);
        return true;
    case kKnotVariable:
        kink->value = knot.value1;
        kink->extra = 0xFFFFFFFFu;
        kink->half1 = uint16_t(knot.subValue);
        return true;
    default:
        return false;
    }
}

// Whether the divider character at cp stands alone in its paragraph, whose
// range and properties are then given.
bool DividerOwnsParagraph(LumaretDoc *document, int32_t cp, DocRange *paragraph, PropertyRecord *properties)
{
    *paragraph = {document, cp, cp};
    FetchMainTextParaProps(document, cp, paragraph, properties);
    // The divider and its paragraph mark must be all there is: for a divider at cp 40 the
    // paragraph runs from 40 to 42.
    return paragraph->firstCp == cp && paragraph->limitCp == cp + 2;
}

bool InsertPendingKnot(WordImportState &state, int32_t cp, const WordPendingKnot &knot)
{
    LumaretDoc *document = state.document;
    KinkEntry kink;
    if (!KinkDataFor(knot, &kink)) {
        BW_ASSERT_FAILED("Unknown knotType");
        // An unknown type, like a cp outside the user text below, is skipped without failing the
        // import; only a failed insertion stops it.
        return true;
    }
    if (cp < 0 || cp >= document->userLength)
        return true;
    PropertyRecord characters;
    // Character and paragraph properties are read before the insertion replaces the text that
    // carries them, and are put back afterwards.
    FetchCharProps(document, cp, nullptr, &characters);
    DocRange range{document, cp, cp + 1};
    DocRange paragraph;
    PropertyRecord paragraphProps;
    const bool ownParagraph =
        knot.knotType == kKnotDivider && DividerOwnsParagraph(document, cp, &paragraph, &paragraphProps);
    if (ownParagraph)
        range.limitCp = cp + 2;
    const int32_t lengthBefore = document->documentLength;
    if (!InsertKnotCore(&range, CurrentPane(document), knot.knotType, 0, 0, nullptr, 1, &kink, false)) {
        LogWordImportFailure(kWordKnotInsertFailed);
        return false;
    }
    const int32_t delta = document->documentLength - lengthBefore;
    // Entries at cp itself stay, as the knot still starts there. The pending knots need no
    // adjusting, since those still to be inserted all have lower cps.
    AdjustDynamicCPArray(state.tableMarks.get(), cp + 1, delta, -1);
    AdjustDynamicCPArray(state.rows.get(), cp + 1, delta, -1);
    // The mask has 32 bits, and shifting by 32 or more would be undefined; kind 5 sets 0x20.
    if (knot.knotType == kKnotVariable && knot.value1 < 32)
        document->variableMask |= 1u << knot.value1;
    if (ownParagraph)
        ApplyPropsToRange(&range, nullptr, paragraphProps);
    range = {document, cp, cp + 1};
    ApplyPropsToRange(&range, nullptr, characters);
    return true;
}

// Adds an entry at cp, or hands the entry already there to merge.
template <typename Entry, typename Merge>
bool RecordAt(BWArrayCP *array, int32_t cp, const Entry &entry, Merge merge)
{
    if (!array || cp < 0 || cp > array->maxCp())
        return false;
    // The index serves both cases: it is where an entry at cp would be found and, failing that,
    // where the new one goes, which keeps the array sorted with one entry per cp.
    const uint64_t index = array->indexOfCpAfter(cp);
    if (index < array->count() && array->cpAtIndex(index) == cp) {
        Entry merged;
        array->getEntry(&merged, index);
        merge(merged);
        array->replaceEntryAtIndex(index, &merged);
        return true;
    }
    return array->insertEntry(&entry, index, cp);
}

} // namespace

void LogWordImportFailure(int32_t code)
{
    LogString("Word import failed - %d", code);
}

bool FailWordImport(int32_t code)
{
    LogWordImportFailure(code);
    return false;
}

// For example, 1440 twips give 18288000, then 914400 EMU. From 169094 twips on the product exceeds
// 32 bits, hence the 64-bit step before dividing; the limits keep the quotient within int32_t.
int32_t WordTwipsToEmu(int32_t twips)
{
    const float product = std::trunc(float(twips) * 12700.0f);
    const float limit = float(std::numeric_limits<int32_t>::max()) * 20.0f;
    if (product >= limit)
        return std::numeric_limits<int32_t>::max() / 20;
    if (product <= -limit)
        return std::numeric_limits<int32_t>::min() / 20;
    return int32_t(int64_t(product) / 20);
}

WordImportState &CurrentWordImport()
{
    return g_wordImport;
}

bool InitWordImport(LumaretDoc *document)
{
    WordImportState &state = g_wordImport;
    state = WordImportState{};
    document->importing = 1;
    const int32_t length = document->documentLength;
    state.pendingKnots = CreateDynamicCPArray(sizeof(WordPendingKnot), kInitialPendingKnots, length, 0);
    state.tableMarks = CreateDynamicCPArray(sizeof(uint32_t), kInitialTableMarks, length, BWArrayCP::kShiftAtEdit);
    state.rows = CreateDynamicCPArray(sizeof(WordRowRecord), kInitialRows, length, BWArrayCP::kShiftAtEdit);
    if (!state.pendingKnots || !state.tableMarks || !state.rows) {
        LogWordImportFailure(kWordStateNotCreated);
        document->importing = 0;
        // Frees whichever arrays were made. The document is not yet set at this point, so the
        // state reads as no import running.
        state = WordImportState{};
        return false;
    }
    state.document = document;
    ResetWordParagraph();
    return true;
}

void ReleaseWordImport()
{
    WordImportState &state = g_wordImport;
    // The flag is cleared first because the reset below loses the document pointer.
    if (state.document)
        state.document->importing = 0;
    state = WordImportState{};
}

void UpdateWordCpArrays()
{
    WordImportState &state = g_wordImport;
    if (!state.document)
        return;
    const int32_t length = state.document->documentLength;
    SetMaxCp(state.pendingKnots.get(), length);
    SetMaxCp(state.tableMarks.get(), length);
    SetMaxCp(state.rows.get(), length);
}

void ResetWordParagraph()
{
    WordImportState &state = g_wordImport;
    state.currentFlags = 0;
    state.row = WordRowRecord{};
    // The zeroed record does not hold white, so each cell needs it set.
    for (Kolor &kolor : state.row.cellKolors)
        kolor = kWordCellWhite;
}

bool RecordWordTableMark(int32_t cp, uint32_t flags)
{
    // Flags add up: a cell end (2) recorded first and in-table (1) later at the same cp leave 3.
    return RecordAt(g_wordImport.tableMarks.get(), cp, flags, [&](uint32_t &merged) { merged |= flags; });
}

bool RecordWordRow(int32_t cp, const WordRowRecord &row)
{
    return RecordAt(g_wordImport.rows.get(), cp, row, [&](WordRowRecord &merged) { merged = row; });
}

bool RecordWordPendingKnot(int32_t cp, const WordPendingKnot &knot)
{
    return RecordAt(g_wordImport.pendingKnots.get(), cp, knot, [&](WordPendingKnot &merged) { merged = knot; });
}

bool InsertPendingKnots()
{
    WordImportState &state = g_wordImport;
    BWArrayCP *knots = state.pendingKnots.get();
    if (!state.document || !knots)
        return false;
    // Going backwards keeps the cps of the remaining knots valid while the text behind them
    // changes length. The test comes before the decrement, so the unsigned index is safe with an
    // empty array.
    for (uint64_t index = knots->count(); index-- > 0;) {
        WordPendingKnot knot;
        const int32_t cp = knots->cpGetEntry(&knot, index);
        if (!InsertPendingKnot(state, cp, knot))
            return false;
    }
    return true;
}
