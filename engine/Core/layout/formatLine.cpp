/*
 * Lays out one line of text: from a first cp and a width it fills a FormatLineState with placed
 * runs and the cp where the next line starts. Text is read in runs of equal character properties,
 * and its units gather in one open segment that is measured as a whole when something closes it.
 * Closing either advances the pen or finds the break and moves the cursor's cp back to it. The
 * state is initialised before its first line and may serve many; the cursor lives for one line.
 * Once stopCode leaves kStopNone, the scan ends.
 */
#include "layout/formatLine.h"

#include "BWArrayCP.h"
#include "bwAppearance.h"
#include "bwCharacters.h"
#include "bwLog.h"
#include "document/textFetch.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "layout/lineCursor.h"
#include "draw/selectionColours.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr char16_t kRightArrow = 0x2192;
// In points. Stands in for the room left on the line when wrapping is off, so segments are
// measured by the same path in both cases.
constexpr float kNoWrapWidth = 1000000.0f;

bool IsNoneOrWhite(Kolor kolor)
{
    // An alpha above 100 counts as no colour, the same as an alpha of 0.
    return kolor.alphaPercent == 0 || kolor.alphaPercent > 100 || kolor == kWhiteKolor;
}

// Units the scan stops at: kinks, tabs and line ends.
bool IsSpecialUnit(char16_t unit)
{
    return unit <= 1 || unit == u'\t' || unit == u'\n' || unit == 0x000B || unit == 0x000C || unit == kLineSeparator;
}

// Whether all four units read at the address lie between the form feed and
// U+2000, so none is special or the arrow: no lane borrows below 0x000D and
// none has a bit of 0xE000 set.
bool BlockIsPlain(const char16_t *units)
{
    constexpr uint64_t kLanes = 0x0001000100010001u;
    constexpr uint64_t kTopBits = 0x8000800080008000u;
    uint64_t block = 0;
    // Copied rather than read through a cast pointer, because the address need not be aligned for
    // eight bytes. The order of the lanes has no effect on the test.
    std::memcpy(&block, units, sizeof block);
    // A tab shows the first half: 0x0009 - 0x000D wraps to 0xFFFC, whose top bit is set while the
    // unit's own is clear. The arrow 0x2192 fails the second half through its 0x2000 bit. A borrow
    // out of a low lane can only make a block fail that has failed already.
    return ((block - kLanes * 0x000D) & ~block & kTopBits) == 0 && (block & kLanes * 0xE000) == 0;
}

// How many of the units (at most count) the scan takes as they are: up to
// the first special unit, or through the first right arrow, which ends its
// segment. Every unit of a line passes here, so they are read four at a time.
int32_t PlainUnitCount(const char16_t *units, int32_t count)
{
    int32_t start = 0;
    while (count - start >= 4 && BlockIsPlain(units + start))
        start += 4;
    // From the first block that is not plain, units are tested singly up to the end. A block that
    // failed only because of a high unit such as 0x4E00 therefore costs time but does not end the
    // count.
    for (int32_t i = start; i < count; ++i) {
        const char16_t unit = units[i];
        if (unit > 0x000C && unit < kLineSeparator)
            continue;  // most units: neither special nor the arrow
        if (unit == kRightArrow)
            return i + 1;
        // The special unit is left out of the count, so a result of 0 tells the caller that the
        // next unit needs handling of its own.
        if (IsSpecialUnit(unit))
            return i;
    }
    return count;
}

bool IsWhiteOrPunctuation(char16_t unit)
{
    const QChar character(unit);
    return character.isSpace() || character.isPunct();
}

// The next spelling error at or after cp: its cp and end, or the document's
// length when there is none.
void NextSpellingError(const LumaretDoc *document, int32_t cp, LineCursor *cursor)
{
    // The document's length serves as "no error": a cp inside the text stays below it, so
    // _StartRun neither splits a run there nor searches again.
    cursor->spellingCp = document->documentLength;
    cursor->spellingLimit = document->documentLength;
    if (!document->spellingLocations)
        return;
    uint64_t index = 0;
    const int32_t found = document->spellingLocations->cpAfterCp(cp, &index);
    if (found < 0)
        return;
    const uint32_t length = document->spellingLocations->valueAt<uint32_t>(index);
    cursor->spellingCp = found;
    cursor->spellingLimit = found + static_cast<int32_t>(length);
}

// The paragraph's style's own size, in points.
int32_t StyleBaseSize(LumaretDoc *document, const ParaProperties &paragraph)
{
    const StyleEntry style = StyleEntryAt(document, paragraph.styleIndex);
    if (style.secondFormatting == kNoPropertyIndex)
        return 12;
    // The size is stored in quarter points and the division drops the rest, so a quarto of 50
    // gives 12. A missing or non-positive size also falls back to 12.
    const PropertyRecord record = StoredRecordAt(document, style.secondFormatting);
    return record.propType == kPropChar && record.props.charProps.quarto > 0
               ? record.props.charProps.quarto / 4
               : 12;
}

void FetchParagraph(FormatLineState *state, LineCursor *cursor, int32_t cp)
{
    // cursor->para points into the cursor's own record, so it follows each fetch, and changes made
    // through it stay in this copy.
    FetchParaProps(state->doc, state->pane, cp, &cursor->paragraph, &cursor->paraRecord);
    cursor->para = &cursor->paraRecord.props.paraProps;
    cursor->paragraphEnd = cursor->paragraph.limitCp;
}

