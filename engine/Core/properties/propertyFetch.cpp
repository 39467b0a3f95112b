#include "properties/propertyFetch.h"

#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "host/engineState.h"
#include "properties/PropertyTable.h"
#include "bwLog.h"
#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "properties/property.h"
#include "styles/style.h"
#include "document/textFetch.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {


// The entry whose run holds the cp: the first for a cp before the entries, the
// last for one at or past their end.
uint64_t RunIndex(const BWArrayCP *runs, int32_t cp)
{
    const uint64_t count = runs->count();
    if (count == 0 || cp <= runs->cpAtIndex(0))
        return 0;
    if (cp >= runs->maxCp())
        return count - 1;
    return std::min(runs->indexOfCp(cp), count - 1);
}

uint32_t NormalFormatting(const LumaretDoc *document, bool character)
{
    StyleEntry normal{};
    document->styles->getEntry(&normal, 0);
    return character ? normal.secondFormatting : normal.firstFormatting;
}

// The record of a run; a run that names a record of another type (or none) is
// pointed at the Normal style's record of the type, which is read instead.
void ReadRunRecord(LumaretDoc *document, BWArrayCP *runs, uint64_t runIndex, int32_t propType,
                   const char *mismatch, PropertyRecord *record)
{
    const uint32_t index = runs->valueAt<uint32_t>(runIndex);
    if (index < document->properties->count()) {
        document->properties->getEntry(record, index);
        if (record->propType == propType)
            return;
    }
    BW_ASSERT_FAILED(mismatch);
    const uint32_t fallback = NormalFormatting(document, propType == kPropChar);
    runs->replaceEntryAtIndex(runIndex, &fallback);
    document->properties->getEntry(record, fallback);
}

// A paragraph mark, page or column break. (EndsParagraph also counts the kink
// that closes a paragraph; sharing its name hid it from the files batched after this one.)
bool IsMarkOrBreak(char16_t unit)
{
    return unit == u'\n' || unit == 0x000B || unit == 0x000C;
}

// The kink of a kink character. One without a kink entry is an inconsistency:
// it becomes a bullet, read as text.
bool KinkOfCharacter(LumaretDoc *document, int32_t cp, KinkEntry *kink)
{
    if (KinkEntryAtCp(document, cp, kink))
        return true;
    BW_ASSERT_FAILED("Knot character found but not in a knot");
    StoreCharacterAtCp(document, cp, kBullet);
    return false;
}

// Units that can end a paragraph or stand for a kink all lie at or below the form feed.
bool MayEndParagraph(char16_t unit)
{
    return unit <= 0x000C;
}

// Whether any of the four units read at the address may end a paragraph:
// a unit below the form feed's successor borrows into its lane's top bit.
bool BlockMayEndParagraph(const char16_t *units)
{
    constexpr uint64_t kLanes = 0x0001000100010001u;
    constexpr uint64_t kTopBits = 0x8000800080008000u;
    uint64_t block = 0;
    std::memcpy(&block, units, sizeof block);
    return ((block - kLanes * 0x000D) & ~block & kTopBits) != 0;
}

// The first unit of [unit, end) that may end a paragraph; end when none does.
// A line formatted in a long paragraph looks for both of its ends, so the
// units are read four at a time.
const char16_t *FirstParagraphMark(const char16_t *unit, const char16_t *end)
{
    while (end - unit >= 8 && !BlockMayEndParagraph(unit) && !BlockMayEndParagraph(unit + 4))
        unit += 8;
    while (end - unit >= 4 && !BlockMayEndParagraph(unit))
        unit += 4;
    while (unit < end && !MayEndParagraph(*unit))
        ++unit;
    return unit;
}

// The last unit of [begin, end) that may end a paragraph; null when none does.
const char16_t *LastParagraphMark(const char16_t *begin, const char16_t *end)
{
    while (end - begin >= 8 && !BlockMayEndParagraph(end - 4) && !BlockMayEndParagraph(end - 8))
        end -= 8;
    while (end - begin >= 4 && !BlockMayEndParagraph(end - 4))
        end -= 4;
    while (end > begin) {
        if (MayEndParagraph(*--end))
            return end;
    }
    return nullptr;
}