// Whether the paragraph's first strong character is right-to-left: such a
// paragraph starts at the right. Only its first units are looked at.
bool StartsRightToLeft(const LumaretDoc *document, const DocRange &paragraph)
{
    constexpr int32_t kLookedAt = 256;
    char16_t copied[kLookedAt];
    const QStringView text = _LineUnits(document, paragraph.firstCp, paragraph.limitCp, copied, kLookedAt);
    // Digits, spaces and punctuation are not strong and are passed over, so "123 abc" is decided
    // by its "a". A surrogate pair is joined first, since half a pair has no useful direction.
    // Without a strong character the paragraph counts as left-to-right.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            character = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const QChar::Direction direction = QChar::direction(character);
        if (IsRightToLeftClass(direction))
            return true;
        if (direction == QChar::DirL || direction == QChar::DirLRE || direction == QChar::DirLRO
            || direction == QChar::DirLRI)
            return false;
    }
    return false;
}

bool KeepsTogether(const ParaProperties &paragraph)
{
    return paragraph.keepWithNext || paragraph.keepLinesTogether || paragraph.topOfPage
           || paragraph.bottomOfPage;
}

// Logged once per process: a line on which not even an error text found room.
std::atomic<bool> g_nothingFitLogged{false};

// Replaces the whole line with the text "[error]" and moves on to the paragraph's end, so that
// layout still advances when the first segment has no room at all.
void LayOutErrorLine(FormatLineState *state, LineCursor *cursor)
{
    if (!g_nothingFitLogged.exchange(true))
        LogString("Nothing fit at start of line (cp=%d)", state->firstCp);
    _ReleaseLineRuns(state);
    // With no segment open, the _FinishLineSegment call that _StartRun may make returns at once
    // and does not touch the runs just released.
    cursor->openSegment = -1;
    cursor->cp = cursor->lineFirstVisibleCp;
    cursor->runCount = 0;
    cursor->penX = state->leftEdge;
    cursor->contentEnd = state->leftEdge;
    // Makes the error text measure against kNoWrapWidth instead of the width that has just proved
    // too small.
    cursor->noWrap = true;
    _StartRun(state, cursor, true);
    static const char16_t kError[] = u"[error]";
    _AddTextToSegment(state, cursor, kError, 7, kNoCp, kNoCp);
    cursor->suppressSuffix = true;
    _FinishLineSegment(state, cursor);
    // The next line starts at state->limitCp, which is taken from this cp. Left at the line's
    // start, it would have the same line laid out again without end.
    cursor->cp = std::max(cursor->cp, cursor->paragraphEnd);
    state->stopCode = kStopParagraphEnd;
}

// A measuring pass whose word stretch goes on where the scan opens a segment
// scans only as far as decides the segment's line (the scan stops at the cap
// or lifts it). Not after a pending tab, which takes the decimal point of the
// text that follows, nor in a run that needs a segment of its own, which a
// scan going on past the cap would split.
void LimitScanToWordStretch(FormatLineState *state, LineCursor *cursor)
{
    cursor->scanCap = kMaxLineUnits;
    if (cursor->keepRuns || cursor->noWrap || cursor->ownSegment || cursor->tabs.pending.runIndex >= 0)
        return;
    // The reach is a number of units counted from the current cp: with 20 units already on the
    // line and a reach of 40, the scan pauses at 60. A reach of 0 or less leaves the full cap in
    // place.
    const int32_t reach = WordStretchReach(state->sharing, cursor->cp, cursor->rightLimit - cursor->penX);
    if (reach > 0)
        cursor->scanCap = std::min(kMaxLineUnits, cursor->runCount + static_cast<uint32_t>(reach));
}

// The scan reached its cap: the open segment ends the line where the word
// stretch decides its break, else the scan goes on as far as a line may hold.
void EndScanAtCap(FormatLineState *state, LineCursor *cursor)
{
    if (cursor->scanCap >= kMaxLineUnits)
        return;
    // The cap is lifted before anything is decided, so the scan can go on past it when the segment
    // stays open.
    cursor->scanCap = kMaxLineUnits;
    if (cursor->openSegment < 0 || cursor->tabs.pending.runIndex >= 0)
        return;
    LineSegment &segment = *state->runs[static_cast<std::size_t>(cursor->openSegment)].segment;
    if (DecideOnWordStretch(segment, cursor->rightLimit - cursor->penX))
        _FinishLineSegment(state, cursor);
}

} // namespace

bool InitFormatLine(LumaretDoc *document, Pane *pane, FormatLineState *state, uint32_t flags)
{
    *state = FormatLineState();
    state->doc = document;
    state->pane = pane;
    // A null document is accepted here, although FormatLine itself needs both document and pane.
    state->listLevelCache = document ? document->listLevelCache : nullptr;
    state->flags = flags;
    if (pane && pane->displayOptions.paneContents < 2)
        state->flags |= kFormatMainText;
    state->runs.reserve(10);
    return true;
}

void _ReleaseLineRuns(FormatLineState *state)
{
    state->runs.clear();
}

// Appends a run whose order is the count of units before it. The reference holds only until the
// next run is added, since the storage may move; for that reason the cursor keeps the open segment
// as an index.
LineRun &_AddRun(FormatLineState *state, const LineCursor &cursor, uint32_t kind, int32_t firstCp,
                 int32_t limitCp)
{
    LineRun run;
    run.kind = kind;
    run.order = cursor.runCount;
    run.firstCp = firstCp;
    run.limitCp = limitCp;
    state->runs.push_back(std::move(run));
    return state->runs.back();
}

void _AddKnotMark(FormatLineState *state, int32_t cp, int32_t markKind)
{
    // Marks beyond the fixed capacity are dropped without notice.
    if (state->knotMarkCount >= kMaxKnotMarks)
        return;
    state->knotMarks[state->knotMarkCount++] = {cp, 0, markKind};
}

// Gives the open segment or starts one. order and firstCp matter only when one is started; the
// run's limitCp stays kNoCp until _FinishLineSegment places it.
LineRun *_CurrentLineSegmentCore(FormatLineState *state, LineCursor *cursor, uint32_t order,
                                 int32_t firstCp)
{
    if (cursor->openSegment >= 0)
        return &state->runs[static_cast<std::size_t>(cursor->openSegment)];
    LineRun &run = _AddRun(state, *cursor, kRunSegment, firstCp, kNoCp);
    // Replaces the order set by _AddRun: the scan has by now counted the units it is about to add,
    // so runCount lies past the segment's first unit.
    run.order = order;
    BeginLineSegment(&run);
    LineSegment &segment = *run.segment;
    const CharProperties &properties = *cursor->chars;
    // These values come from the run that opens the segment and hold for all of it. _StartRun
    // keeps that true for shift, shadow and leading by closing the segment before and after a run
    // that has any of them.
    segment.baselineShift = properties.subscript / float(kEmuPerPoint);
    segment.shadow = properties.shadow != 0;
    segment.ignoreLeading = properties.ignoreLeading != 0;
    segment.underline = static_cast<uint32_t>(properties.underline);
    segment.rightToLeftParagraph = cursor->rightToLeft;
    // Runs kept for drawing and locating are shaped alone; measuring shares.
    if (!cursor->keepRuns)
        segment.sharing = &state->sharing;
    cursor->openSegment = static_cast<int64_t>(state->runs.size()) - 1;
    return &run;
}

void _AddTextToSegment(FormatLineState *state, LineCursor *cursor, const char16_t *units,
                       int32_t count, int32_t firstCp, int32_t limitCp)
{
    // Returns before a segment is opened, so empty text leaves no empty segment behind.
    if (count <= 0)
        return;
    LineRun *segment = _CurrentLineSegmentCore(state, cursor, cursor->runCount, firstCp);
    // runCount is not advanced here. _FinishLineSegment works it out from the units that fit,
    // which also covers text without a cp, such as the error text.
    AddRunToLineSegment(segment, units, count, firstCp, limitCp, *cursor->chars);
}

// Measures the open segment against the room left and ends in one of four ways: placed whole, cut
// at its break, withdrawn so that the line ends before it, or replaced by the error line. In all
// but the first, stopCode is set and cp may have moved back, so callers must check one or the
// other before they handle the unit they had reached.
void _FinishLineSegment(FormatLineState *state, LineCursor *cursor)
{
    if (cursor->openSegment < 0)
        return;
    const std::size_t index = static_cast<std::size_t>(cursor->openSegment);
    // Cleared before measuring, so whatever follows, the error line included, sees no open
    // segment.
    cursor->openSegment = -1;
    LineRun &run = state->runs[index];
    const float available = cursor->noWrap ? kNoWrapWidth : cursor->rightLimit - cursor->penX;
    const bool whole = EndLineSegment(available, &run, cursor->lineFirstVisibleCp);
    const auto place = [state, cursor, &run] {
        run.limitCp = cursor->cp;
        cursor->penX += run.width;
        // The scan may have counted more units than fit. With an order of 10, 60 units counted in
        // all and a fitCount of 35, the line holds 45.
        cursor->runCount = run.order + run.segment->fitCount;
        // White space at the segment's end moves the pen but does not count as content.
        cursor->contentEnd = cursor->penX - run.segment->trailingWhite;
        _UpdateLineHeight(cursor, run);
        (void)state;
    };
    if (whole) {
        place();
        return;
    }
    state->stopCode = kStopNoFit;
    LineSegment &segment = *run.segment;
    // Takes the segment off the line again: cp and the unit count return to its start, and the
    // next line begins with it. A segment without a cp leaves cp where it is.
    const auto withdraw = [state, cursor, index] {
        const LineRun &withdrawn = state->runs[index];
        BW_ASSERT(withdrawn.firstCp != state->firstCp, "No line advance", (void)0);
        cursor->cp = withdrawn.firstCp >= 0 ? withdrawn.firstCp : cursor->cp;
        cursor->runCount = withdrawn.order;
        state->runs.erase(state->runs.begin() + static_cast<std::ptrdiff_t>(index));
    };
    if (segment.fitCount == 0) {
        // A segment that starts the line cannot be withdrawn, as the line would then be empty and
        // the next one would start at the same cp.
        if (run.firstCp == state->firstCp || run.firstCp < 0) {
            LayOutErrorLine(state, cursor);
            return;
        }
        withdraw();
        return;
    }
    // Entries after the fit point go; the one that holds it gives the break cp.
    const uint32_t fit = segment.fitCount;
    // With a fit of 12 and entries at offsets 0, 8 and 15, the last is removed and the one at 8
    // holds the break.
    while (!segment.entries.empty() && segment.entries.back().stringOffset >= fit)
        segment.entries.pop_back();
    // The holder's text has no place in the document, so no break cp can be worked out from it and
    // the segment moves to the next line as a whole.
    if (segment.entries.empty() || segment.entries.back().firstCp < 0) {
        withdraw();
        return;
    }
    SegmentEntry &holder = segment.entries.back();
    // If the holder starts at offset 8 with cp 100 and 12 units fit, the break is at cp 104, and
    // never past the holder's own end.
    int32_t breakCp = std::min(holder.firstCp + static_cast<int32_t>(fit - holder.stringOffset),
                               holder.limitCp);
    KnotInfo knot;
    if (FetchKnot(state->doc, breakCp, &knot, kKnotAny)
        && (knot.kink.knotType == kKnotLink || knot.kink.knotType == kKnotBookmark
            || knot.kink.knotType == kKnotTag)
        && knot.firstCp < breakCp && breakCp < knot.limitCp)
        breakCp = knot.limitCp;
    // A break between two letters or digits would split a word. Unless the segment is the first on
    // the line, it is withdrawn so that the word can start the next line; the first one keeps the
    // split because nothing would remain without it. The bounds on breakCp keep both reads inside
    // the document.
    if (run.firstCp != cursor->lineFirstVisibleCp && breakCp > 0 && breakCp < state->doc->documentLength
        && QChar(CharacterAtCp(state->doc, breakCp - 1)).isLetterOrNumber()
        && QChar(CharacterAtCp(state->doc, breakCp)).isLetterOrNumber()) {
        withdraw();
        return;
    }
    holder.limitCp = std::min(holder.limitCp, breakCp);
    // Set before place(), which copies it into the run's limitCp.
    cursor->cp = breakCp;
    place();
}