// The first cp from `from` in the direction whose unit may end a paragraph,
// with that unit in *unit; past the text (documentLength or -1) when there is
// none. Reads the text a piece at a time: paragraphs are long and most units
// are plain.
int32_t NextParagraphMark(LumaretDoc *document, int32_t from, bool forward, char16_t *unit)
{
    if (forward) {
        for (int32_t at = from; at < document->documentLength;) {
            int32_t pieceLimit = at;
            const char16_t *units = DocumentTextPtr(document, at, &pieceLimit);
            const char16_t *found = FirstParagraphMark(units, units + (pieceLimit - at));
            at += static_cast<int32_t>(found - units);
            if (at < pieceLimit) {
                *unit = *found;
                return at;
            }
        }
        return document->documentLength;
    }
    for (int32_t at = from; at >= 0;) {
        int32_t pieceStart = 0;
        const char16_t *units = DocumentTextPtrBackward(document, at + 1, &pieceStart);
        const char16_t *begin = units - (at + 1 - pieceStart);
        if (const char16_t *found = LastParagraphMark(begin, units)) {
            *unit = *found;
            return pieceStart + static_cast<int32_t>(found - begin);
        }
        at = pieceStart - 1;
    }
    return -1;
}

// Walks from a cp to the nearest paragraph end in a direction and answers the
// cp after it: backward the paragraph's first cp, forward its limit. Hidden
// stretches are stepped over; walking back, a table or chapter kink also bounds it.
int32_t ParagraphEdge(LumaretDoc *document, int32_t from, bool forward,
                      const DisplayOptions &options)
{
    const int32_t step = forward ? 1 : -1;
    char16_t unit = 0;
    for (int32_t at = NextParagraphMark(document, from, forward, &unit); at >= 0 && at < document->documentLength;
         at = NextParagraphMark(document, at + step, forward, &unit)) {
        if (IsMarkOrBreak(unit))
            return at + 1;
        KinkEntry kink;
        if (unit > kKinkParaEnd || !KinkOfCharacter(document, at, &kink))
            continue;
        if (!forward && (kink.knotType == kKnotTable || kink.knotType == kKnotChapter))
            return at + 1;
        DocRange stretch;
        if (HiddenStretchAt(document, at, options, &stretch)) {
            at = forward ? std::max(at, stretch.limitCp - 1) : std::min(at, stretch.firstCp);
            continue;
        }
        if (unit == kKinkParaEnd)
            return at + 1;
    }
    return forward ? document->documentLength : 0;
}

} // namespace

void FetchCharProps(LumaretDoc *document, int32_t cp, DocRange *range, PropertyRecord *record)
{
    int32_t at = cp;
    KinkEntry kink;
    if (!range && cp > 0 && KinkEntryAtCp(document, cp, &kink)) {
        // A kink takes the formatting of the text it belongs with.
        if (kink.kinkRole == kKinkMiddle
            || (kink.kinkRole == kKinkStart && kink.knotType != kKnotBookmark
                && kink.knotType != kKnotTag))
            at = cp + 1;
        else if (kink.kinkRole == kKinkEnd)
            at = cp - 1;
    }
    BWArrayCP *runs = document->charRuns;
    const uint64_t runIndex = RunIndex(runs, at);
    if (range)
        *range = {document, runs->cpAtIndex(runIndex), runs->cpAtIndex(runIndex + 1)};
    // Read straight into the caller's record: every run of every line asks.
    std::optional<PropertyRecord> unasked;
    PropertyRecord &found = record ? *record : unasked.emplace();
    ReadRunRecord(document, runs, runIndex, kPropChar, "charRuns points to not-char properties", &found);
    const int16_t quarto = found.props.charProps.quarto;
    BW_ASSERT(quarto >= kMinQuarto && quarto <= kMaxQuarto, "Bad font size",
              found.props.charProps.quarto = kFallbackQuarto);
}

void FetchCharPropsFromSelection(LumaretDoc *document, const Pane *pane, CharProperties *properties)
{
    const SelectState &selection = pane->selectState;
    if (selection.firstCp == selection.limitCp) {
        *properties = selection.charProps;
        return;
    }
    PropertyRecord record;
    FetchCharProps(document, selection.firstCp, nullptr, &record);
    *properties = record.props.charProps;
}