// A cheap test made before the full lookup. It answers no only when the array exists and is empty;
// without an array nothing can be ruled out. Types other than kKnotTable are looked up among the
// lists.
bool _MayLieInKnot(const LumaretDoc *document, uint32_t knotType)
{
    // Each table and list has an entry at its start in these.
    const BWArrayCP *starts = knotType == kKnotTable ? document->tableKnots : document->listKnots;
    return !starts || starts->count() != 0;
}

// Gives at most count units from first, without copying when they lie in one piece of the
// document's text. The view then points into the document, otherwise into buffer, so it must not
// outlive either. An empty or reversed range, or a negative first, gives an empty view.
QStringView _LineUnits(const LumaretDoc *document, int32_t first, int32_t limit, char16_t *buffer,
                       int32_t count)
{
    const int32_t wanted = std::min({limit, document->documentLength, first + count}) - first;
    if (wanted <= 0 || first < 0)
        return {};
    int32_t pieceLimit = first;
    const char16_t *piece = DocumentTextPtr(document, first, &pieceLimit);
    if (pieceLimit - first >= wanted)
        return QStringView(piece, wanted);
    FetchText(document, nullptr, first, first + wanted, buffer, &count);
    return QStringView(buffer, count);
}

// Styles 1 and 3 put letters in upper case, 4 only the first of each word, and other values in
// lower case. Punctuation also starts a word, so "o'neil" becomes "O'Neil" under style 4.
// wordStart says whether the text before these units ended a word.
void _EnforceCase(char16_t *characters, int32_t count, int32_t capStyle, bool wordStart)
{
    for (int32_t i = 0; i < count; ++i) {
        const char16_t unit = characters[i];
        if (IsWhiteOrPunctuation(unit)) {
            wordStart = true;
            continue;
        }
        const QChar character(unit);
        const bool upper = capStyle == 1 || capStyle == 3 || (capStyle == 4 && wordStart);
        // Case is changed unit by unit, so the count stays the same and an index into the buffer
        // still gives the cp.
        characters[i] = upper ? character.toUpper().unicode() : character.toLower().unicode();
        wordStart = false;
    }
}

// Fetches the character properties at cp, adapts them for display, finds how far the run reaches
// and fills the buffer with its text. With noLimit only the properties are wanted: the run stays
// empty and the buffer is left alone. It may close the previous segment and so end the line, which
// FormatLine checks after the call.
void _StartRun(FormatLineState *state, LineCursor *cursor, bool noLimit)
{
    LumaretDoc *document = state->doc;
    cursor->runFirstCp = cursor->cp;
    DocRange range{document, cursor->cp, cursor->cp};
    FetchCharProps(document, cursor->cp, noLimit ? nullptr : &range, &cursor->charRecord);
    // Points at the cursor's copy, so the changes below affect this run and not the stored
    // properties.
    cursor->chars = &cursor->charRecord.props.charProps;
    CharProperties &properties = *cursor->chars;
    BW_ASSERT(cursor->charRecord.propType == kPropChar, "charProps not set", (void)0);

    if (properties.relativeSize != 0) {
        const int32_t size = RelativeFontSize(StyleBaseSize(document, *cursor->para), properties.relativeSize);
        properties.quarto = static_cast<int16_t>(size * 4);
    }
    // Style 3 is drawn as smaller capitals at three quarters of the size, but at least 16
    // quarters, or 4 points. Text of 12 points goes from 48 to 36, or 9 points. This comes after
    // the relative size so that it works on the resolved one.
    if (properties.capStyle == 3)
        properties.quarto = static_cast<int16_t>(std::max(16, properties.quarto * 3 / 4));
    if (cursor->showMarks && properties.suppressLink && !(state->flags & kFormatPlain))
        properties.underline = 10;
    const BorderInfo &border = cursor->para->borderInfo;
    const bool borderBackgroundVisible = KolorIsValid(border.backgroundKolor);
    // Colours may be exchanged only if the run's own background is none or white, and the
    // paragraph's is absent or is white without a border.
    properties.allowColorExchange =
        state->exchangeColours && IsNoneOrWhite(properties.backgroundKolor)
        && (!borderBackgroundVisible || (border.backgroundKolor == kWhiteKolor && border.borderKind == 0));
    if (KolorIsValid(document->docProps.textOverrideKolor))
        properties.textKolor = document->docProps.textOverrideKolor;
    if (KolorIsValid(document->docProps.backOverrideKolor))
        properties.backgroundKolor = document->docProps.backOverrideKolor;

    if (noLimit) {
        cursor->runLimitCp = cursor->cp;
    } else {
        // A run ends with its properties, with the paragraph or when the buffer is full, whichever
        // comes first.
        cursor->runLimitCp = std::min({range.limitCp, cursor->paragraphEnd, cursor->cp + kMaxRunUnits});
        const SelectState &selection = state->pane->selectState;
        // In dark mode selected text keeps its colours, so a run must lie wholly inside or outside
        // the selection. With cps 50 to 60 selected, a run from 40 ends at 50 and the next ends at
        // 60 at the latest.
        if (state->darkMode && cursor->highlightSelection) {
            if (cursor->cp < selection.firstCp)
                cursor->runLimitCp = std::min(cursor->runLimitCp, selection.firstCp);
            else if (cursor->cp < selection.limitCp)
                cursor->runLimitCp = std::min(cursor->runLimitCp, selection.limitCp);
            if (cursor->cp >= selection.firstCp && cursor->cp < selection.limitCp)
                properties.allowColorExchange = 0;
            BW_ASSERT(cursor->runLimitCp > cursor->cp, "No text in run", (void)0);
        }
        // Spelling errors get an underline of their own, so they end runs.
        if (cursor->cp > cursor->spellingCp)
            NextSpellingError(document, cursor->cp, cursor);
        const bool markedUnderline = cursor->showMarks && properties.underline == 10;
        // For an error over cps 30 to 36, the run before it was cut at 30 and this one ends at 36
        // at the latest, so the error underline covers no other text. An underline of 10 shown
        // with the marks takes precedence.
        if (cursor->cp == cursor->spellingCp && cursor->spellingLimit > cursor->cp) {
            cursor->runLimitCp = std::min(cursor->runLimitCp, cursor->spellingLimit);
            if (!markedUnderline)
                properties.underline = 8;
            NextSpellingError(document, cursor->spellingLimit, cursor);
        } else if (cursor->cp > cursor->spellingCp && cursor->cp < cursor->spellingLimit) {
            cursor->runLimitCp = std::min(cursor->runLimitCp, cursor->spellingLimit);
            if (!markedUnderline)
                properties.underline = 8;
        } else if (cursor->spellingCp > cursor->cp) {
            cursor->runLimitCp = std::min(cursor->runLimitCp, cursor->spellingCp);
        }
    }

    const bool ownSegment = properties.subscript != 0 || properties.shadow || properties.ignoreLeading;
    // Closed both when this run needs a segment of its own and when the one before did, so neither
    // shares a segment with its neighbours.
    if (ownSegment || cursor->ownSegment)
        _FinishLineSegment(state, cursor);
    cursor->ownSegment = ownSegment;
    if (properties.underline == 3 || properties.underline == 6) {
        cursor->underlineProps = properties;
        cursor->haveUnderlineProps = true;
    }
    if (cursor->runLimitCp > cursor->cp) {
        const QStringView units = _LineUnits(document, cursor->cp, cursor->runLimitCp, cursor->buffer, kMaxRunUnits);
        const int32_t count = static_cast<int32_t>(units.size());
        // The text is wanted in the buffer even when it could be read in place: case changes write
        // to it, and the scan indexes it by the distance from the run's first cp.
        if (units.utf16() != cursor->buffer)
            std::copy_n(units.utf16(), count, cursor->buffer);
        // A run can begin in the middle of a word where the properties change. The unit before it
        // decides, so under style 4 the second half of such a word does not get a capital.
        if (properties.capStyle != 0)
            _EnforceCase(cursor->buffer, count, properties.capStyle, IsWhiteOrPunctuation(cursor->previous));
    }
    // Backgrounds and underlines are runs of their own beside the text, needed only when runs are
    // kept. A marked run's fill takes the place of its background colour.
    if (cursor->keepRuns && !noLimit) {
        if (properties.marked) {
            LineRun &run = _AddRun(state, *cursor, kRunBackground, cursor->cp, cursor->runLimitCp);
            run.fill = Kolor(0x64F6EDE5u);
            run.secondFill = Kolor(0x64E7C5ADu);
        } else if (KolorIsValid(properties.backgroundKolor)) {
            LineRun &run = _AddRun(state, *cursor, kRunBackground, cursor->cp, cursor->runLimitCp);
            run.fill = properties.backgroundKolor;
        }
        if (properties.underline != 0 || properties.strikeThrough) {
            LineRun &run = _AddRun(state, *cursor, kRunUnderline, cursor->cp, cursor->runLimitCp);
            run.subtype = static_cast<uint32_t>(properties.underline);
            run.strikeThrough = properties.strikeThrough;
        }
    }
}