bool _SetParaRange(LumaretDoc *document, const Pane *pane, int32_t cp, DocRange *range)
{
    BW_ASSERT(pane, "Paragraph without its pane",
              *range = {document, cp, std::min(cp + 1, document->documentLength)};
              return false);
    const DisplayOptions &options = pane->displayOptions;
    BW_ASSERT(cp >= 0 && cp < document->userLength, "cp not in pane");
    DocRange stretch;

    // A cp in a stretch the pane hides belongs to the paragraph around that stretch.
    int32_t backFrom = cp;
    int32_t forwardFrom = cp;
    KnotInfo knot;
    bool inKnot = FetchKnot(document, cp, &knot, kKnotAny);
    while (inKnot && knot.firstCp != 0 && !ShouldShowKnot(knot, cp, options, &stretch)) {
        backFrom = std::min(backFrom, stretch.firstCp);
        forwardFrom = std::max(forwardFrom, stretch.limitCp);
        inKnot = FindOuterKnot(knot, &knot);
    }

    const int32_t first = ParagraphEdge(document, backFrom - 1, false, options);
    const int32_t limit = ParagraphEdge(document, forwardFrom, true, options);
    BW_ASSERT(first <= cp, "firstCp after given cp");
    BW_ASSERT(first < limit, "Bad paragraph range");
    BW_ASSERT(first >= 0, "Bad firstCp");
    BW_ASSERT(cp >= first && cp < limit, "Desired cp not in para");
    *range = {document, first, limit};

    // Panes of the main text do not cache a paragraph that opens a chapter.
    if (options.paneContents == 0 || options.paneContents == 1) {
        const BWArrayCP *chapters = document->chapterKnots;
        const uint64_t index = chapters->indexOfCpSafe(first);
        if (index < chapters->count() && chapters->cpAtIndex(index) == first)
            return false;
    }
    return true;
}

void FetchParaProps(LumaretDoc *document, Pane *pane, int32_t cp, DocRange *range,
                    PropertyRecord *record)
{
    // The range cache belongs to the thread that may edit the document (the
    // main thread, or a background operation on its own copy): every edit there
    // moves or clears it. Other readers find the range afresh.
    const bool cached = pane && MayEditOnThisThread(document) && !document->noRangeCaches;
    DocRange paragraph;
    if (cached && cp >= pane->paraCacheStart && cp < pane->paraCacheLimit) {
        paragraph = {document, pane->paraCacheStart, pane->paraCacheLimit};
    } else {
        const bool cacheable = _SetParaRange(document, pane, cp, &paragraph);
        if (cached) {
            pane->paraCacheStart = cacheable ? paragraph.firstCp : kNoCp;
            pane->paraCacheLimit = cacheable ? paragraph.limitCp : kNoCp;
        }
    }
    if (range)
        *range = paragraph;
    BWArrayCP *runs = document->paraRuns;
    std::optional<PropertyRecord> unasked;
    ReadRunRecord(document, runs, RunIndex(runs, paragraph.limitCp - 1), kPropPara,
                  "paraRuns points to not-ParaProperties", record ? record : &unasked.emplace());
}

void FetchMainTextParaProps(LumaretDoc *document, int32_t cp, DocRange *range,
                            PropertyRecord *record)
{
    Pane mainText{};
    mainText.displayOptions.paneContents = 1;
    FetchParaProps(document, &mainText, cp, range, record);
}

void FetchChapterProps(LumaretDoc *document, int32_t cp, DocRange *range, PropertyRecord *record)
{
    const BWArrayCP *chapters = document->chapterKnots;
    const uint64_t index = RunIndex(chapters, cp);
    const int32_t first = chapters->cpAtIndex(index);
    if (range)
        *range = {document, first, chapters->cpAtIndex(index + 1)};
    PropertyRecord found;
    found.propType = kPropNone;
    KinkEntry kink;
    if (KinkEntryAtCp(document, first, &kink) && kink.propertyIndex < document->properties->count())
        document->properties->getEntry(&found, kink.propertyIndex);
    BW_ASSERT(found.propType == kPropChapter, "Chapter knot => not-chapter props",
              SetBaseProperties(kPropChapter, &found));
    if (record)
        *record = found;
}