void _HandleLineBreak(FormatLineState *state, LineCursor *cursor, uint32_t stopCode,
                      char16_t character)
{
    LumaretDoc *document = state->doc;
    // The suffix is laid out only when the break is the paragraph's last unit, and before the end
    // mark so that it comes first on the line.
    if (cursor->cp == cursor->paragraphEnd - 1 && !cursor->suppressSuffix)
        _LayOutSuffix(state, cursor);
    // An empty line has no text to give it a height, so it is set here.
    if (cursor->runCount == 0 || (cursor->ascent == 0 && cursor->openSegment < 0))
        _EnsureLineHeightSet(state, cursor);
    const Pane &pane = *state->pane;
    const SelectState &selection = pane.selectState;
    const bool selectedEnd = g_lumaretConfig.selectLineEnds && cursor->keepRuns && !cursor->printing
                             && selection.frameIndex == kTextSelection && !document->suppressInvisibles
                             && !pane.flashing && !(state->flags & (kFormatPlain | kFormatNoSelection))
                             && cursor->cp >= selection.firstCp && cursor->cp < selection.limitCp
                             && cursor->highlightSelection;
    if (cursor->endMarksAllowed && !document->lineEditor && cursor->keepRuns
        && (cursor->showMarks || selectedEnd)) {
        LineRun &mark = _AddRun(state, *cursor, kRunMark, cursor->cp, cursor->cp + 1);
        mark.subtype = kMarkCharacter;
        mark.character = character;
        mark.width = kEndMarkWidth;
    }
    // On the document's last unit the kind of break no longer matters.
    state->stopCode = cursor->cp == document->documentLength - 1 ? uint32_t{kStopDocumentEnd} : stopCode;
    ++cursor->runCount;
    // When only the knot's last unit follows the break, it is skipped too, so that it does not
    // start the next line. With knotEnd at 50 and the break at 48, the next line starts at 50
    // rather than 49.
    cursor->cp = cursor->knotEnd >= 0 && cursor->cp == cursor->knotEnd - 2 ? cursor->knotEnd
                                                                             : cursor->cp + 1;
}

// Formats the line that starts at firstCp, with width in EMU. It resets the results of the line
// before, works out the edges, scans until something sets stopCode or the unit cap is reached, and
// then finishes the line. state must have been through InitFormatLine, and limitCp afterwards
// gives the start of the next line.
void FormatLine(int32_t firstCp, int32_t width, FormatLineState *state)
{
    LumaretDoc *document = state->doc;
    Pane *pane = state->pane;
    BW_ASSERT(document && pane, "Missing document or pane", return);
    // The working record lives on the stack: a line is formatted without a heap allocation of its own.
    LineCursor cursorRecord{};
    LineCursor *const cursor = &cursorRecord;

    // Set-up.
    state->width = width;
    // One state serves line after line, so what the last line left is cleared here. Document,
    // pane, flags and background are input and stay.
    state->firstCp = firstCp;
    state->limitCp = firstCp;
    state->rangeFirstCp = 0;
    state->rangeLimitCp = document->userLength;
    state->tableFirstCp = 0;
    state->tableLimitCp = document->userLength;
    state->rowCp = kNoCp;
    state->rowCells.reset();
    state->endMarkWidth = 0;
    state->leftEdge = state->contentRight = state->lineWidth = state->naturalRight = 0;
    state->breakKind = kBreakOrdinary;
    state->height = state->spaceAbove = state->spaceBelow = state->baseline = 0;
    state->hangingX = state->rightBound = 0;
    state->atListEnd = state->keepTogether = state->overflow = state->hasBorder = 0;
    state->rightToLeft = state->visualOrder = 0;
    state->pullBack = 0;
    state->stopCode = kStopNone;
    state->runCount = 0;
    state->knotMarkCount = 0;
    state->borderEdges = BorderDisplay{};

    state->sharing.doc = document;
    cursor->cp = firstCp;
    cursor->noWrap = pane->displayOptions.paneContents == 1 && document->docProps.noWrapLines
                     && !(state->flags & kFormatTableCell);
    state->printing = pane->printing;
    cursor->printing = pane->printing;
    cursor->highlightSelection = ShouldHighlightSelection(document, pane) != 0;
    cursor->spellingCp = cursor->spellingLimit = document->documentLength;
    // Errors are looked up only for kept runs on the screen in the active document. Otherwise the
    // document's length set above stays and no run is split for spelling.
    if (!state->printing && document->active && (state->flags & kFormatKeepRuns)
        && !(state->flags & kFormatPlain))
        NextSpellingError(document, firstCp, cursor);
    state->darkMode = !state->printing && g_darkMode && g_lumaretConfig.allowDarkMode;
    state->exchangeColours = 0;
    if (state->darkMode) {
        LumaretHost *host = CurrentLumaretHost();
        const Kolor documentBackground = host ? host->DocumentBackgroundKolor(document, pane) : Kolor{};
        state->exchangeColours = IsNoneOrWhite(state->background) && IsNoneOrWhite(documentBackground);
    }
    const uint32_t savedDisplayIndex = pane->displayIndex;
    // The pane's displayIndex is changed only while this line is formatted and is put back at the
    // end, so a return added in between would leave the pane altered.
    if (pane->displayOptions.paneContents == 3 && document->chapterKnots)
        pane->displayIndex = static_cast<uint32_t>(document->chapterKnots->indexOfCpSafe(firstCp));
    _ReleaseLineRuns(state);
    cursor->keepRuns = state->flags & kFormatKeepRuns;
    cursor->showMarks = cursor->keepRuns && pane->displayOptions.showMarks && !pane->printing
                        && !document->suppressInvisibles && !(state->flags & kFormatPlain);
    if (!(state->flags & kFormatTableCell)) {
        DocRange table{document, firstCp, firstCp};
        // The quick test comes first to spare most lines the lookup. The bounds are stored only
        // for a line that starts at the table's first cp or the one after it.
        if (_MayLieInKnot(document, kKnotTable) && CpIsWithinKnot(document, firstCp, kKnotTable, &table, false)
            && firstCp <= table.firstCp + 1) {
            state->tableFirstCp = table.firstCp;
            state->tableLimitCp = table.limitCp;
        }
    }
    FetchParagraph(state, cursor, firstCp);
    _AdjustParaProps(state, cursor, true);

    // Edges. The stored left indent and first-line indent belong to the
    // start edge, the right indent to the end edge: the right and the left
    // of a right-to-left paragraph.
    const ParaProperties &paragraph = *cursor->para;
    // Hidden units can come before the first visible one, so a line that starts at or before that
    // cp is the paragraph's first.
    const bool firstLine = firstCp <= cursor->paragraphFirstVisibleCp;
    cursor->rightToLeft = state->breakKind == kBreakOrdinary && StartsRightToLeft(document, cursor->paragraph);
    state->rightToLeft = cursor->rightToLeft;
    int32_t start = paragraph.leftIndent;
    if (firstLine) {
        // A left indent of 36 points with a first-line indent of -18 starts this line at 18
        // points; with -50 it starts at 0, not outside the pane.
        start = std::max(0, paragraph.leftIndent + paragraph.firstIndent);
        state->keepTogether = KeepsTogether(paragraph);
    }
    const int32_t left = cursor->rightToLeft ? paragraph.rightIndent : start;
    const int32_t right = cursor->rightToLeft ? start : paragraph.rightIndent;
    state->leftEdge = left / float(kEmuPerPoint);
    cursor->rightLimit = (width - right) / float(kEmuPerPoint);
    // The leftmost edge of the paragraph's lines: a negative first-line indent moves it left,
    // while a positive one leaves it at the left indent.
    state->hangingX = cursor->rightToLeft
                          ? state->leftEdge
                          : (paragraph.leftIndent + std::min(0, paragraph.firstIndent)) / float(kEmuPerPoint);
    // At least 36 points are kept beyond the edges even when the indents use up the width. With a
    // width of 100, a left indent of 90 and a right one of 20, rightLimit is 80 but rightBound is
    // 126.
    state->rightBound = std::max(cursor->rightLimit, std::max(state->hangingX, state->leftEdge) + 36.0f);
    _ApplyParagraphBorder(state, cursor);
    cursor->penX = cursor->contentEnd = state->leftEdge;
    cursor->defaultTabWidth = document->docProps.defaultTabWidth != 0
                                  ? document->docProps.defaultTabWidth / float(kEmuPerPoint)
                                  : 36.0f;
    if (firstLine && (paragraph.prefix[0] != 0 || cursor->haveListMarker)) {
        DocRange table{document, firstCp, firstCp};
        // Inside a table the prefix is laid out only when a cell is being formatted, not for the
        // line that stands for the row.
        const bool inTable = CpIsWithinKnot(document, firstCp, kKnotTable, &table, false);
        if ((state->flags & kFormatTableCell) || !inTable)
            _LayOutPrefix(state, cursor);
    }

    // The scan.
    while (cursor->runCount < kMaxLineUnits && state->stopCode == kStopNone) {
        // A line can run on past a paragraph's end without stopping, in which case the following
        // paragraph's properties are needed before its text is read.
        if (cursor->cp >= cursor->paragraphEnd) {
            FetchParagraph(state, cursor, cursor->cp);
            _AdjustParaProps(state, cursor, false);
            if (cursor->cp <= cursor->paragraphFirstVisibleCp)
                state->keepTogether = KeepsTogether(*cursor->para);
        }
        _StartRun(state, cursor, false);
        // Closing the previous segment inside _StartRun may have ended the line and moved cp back,
        // so this run's text must not be scanned.
        if (state->stopCode != kStopNone)
            break;
        // An empty run would make the loop turn without advancing, so it ends the line.
        if (cursor->cp >= cursor->runLimitCp) {
            BW_ASSERT(cursor->cp != firstCp, "Nothing on line", (void)0);
            state->stopCode = kStopParagraphEnd;
            break;
        }
        if (cursor->openSegment < 0)
            LimitScanToWordStretch(state, cursor);
        const int32_t runFirst = cursor->runFirstCp;
        // pendingFirst is where text begins that has been scanned but not yet given to a segment,
        // and pendingOrder is the unit count at that point. flush hands it over in one piece.
        int32_t pendingFirst = cursor->cp;
        uint32_t pendingOrder = cursor->runCount;
        bool arrowEnded = false;
        const auto flush = [&] {
            const int32_t count = cursor->cp - pendingFirst;
            if (count > 0) {
                LineRun *segment = _CurrentLineSegmentCore(state, cursor, pendingOrder, pendingFirst);
                AddRunToLineSegment(segment, cursor->buffer + (pendingFirst - runFirst), count,
                                    pendingFirst, cursor->cp, *cursor->chars);
            }
        };
        while (cursor->cp < cursor->runLimitCp && cursor->runCount < cursor->scanCap
               && state->stopCode == kStopNone && !arrowEnded) {
            // Without marks to show or a decimal point to find, plain units go in at once.
            if (!cursor->showMarks && cursor->tabs.pending.runIndex < 0) {
                // The room stops at the run's end, beyond which the buffer holds nothing of this
                // run, and at the scan cap.
                const int32_t room = static_cast<int32_t>(std::min<int64_t>(
                    cursor->runLimitCp - cursor->cp, int64_t{cursor->scanCap} - cursor->runCount));
                const int32_t plain = PlainUnitCount(cursor->buffer + (cursor->cp - runFirst), room);
                if (plain > 0) {
                    if (cursor->cp == pendingFirst)
                        pendingOrder = cursor->runCount;
                    cursor->runCount += static_cast<uint32_t>(plain);
                    cursor->cp += plain;
                    // Kept for the next run, where it tells whether that run begins a word.
                    cursor->previous = cursor->buffer[cursor->cp - 1 - runFirst];
                    arrowEnded = cursor->previous == kRightArrow;
                    continue;
                }
            }
            const char16_t unit = cursor->buffer[cursor->cp - runFirst];
            if (!IsSpecialUnit(unit)) {
                // A later point or colon overwrites an earlier one, so the last one after the tab
                // sets the alignment.
                if ((unit == u'.' || unit == u':') && cursor->tabs.pending.runIndex >= 0)
                    cursor->tabs.pending.decimalCp = cursor->cp;
                if (cursor->showMarks && (unit == u' ' || unit == 0x00A0 || unit == 0x2011)) {
                    LineRun &mark = _AddRun(state, *cursor, kRunMark, cursor->cp, cursor->cp + 1);
                    mark.subtype = kMarkCharacter;
                    mark.character = unit;
                }
                if (cursor->cp == pendingFirst)
                    pendingOrder = cursor->runCount;
                ++cursor->runCount;
                ++cursor->cp;
                cursor->previous = unit;
                arrowEnded = unit == kRightArrow;
                continue;
            }
            // Text before the special unit must be in its segment before the knot, tab or break is
            // handled, or it would come after it on the line.
            flush();
            if (unit <= 1) {
                const bool placed = _HideOrHandleKnot(state, cursor);
                if (placed && unit == 1 && state->stopCode == kStopNone)
                    state->stopCode = kStopParagraphEnd;
            } else if (unit == u'\t') {
                // The tab is measured from the pen, which moves only when the segment before it is
                // closed. If that text did not fit, the line has ended and the tab is left to a
                // later line.
                _FinishLineSegment(state, cursor);
                if (state->stopCode == kStopNone) {
                    _MoveToTabStop(state, cursor, true);
                    if (cursor->runCount == 1 || cursor->ascent == 0)
                        _EnsureLineHeightSet(state, cursor);
                }
            } else {
                const uint32_t code = unit == u'\n'      ? kStopParagraphEnd
                                      : unit == 0x000B   ? kStopColumnBreak
                                      : unit == 0x000C   ? kStopPageBreak
                                                         : kStopLineSeparator;
                const int32_t before = cursor->cp;
                _FinishLineSegment(state, cursor);
                // An unchanged cp means that the text before the break fitted. If closing moved cp
                // back, the break belongs to a later line and is met again there.
                if (cursor->cp == before && state->stopCode == kStopNone)
                    _HandleLineBreak(state, cursor, code, unit);
            }
            pendingFirst = cursor->cp;
            pendingOrder = cursor->runCount;
            // Handling a knot or a break can take cp outside the text in the buffer, so the outer
            // loop must start a new run before more is read.
            if (cursor->cp < runFirst || cursor->cp >= cursor->runLimitCp)
                break;
        }
        // After a stop, cp may already have been moved back to the break, so the rest is added
        // only while the line is still open.
        if (state->stopCode == kStopNone && cursor->cp > pendingFirst && cursor->cp <= cursor->runLimitCp)
            flush();
        if (arrowEnded)
            _FinishLineSegment(state, cursor);
        if (cursor->runCount >= cursor->scanCap && state->stopCode == kStopNone)
            EndScanAtCap(state, cursor);
    }

    // After the scan.
    _FinishLineSegment(state, cursor);
    // The text after the last tab has its width only now that the final segment is closed, so a
    // waiting tab is settled here.
    if (cursor->tabs.pending.runIndex >= 0)
        _AdjustTab(state, cursor);
    state->runCount = cursor->runCount;
    state->limitCp = cursor->cp;
    if (cursor->listEnd >= 0 && state->limitCp == cursor->listEnd) {
        // The unit that closes the list is taken into this line so that it does not start one of
        // its own.
        ++state->limitCp;
        state->atListEnd = 1;
        if (pane->displayOptions.showEverything && cursor->showMarks) {
            LineRun &mark = _AddRun(state, *cursor, kRunMark, cursor->listEnd, cursor->listEnd + 1);
            mark.subtype = kMarkLastKink;
            mark.character = static_cast<char16_t>(kKnotList);
        }
    }
    if (state->stopCode == kStopNone && cursor->runCount >= kMaxLineUnits)
        state->stopCode = kStopUnitCap;
    bool lastLine = false;
    bool mayJustify = true;
    switch (state->stopCode) {
    case kStopDocumentEnd:
    case kStopParagraphEnd:
    case kStopPageBreak:
    case kStopColumnBreak:
        mayJustify = false;
        // A page or column break in the middle of a paragraph also prevents justification, but
        // does not make this the paragraph's last line.
        if (state->limitCp >= cursor->paragraphEnd || state->atListEnd) {
            state->endMarkWidth = kEndMarkWidth;
            lastLine = true;
        }
        break;
    case kStopLineSeparator:
        state->endMarkWidth = kEndMarkWidth;
        mayJustify = false;
        break;
    default:
        break;
    }
    _FinishLine(state, cursor, lastLine, mayJustify);
    pane->displayIndex = savedDisplayIndex;
}
