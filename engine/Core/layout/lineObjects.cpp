/*
 * Formats the non-text parts of one line by advancing the cursor's character position and pen,
 * appending runs to the state and ending the line through the state's stop code. _AdjustParaProps
 * comes first, since it sets the line's first visible position, indents, tabs and list marker that
 * _LayOutPrefix, _MoveToTabStop and the knot handlers read. _HideOrHandleKnot then sends each knot
 * met to a handler chosen by its extent class. Handlers finish the pending text segment before
 * measuring an object, because the pen is not final until then. A false result can mean either
 * that a knot was stepped over or that the line stopped, so the stop code tells the two apart.
 */
#include "BWArray.h"
#include "BWArrayCP.h"
#include "bwLog.h"
#include "borders/borderRenderer.h"
#include "borders/borderSpec.h"
#include "document/textFetch.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "layout/headerTabs.h"
#include "layout/lineCursor.h"
#include "layout/tableRowLine.h"
#include "lists/list.h"
#include "lists/listMarker.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include <limits>

// The parts of line formatting that place things other than plain text:
// paragraph adjustments, prefixes and suffixes, tab stops, check boxes, and
// the knots met on a line.

namespace {

constexpr char16_t kFigureSpace = 0x2007;
constexpr char16_t kEmSpace = 0x2003;
constexpr char16_t kZeroWidthSpace = 0x200B;
// Size of the stack buffer in HandleLink; longer link text is cut to this many UTF-16 units.
constexpr int32_t kMaxLinkText = 255;
constexpr float kTagImageSize = 16.0f;
constexpr float kShownKinkWidth = 20.0f;

// Tab stop words: bits 0-24 position (EMU), 25 unmatched, 26-28 leader, 29-31 alignment.
float TabPosition(uint32_t word)
{
    // The mask drops the flag, leader and alignment bits. At 12700 EMU to the point, a position of
    // 914400 gives 72 points.
    return static_cast<float>(word & 0x1FFFFFF) / float(kEmuPerPoint);
}

uint32_t TabAlignment(uint32_t word)
{
    // The word is unsigned, so the shift leaves just the top three bits: 0x80000000 gives 4, a bar
    // tab.
    return word >> 29;
}

// Bar tabs draw a line and never stop text. Of the other alignments, 0 puts text at the stop at
// once, while 1 to 3 wait for _AdjustTab.
constexpr uint32_t kTabBar = 4;

// Loops over the tabs take their bound from here, so a stored count above kMaxTabs cannot lead
// them past that many entries.
uint32_t ParagraphTabCount(const ParaProperties &paragraph)
{
    return std::min<uint32_t>(paragraph.tabCount, kMaxTabs);
}

// Closes the gap by moving later stops down one place, which keeps their order. The index must be
// below the count, and the list must not be empty, or count - 1 would wrap around.
void RemoveTab(ParaProperties *paragraph, uint32_t index)
{
    const uint32_t count = ParagraphTabCount(*paragraph);
    for (uint32_t i = index; i + 1 < count; ++i)
        paragraph->tabs[i] = paragraph->tabs[i + 1];
    paragraph->tabCount = static_cast<uint16_t>(count - 1);
}

// The list level of a paragraph style "list 1" ... "list 9"; 0 for any other.
uint32_t ListStyleLevel(LumaretDoc *document, const ParaProperties &paragraph)
{
    const StyleEntry style = StyleEntryAt(document, paragraph.styleIndex);
    if (style.styleId < kFirstListStyleId || style.styleId > kLastListStyleId)
        return 0;
    // The list style ids are consecutive, so the first gives level 1 and the third gives level 3.
    return style.styleId - kFirstListStyleId + 1;
}

// Works in two stages: indents and tabs are set on each line of a list-styled paragraph, but the
// marker is chosen just for the item's first line. The early returns leave the paragraph's
// properties as they were.
void AdjustForList(FormatLineState *state, LineCursor *cursor, bool lineStart)
{
    LumaretDoc *document = state->doc;
    KnotInfo list;
    PropertyRecord record;
    if (!FetchList(document, cursor->lineFirstVisibleCp, &list, &record)
        || list.kinkCount == 0 || list.kink.knotType != kKnotList)
        return;
    // The last position inside the list knot, as limitCp lies one past it.
    cursor->listEnd = list.limitCp - 1;
    ParaProperties &paragraph = *cursor->para;
    // True when the line starts no later than the paragraph's first visible character, so hidden
    // text before that character does not turn the first line into a later one.
    const bool itemFirstLine = state->firstCp <= cursor->paragraphFirstVisibleCp;
    if (itemFirstLine && lineStart && !state->pane->printing) {
        DocRange table{document, list.firstCp, list.firstCp};
        // A list inside a table gets its mark while the cell is being formatted, not from a pass
        // outside the cell.
        const bool listInTable = CpIsWithinKnot(document, list.firstCp, kKnotTable, &table, false);
        if (!listInTable || (state->flags & kFormatTableCell))
            _AddKnotMark(state, list.firstCp, 5);
    }
    const uint32_t level = ListStyleLevel(document, paragraph);
    if (level == 0 || record.propType != kPropList)
        return;
    const ListProperties &properties = record.props.listProps;
    const int32_t step = properties.indent;
    if (step != 0) {
        // The first line hangs one step left of the others. With a step of 360 at level 2, the
        // left indent is 1080 and the first line starts at 720; with flushLeft they are 720 and
        // 360.
        paragraph.leftIndent = static_cast<int32_t>(level) * step + (properties.flushLeft ? 0 : step);
        paragraph.firstIndent = -step;
        // Runs backwards because RemoveTab shifts later stops down. Dropping the stops left of the
        // indent lets the tab after the marker reach the indent itself. Bar tabs stay, for
        // _SkipBarTabs to handle.
        for (uint32_t i = ParagraphTabCount(paragraph); i-- > 0;) {
            const uint32_t word = paragraph.tabs[i];
            if (TabAlignment(word) != kTabBar && static_cast<int32_t>(word & 0x1FFFFFF) < paragraph.leftIndent)
                RemoveTab(&paragraph, i);
        }
    }
    if (!itemFirstLine || !lineStart)
        return;
    // Levels count from 1 here but from 0 in the marker call.
    const QString marker = ListEntryMarker(document, state->pane, state->listLevelCache,
                                           cursor->paragraph.firstCp, list.firstCp, level - 1, properties);
    // Null, not empty, is what selects a check box; an empty marker that is not null is still laid
    // out as text.
    if (!marker.isNull()) {
        cursor->listMarker = marker;
        cursor->haveListMarker = true;
    } else {
        // A check box marker: the prefix becomes a box and a tab.
        paragraph.prefix[0] = 2;
        // prefix[0] is the number of units that follow. A zero as the first unit is what
        // _LayOutPrefix takes as the sign for a check box.
        paragraph.prefix[1] = 0;
        paragraph.prefix[2] = u'\t';
    }
}

// The natural size of a picture in points: its image's, or 32 x 32.
QSizeF PictureSize(const LumaretDoc *document, uint32_t pictureIndex)
{
    // A missing table, an index past its end, an entry without an image and a null image all fall
    // through to the default size. Image dimensions are taken as points without conversion.
    if (document->pictureInfos && pictureIndex < document->pictureInfos->count()) {
        const PictureEntry entry = document->pictureInfos->valueAt<PictureEntry>(pictureIndex);
        if (const LumaretImage *image = ObjectImage(entry.image)) {
            if (!image->image().isNull())
                return image->image().size();
        }
    }
    return {32, 32};
}

// A scale of 0 keeps the natural size, kPictureZoomFit shrinks to the room available, and other
// values are thousandths, so 500 halves both sides.
QSizeF ScaledPictureSize(const FormatLineState &state, const LineCursor &cursor, QSizeF size,
                         uint16_t scale)
{
    if (scale == 0)
        return size;
    if (scale == kPictureZoomFit) {
        const ParaProperties &paragraph = *cursor.para;
        const bool firstLine = state.firstCp <= cursor.paragraphFirstVisibleCp;
        // A positive first indent narrows the room on all lines, while a hanging one narrows it
        // just on lines after the first. With a first indent of -36 points, a later line loses 36
        // points.
        double width = state.rightBound - state.hangingX;
        if (paragraph.firstIndent > 0)
            width -= paragraph.firstIndent / double(kEmuPerPoint);
        else if (!firstLine)
            width -= -paragraph.firstIndent / double(kEmuPerPoint);
        // Without a paper height, or with none left between the margins, the
        // width alone fits the picture.
        const DocMargins &margins = state.doc->docProps.margins;
        double height = state.doc->paperHeight - (margins.top + margins.bottom) / double(kEmuPerPoint);
        if (height <= 0)
            height = std::numeric_limits<double>::max();
        if (size.width() > width || size.height() > height) {
            // The lower bound of 1 keeps the target size positive when indents use up the whole
            // width. An 800 x 600 picture with 400 x 700 available becomes 400 x 300. A picture
            // that already fits is never enlarged.
            const QSizeF bound(std::max(1.0, width), std::max(1.0, height));
            return size.scaled(bound, Qt::KeepAspectRatio);
        }
        return size;
    }
    // Neither side drops below one point, however small the scale.
    return {std::max(1.0, size.width() * scale / 1000.0), std::max(1.0, size.height() * scale / 1000.0)};
}

// How far the frame border of a picture reaches on each side, in points.
float PictureBorderWidth(LumaretDoc *document, const KinkEntry &kink)
{
    // Zero unless the kink has a stored frame record with a border kind set, so unframed pictures
    // gain no width.
    if (kink.propertyIndex == kNoPropertyIndex)
        return 0;
    const PropertyRecord record = StoredRecordAt(document, kink.propertyIndex);
    if (record.propType != kPropFrame || record.props.frameProps.border.borderKind == 0)
        return 0;
    BorderSpec stroke{};
    _ConvertBorderSpec(record.props.frameProps.border, &stroke);
    return static_cast<float>(BorderWidth(stroke));
}

bool LineHoldsSomething(const FormatLineState &state, const LineCursor &cursor)
{
    (void)state;
    // Compares positions rather than runs, so a prefix, which uses up no character position, does
    // not count as content.
    return cursor.cp > cursor.lineFirstVisibleCp;
}

bool PlaceObject(FormatLineState *state, LineCursor *cursor, float width)
{
    // The first object on a line is accepted however wide it is; otherwise an object wider than
    // the line could never be placed. The position test covers a line whose runs so far are just
    // its prefix.
    const bool fits = cursor->runCount == 0 || cursor->cp == cursor->lineFirstVisibleCp || cursor->noWrap
                      || cursor->penX + width <= cursor->rightLimit;
    // The position is left on the object, so it has not been used up when the line ends before it.
    if (!fits)
        state->stopCode = kStopNoFit;
    return fits;
}

// Places a picture as one character position. Width and line height both include the border on two
// sides, while objectHeight in the run leaves it out.
bool HandlePicture(FormatLineState *state, LineCursor *cursor, const KnotInfo &knot)
{
    _FinishLineSegment(state, cursor);
    // Finishing the text before the picture may itself end the line, and then the picture must not
    // be placed.
    if (state->stopCode != kStopNone)
        return false;
    LumaretDoc *document = state->doc;
    const KinkEntry &kink = knot.kink;
    const QSizeF size = ScaledPictureSize(*state, *cursor, PictureSize(document, kink.value), kink.half1);
    const float border = PictureBorderWidth(document, kink);
    const float width = static_cast<float>(size.width()) + 2 * border;
    const float height = static_cast<float>(size.height());
    if (!PlaceObject(state, cursor, width))
        return false;
    cursor->penX += width;
    cursor->contentEnd = cursor->penX;
    // Without kept runs the pen, height and counts still move, so measuring gives the same line as
    // drawing.
    if (cursor->keepRuns) {
        const Pane &pane = *state->pane;
        const SelectState &selection = pane.selectState;
        LineRun &run = _AddRun(state, *cursor, kRunPicture, cursor->cp, cursor->cp + 1);
        run.width = width;
        run.pictureIndex = kink.value;
        run.objectHeight = height;
        run.borderWidth = border;
        run.kinkIndex = knot.kinkIndex;
        // The selection is half open: a picture at position 10 is selected by 10 to 11 but not by
        // 5 to 10.
        run.selected = !pane.printing && !pane.flashing && !(state->flags & kFormatPlain)
                       && selection.frameIndex == kTextSelection && selection.units != 1
                       && selection.firstCp <= cursor->cp && cursor->cp < selection.limitCp;
    }
    _RaiseForObject(cursor, height + 2 * border, cursor->chars->subscript, kink.extra);
    ++cursor->cp;
    ++cursor->runCount;
    // Added after the fit test, so a picture refused by this line leaves no mark on it.
    _AddKnotMark(state, knot.firstCp, 8);
    return true;
}

// Turns the whole link into one piece of text at a single position. The caller makes sure there
// are at least two kinks, since kinkCps[1] is read without a check.
bool HandleLink(FormatLineState *state, LineCursor *cursor, const KnotInfo &knot)
{
    const int32_t before = cursor->cp;
    _FinishLineSegment(state, cursor);
    // Finishing the segment can move the position back to an earlier break. The link then no
    // longer follows the text on this line, so it is treated as not fitting.
    if (cursor->cp < before || state->stopCode != kStopNone) {
        state->stopCode = kStopNoFit;
        return false;
    }
    // The display text, or the address when there is none.
    int32_t first = knot.kinkCps[1] + 1;
    int32_t limit = knot.kinkCount > 2 ? knot.kinkCps[2] : first;
    // With kinks at 10, 30 and 36 the display text is 31 to 35. With kinks at 10, 30 and 31 it is
    // empty, so the address at 11 to 29 is used.
    if (limit <= first) {
        first = knot.kinkCps[0] + 1;
        limit = knot.kinkCps[1];
    }
    char16_t text[kMaxLinkText];
    int32_t count = std::clamp(limit - first, 0, kMaxLinkText);
    FetchText(state->doc, nullptr, first, first + count, text, &count);
    if (cursor->chars->capStyle != 0)
        _EnforceCase(text, count, cursor->chars->capStyle, true);
    LineRun *segment = _CurrentLineSegmentCore(state, cursor, cursor->runCount, cursor->cp);
    // All the units share the first kink's position, because the text shown does not match the
    // link's positions one for one. The segment is left open, so its fit is settled when it is
    // next finished.
    AddRunToLineSegment(segment, text, count, cursor->cp, cursor->cp + 1, *cursor->chars);
    cursor->runCount += static_cast<uint32_t>(count);
    // Jumps past the hidden address, the display text and the closing kink together.
    cursor->cp = knot.limitCp;
    return true;
}

// Draws a tag as a fixed square image. The run covers the first kink's position, but the cursor
// skips to the end of the knot, so the tag's contents are not laid out.
bool HandleTag(FormatLineState *state, LineCursor *cursor, const KnotInfo &knot)
{
    _FinishLineSegment(state, cursor);
    if (state->stopCode != kStopNone || !PlaceObject(state, cursor, kTagImageSize))
        return false;
    cursor->penX += kTagImageSize;
    cursor->contentEnd = cursor->penX;
    if (cursor->keepRuns) {
        LineRun &run = _AddRun(state, *cursor, kRunTag, cursor->cp, cursor->cp + 1);
        run.width = kTagImageSize;
        run.kinkIndex = knot.kinkIndex;
        run.objectHeight = kTagImageSize;
    }
    ++cursor->runCount;
    cursor->cp = knot.limitCp;
    _RaiseForObject(cursor, kTagImageSize, cursor->chars->subscript, 3);
    return true;
}

// False here means the bookmark is not to be shown, not that the line is full; the stop code is
// untouched and the caller skips the knot.
bool HandleBookmark(FormatLineState *state, LineCursor *cursor, const KnotInfo &knot)
{
    LumaretDoc *document = state->doc;
    LumaretHost *host = CurrentLumaretHost();
    if (state->pane->printing || document->docProps.hideBookmarks || document->docType == kDocBare
        || (host && host->IsDocumentLocked(document)))
        return false;
    // The em space joins the current text segment and gives the mark its room, so no separate fit
    // test is needed here.
    const char16_t space = kEmSpace;
    LineRun *segment = _CurrentLineSegmentCore(state, cursor, cursor->runCount, cursor->cp);
    AddRunToLineSegment(segment, &space, 1, cursor->cp, cursor->cp + 1, *cursor->chars);
    if (cursor->keepRuns) {
        LineRun &mark = _AddRun(state, *cursor, kRunMark, cursor->cp, cursor->cp + 1);
        mark.subtype = kMarkBookmark;
    }
    ++cursor->runCount;
    cursor->cp = knot.limitCp;
    return true;
}

// A kink shown as itself, 20 points wide.
bool ShowRawKink(FormatLineState *state, LineCursor *cursor, const KnotInfo &knot)
{
    const int32_t before = cursor->cp;
    _FinishLineSegment(state, cursor);
    if (cursor->cp < before || state->stopCode != kStopNone) {
        state->stopCode = kStopNoFit;
        return false;
    }
    // The figure space is given a segment of its own, between two calls that finish segments, so
    // that the last run can afterwards be widened as the kink's.
    const char16_t space = kFigureSpace;
    LineRun *segment = _CurrentLineSegmentCore(state, cursor, cursor->runCount, cursor->cp);
    AddRunToLineSegment(segment, &space, 1, cursor->cp, cursor->cp + 1, *cursor->chars);
    const bool wrapped = cursor->noWrap;
    cursor->noWrap = true;  // the kink always stands
    ++cursor->cp;
    _FinishLineSegment(state, cursor);
    cursor->noWrap = wrapped;
    // The segment just finished is the last run. The pen has already moved by its natural width,
    // so just the difference is added: a space 6 points wide adds 14.
    LineRun &shown = state->runs.back();
    cursor->penX += kShownKinkWidth - shown.width;
    shown.width = kShownKinkWidth;
    cursor->contentEnd = cursor->penX;
    if (cursor->showMarks) {
        // A lone kink is tested first, since it would otherwise also match the first and last
        // cases.
        const uint32_t role = knot.kinkCount == 1 ? kMarkSingleKink
                              : knot.kinkPosition == 0 ? kMarkFirstKink
                              : knot.kinkPosition + 1 == knot.kinkCount ? kMarkLastKink
                                                                         : kMarkMiddleKink;
        // Uses the saved position because the cursor has already stepped past the kink.
        LineRun &mark = _AddRun(state, *cursor, kRunMark, before, before + 1);
        mark.subtype = role;
        mark.character = static_cast<char16_t>(knot.kink.knotType);
    }
    return true;
}

// Called again for each later kink the line reaches, so the position within the knot decides the
// work: the first may draw an object, a middle one may hide a stretch, and the last is just
// stepped over.
bool HandleSpanningKnot(FormatLineState *state, LineCursor *cursor, const KnotInfo &knot)
{
    const KnotType type = knot.kink.knotType;
    const bool atFirstKink = knot.kinkPosition == 0;
    if (atFirstKink) {
        // The mark belongs to the knot's first kink, so it is added once per knot. Kind 5 is left
        // out here; AdjustForList adds that kind under its own conditions.
        const uint32_t markKind = KnotDescriptorFor(type).lineKink;
        if (markKind != 5 && markKind != 12)
            _AddKnotMark(state, knot.firstCp, static_cast<int32_t>(markKind));
    }
    if (atFirstKink && type == kKnotTag)
        return HandleTag(state, cursor, knot);
    if (atFirstKink && type == kKnotLink && knot.kinkCount >= 2)
        return HandleLink(state, cursor, knot);
    if (atFirstKink && type == kKnotBookmark) {
        if (HandleBookmark(state, cursor, knot))
            return true;
        // A bookmark not shown (hidden, printed, locked) takes no room: its
        // GUID is no text of the reader's.
        cursor->cp = knot.limitCp;
        return false;
    }
    // Nothing of the knot follows its last kink, so there is no stretch to show or hide. A knot
    // with a single kink also ends here.
    if (knot.kinkPosition + 1 >= knot.kinkCount) {
        ++cursor->cp;
        return false;
    }
    // Starts empty at the kink; ShouldShowKnot receives it by pointer, and its limit is where
    // hidden content ends.
    DocRange stretch{state->doc, cursor->cp, cursor->cp};
    if (ShouldShowKnot(knot, cursor->cp, state->pane->displayOptions, &stretch)) {
        // Just the kink is skipped when the content is shown, so the text after it is formatted as
        // usual.
        ++cursor->cp;
        if (type == kKnotTag || type == kKnotBookmark)
            cursor->knotEnd = knot.limitCp;
    } else {
        // At least one position is passed even when the stretch is empty, or formatting would meet
        // the same kink again.
        cursor->cp = std::max(cursor->cp + 1, stretch.limitCp);
        if (atFirstKink && type == kKnotNote && state->pane->displayOptions.paneContents == 2)
            cursor->knotEnd = knot.limitCp;
    }
    return false;
}

bool HandleAtomKnot(FormatLineState *state, LineCursor *cursor, const KnotInfo &knot)
{
    switch (knot.kink.knotType) {
    case kKnotPicture:
        return HandlePicture(state, cursor, knot);
    case kKnotDivider:
        // A divider needs a line to itself. If anything comes before it, the line stops with the
        // position still on the divider; at the start of a line it is used up and ends the
        // paragraph.
        if (LineHoldsSomething(*state, *cursor)) {
            state->stopCode = kStopNoFit;
            return false;
        }
        ++cursor->cp;
        state->breakKind = kBreakDivider;
        // The line holds no text to give it a height, so one is ensured before it ends.
        _EnsureLineHeightSet(state, cursor);
        _AddKnotMark(state, knot.firstCp, 2);
        state->stopCode = kStopParagraphEnd;
        return false;
    case kKnotCheckbox:
        _FinishLineSegment(state, cursor);
        if (state->stopCode != kStopNone)
            return false;
        // As with other objects, a check box that opens the line is accepted whatever its width.
        if (LineHoldsSomething(*state, *cursor) && !cursor->noWrap
            && cursor->penX + g_checkboxSize > cursor->rightLimit) {
            state->stopCode = kStopNoFit;
            return false;
        }
        // The low byte of the kink's value carries the checked state.
        _InsertCheckbox(state, cursor, cursor->chars->subscript, knot.kink.value & 0xFF, false);
        ++cursor->cp;
        ++cursor->runCount;
        _AddKnotMark(state, knot.firstCp, 1);
        return true;
    default:
        LogAssert("Unknown knot type", "_HideOrHandleAtomKnot", __FILE__, __LINE__);
        // Stepping over an unknown knot lets formatting move on instead of meeting it again.
        ++cursor->cp;
        return false;
    }
}

} // namespace

// Edits the cursor's paragraph properties in place. lineStart is true when a line begins;
// otherwise the line's first visible position and list end are kept from before.
void _AdjustParaProps(FormatLineState *state, LineCursor *cursor, bool lineStart)
{
    LumaretDoc *document = state->doc;
    Pane *pane = state->pane;
    cursor->paragraphFirstVisibleCp = FirstVisibleCpInPara(document, pane, cursor->paragraph.firstCp);
    if (lineStart) {
        // A paragraph that began before this line needs the first visible position from the line's
        // own start; otherwise the paragraph's first visible position serves for both.
        cursor->lineFirstVisibleCp = cursor->paragraph.firstCp < state->firstCp
                                         ? _VisibleCpCore(document, pane, state->firstCp, true, false)
                                         : cursor->paragraphFirstVisibleCp;
        // Cleared first, because AdjustForList sets it again only if the line lies in a list.
        cursor->listEnd = kNoCp;
    }
    ParaProperties &paragraph = *cursor->para;
    KnotInfo list;
    DocRange listRange{document, cursor->lineFirstVisibleCp, cursor->lineFirstVisibleCp};
    // List handling takes precedence: a paragraph inside a list gets no header tabs.
    if (_MayLieInKnot(document, kKnotList)
        && CpIsWithinKnot(document, cursor->lineFirstVisibleCp, kKnotList, &listRange, false))
        AdjustForList(state, cursor, lineStart);
    else if (paragraph.headerTabs)
        AddHeaderTabs(document, pane, state->width, &paragraph);
    // Runs after the list and header steps, so the bar tabs they leave are removed before
    // _MoveToTabStop searches for a stop.
    _SkipBarTabs(state, cursor);
    // A document-wide line height replaces the paragraph's own height and also clears the space
    // around it.
    if (document->docProps.lineHeightOverride != 0) {
        paragraph.forcedHeight = document->docProps.lineHeightOverride;
        paragraph.spaceBefore = 0;
        paragraph.spaceAfter = 0;
        paragraph.scaledHeight = 0;
    }
    (void)list;
}

void _SkipBarTabs(FormatLineState *state, LineCursor *cursor)
{
    ParaProperties &paragraph = *cursor->para;
    // The index stays put after a removal, because the next stop has moved into its place.
    for (uint32_t i = 0; i < ParagraphTabCount(paragraph);) {
        const uint32_t word = paragraph.tabs[i];
        if (TabAlignment(word) != kTabBar) {
            ++i;
            continue;
        }
        RemoveTab(&paragraph, i);
        // Kept even when no run is recorded, since default tab stops are measured beyond the last
        // bar.
        cursor->lastBarTab = TabPosition(word);
        if (cursor->keepRuns) {
            LineRun &bar = _AddRun(state, *cursor, kRunBarTab, kNoCp, kNoCp);
            bar.x = cursor->lastBarTab;
        }
    }
}

// Picks one of three targets: the left indent, the next stop set in the paragraph, or the default
// grid. stepOver is false for the tab after a prefix, which stands for no character in the
// document.
void _MoveToTabStop(FormatLineState *state, LineCursor *cursor, bool stepOver)
{
    // An earlier waiting tab must be settled first, because its shift moves the pen this one
    // starts from.
    if (cursor->tabs.pending.runIndex >= 0)
        _AdjustTab(state, cursor);
    const ParaProperties &paragraph = *cursor->para;
    const uint32_t count = ParagraphTabCount(paragraph);
    uint32_t found = count;
    for (uint32_t i = cursor->tabs.nextStop; i < count; ++i) {
        // A stop less than 2 points ahead counts as passed, so a tab always gives a visible gap.
        // Passed stops advance nextStop and are not looked at again.
        if (TabPosition(paragraph.tabs[i]) >= cursor->penX + 2.0f) {
            found = i;
            break;
        }
        cursor->tabs.nextStop = i + 1;
    }
    const float indent = paragraph.leftIndent / float(kEmuPerPoint) + cursor->borderLeft;
    float advance = 0;
    uint32_t word = 0;
    bool pending = false;
    // The indent acts as an extra stop when it comes before the next real one. With the pen at 10,
    // an indent of 36 and a stop at 72, the tab advances 26 and the stop at 72 remains for the
    // next tab.
    if ((found == count || TabPosition(paragraph.tabs[found]) > indent) && cursor->penX < indent - 2.0f) {
        advance = indent - cursor->penX;
    } else if (found < count) {
        word = paragraph.tabs[found];
        if (TabAlignment(word) == 0)
            advance = TabPosition(word) - cursor->penX;
        else
            pending = true;
        cursor->tabs.nextStop = found + 1;
    } else {
        const float grid = cursor->defaultTabWidth;
        const float toBar = cursor->lastBarTab > cursor->penX ? cursor->lastBarTab - cursor->penX : 0.0f;
        // With a grid of 36 and no bar, a pen at 40 moves to 72. A pen at 71 has a gap of just 1,
        // so a further grid step takes it to 108. With a bar at 50, a pen at 40 goes 10 to the bar
        // and 22 more, to 72.
        const float gap = grid - std::fmod(cursor->penX + toBar, grid);
        advance = gap > 2.0f ? toBar + gap : toBar + gap + grid;
    }
    // Added even when runs are not kept, because _AdjustTab later writes the width through this
    // run's index.
    LineRun &tab = _AddRun(state, *cursor, kRunTab, stepOver ? cursor->cp : kNoCp,
                           stepOver ? cursor->cp + 1 : kNoCp);
    tab.penX = cursor->penX;
    tab.width = advance;
    tab.tabWord = word;
    const int64_t index = static_cast<int64_t>(state->runs.size()) - 1;
    cursor->tabs.lastTabRun = index;
    if (pending)
        cursor->tabs.pending = {index, word, cursor->penX, kNoCp};
    cursor->penX += advance;
    cursor->contentEnd = cursor->penX;
    if (stepOver)
        ++cursor->cp;
    ++cursor->runCount;
}

// Settles a waiting tab once the text after it is known: the pen moves right by the shift, and the
// tab, zero wide until now, takes that shift as its width.
void _AdjustTab(FormatLineState *state, LineCursor *cursor)
{
    PendingTab &pending = cursor->tabs.pending;
    if (pending.runIndex < 0)
        return;
    const float stop = TabPosition(pending.stopWord);
    const float x = cursor->penX;
    float shift = 0;
    switch (TabAlignment(pending.stopWord)) {
    case 1:
        // Centres the text between the tab and the pen. Text from 40 to 60 has its middle at 50,
        // so a stop at 100 gives a shift of 50.
        shift = stop - (x + pending.penX) / 2;
        break;
    case 2:
        // Right alignment puts the text's end on the stop: a pen at 60 and a stop at 100 shift by
        // 40.
        shift = stop - x;
        break;
    case 3:
        shift = stop - x;
        // The pen cancels out, leaving the distance from the decimal point to the stop. Without a
        // decimal point the text is right aligned, as in case 2.
        if (pending.decimalCp >= 0)
            shift += x - LineXFromCpCore(*state, pending.decimalCp, nullptr) - state->leftEdge;
        break;
    default:
        BW_ASSERT_FAILED("Unknown alignment");
        break;
    }
    // Text that already reaches past the stop stays where it is, and the tab keeps zero width.
    if (shift > 0) {
        cursor->penX += shift;
        cursor->contentEnd += shift;
        state->runs[static_cast<std::size_t>(pending.runIndex)].width = shift;
        // The shift can push text over the right limit that fitted before. A line that has already
        // ended at its natural end keeps its stop code.
        if (!cursor->noWrap && cursor->penX >= cursor->rightLimit && !EndedAtLineEnd(state->stopCode))
            state->stopCode = kStopNoFit;
    }
    // Cleared whether or not there was a shift, so the same tab cannot be applied twice.
    pending = PendingTab();
}

// Moves the pen and raises the line but leaves the position and run count to the caller. A prefix
// box gets no position, since it stands for no character.
void _InsertCheckbox(FormatLineState *state, LineCursor *cursor, int32_t baselineShift,
                     uint32_t checked, bool prefix)
{
    if (cursor->keepRuns) {
        LineRun &box = _AddRun(state, *cursor, kRunCheckbox, prefix ? kNoCp : cursor->cp,
                               prefix ? kNoCp : cursor->cp + 1);
        box.width = g_checkboxSize;
        box.subtype = checked;
    }
    cursor->penX += g_checkboxSize;
    cursor->contentEnd = cursor->penX;
    const float up = baselineShift < 0 ? -baselineShift / float(kEmuPerPoint) : 0.0f;
    const float down = baselineShift > 0 ? baselineShift / float(kEmuPerPoint) : 0.0f;
    // A negative baseline shift raises the box. With a size of 12, a box shift of 2 and a raise of
    // 3, the ascent is at least 13 and the descent at least 2.
    cursor->ascent = std::max(cursor->ascent, g_checkboxSize - g_checkboxShift + up - down);
    cursor->descent = std::max(cursor->descent, down + g_checkboxShift);
}

void _LayOutPrefix(FormatLineState *state, LineCursor *cursor)
{
    const int32_t cp = cursor->cp;
    // The position is moved briefly so that _StartRun loads the character properties of the line's
    // first visible character, then restored so no text is skipped.
    cursor->cp = cursor->lineFirstVisibleCp;
    _StartRun(state, cursor, true);
    cursor->cp = cp;
    CharProperties &properties = *cursor->chars;
    // Keeps underlining, strike-through, spacing and raised text of the first character off the
    // marker.
    properties.underline = 0;
    properties.strikeThrough = 0;
    properties.expand = 0;
    properties.subscript = 0;
    const ParaProperties &paragraph = *cursor->para;
    const auto prefixSegment = [state, cursor] {
        LineRun *segment = _CurrentLineSegmentCore(state, cursor, cursor->runCount, kNoCp);
        segment->segment->isPrefix = true;
        return segment;
    };
    bool tabAfter = false;
    // A list marker set by AdjustForList takes the place of the paragraph's own prefix and is
    // followed by a tab.
    if (cursor->haveListMarker) {
        const QString &marker = cursor->listMarker;
        AddRunToLineSegment(prefixSegment(), reinterpret_cast<const char16_t *>(marker.utf16()),
                            static_cast<int32_t>(marker.size()), kNoCp, kNoCp, properties);
        _FinishLineSegment(state, cursor);
        tabAfter = true;
    } else {
        const int32_t count = std::clamp<int32_t>(paragraph.prefix[0], 0, 4);
        const char16_t *units = reinterpret_cast<const char16_t *>(paragraph.prefix + 1);
        // A first unit of zero means a check box, whatever units follow it.
        if (count > 0 && units[0] == 0) {
            _InsertCheckbox(state, cursor, 0, paragraph.checkboxOn, true);
            // Adds no width, but brings the text's font into a line that might otherwise hold just
            // the box.
            const char16_t keepHeight = kZeroWidthSpace;
            AddRunToLineSegment(prefixSegment(), &keepHeight, 1, kNoCp, kNoCp, properties);
            tabAfter = true;
        } else if (count > 0) {
            // A final tab unit is not drawn but becomes a move to a tab stop. A prefix of three
            // units, "1." and a tab, draws two units and then moves.
            const bool endsInTab = units[count - 1] == u'\t';
            const int32_t shown = endsInTab ? count - 1 : count;
            if (shown > 0)
                AddRunToLineSegment(prefixSegment(), units, shown, kNoCp, kNoCp, properties);
            tabAfter = endsInTab;
        }
        _FinishLineSegment(state, cursor);
    }
    // Comes after the segment is finished, since the tab is measured from the final pen, and is
    // skipped if the prefix already ended the line.
    if (tabAfter && state->stopCode == kStopNone)
        _MoveToTabStop(state, cursor, false);
}

void _LayOutSuffix(FormatLineState *state, LineCursor *cursor)
{
    const ParaProperties &paragraph = *cursor->para;
    const int32_t count = std::clamp<int32_t>(paragraph.suffix[0], 0, 4);
    // Without character properties there is no font to set the suffix in, so nothing is added.
    if (count == 0 || !cursor->chars)
        return;
    const char16_t *units = reinterpret_cast<const char16_t *>(paragraph.suffix + 1);
    LineRun *segment = _CurrentLineSegmentCore(state, cursor, cursor->runCount, kNoCp);
    AddRunToLineSegment(segment, units, count, kNoCp, kNoCp, *cursor->chars);
    const bool wrapped = cursor->noWrap;
    cursor->noWrap = true;  // the suffix stays with its paragraph's end
    _FinishLineSegment(state, cursor);
    cursor->noWrap = wrapped;
}

// The position must be on a kink of a knot. True is returned when a handler placed something on
// the line.
bool _HideOrHandleKnot(FormatLineState *state, LineCursor *cursor)
{
    LumaretDoc *document = state->doc;
    KnotInfo knot;
    if (!FetchKnot(document, cursor->cp, &knot, kKnotAny) || knot.kinkCount == 0
        || knot.kinkPosition >= knot.kinkCount || knot.kinkCps[knot.kinkPosition] != cursor->cp) {
        LogAssert("Bad knot", "_HideOrHandleKnot", __FILE__, __LINE__);
        // A position that matches no kink is logged and passed over, so formatting still moves
        // forward.
        ++cursor->cp;
        return false;
    }
    // Tested before the extent class, so table and row kinks are also drawn as plain kinks in this
    // mode.
    if (state->pane->displayOptions.showEverything)
        return ShowRawKink(state, cursor, knot);
    switch (knot.extentClass) {
    case 0:
        return HandleAtomKnot(state, cursor, knot);
    case 1:
        return HandleSpanningKnot(state, cursor, knot);
    case 2:
        if (state->flags & kFormatTableCell) {
            // A table's kink goes with its first row's.
            const bool tableStart = knot.kink.knotType == kKnotTable && knot.kinkPosition == 0;
            // Two positions are skipped when the next one is also a kink, one otherwise; the
            // length test keeps the lookup inside the document.
            cursor->cp += tableStart && cursor->cp + 1 < document->documentLength
                                  && KinkIndexAtCp(document, cursor->cp + 1) != kNoIndex
                              ? 2
                              : 1;
            return false;
        }
        // A table row takes up the whole line, so no run may have been placed before it.
        BW_ASSERT(cursor->runCount == 0, "Table/row knot not start of line", (void)0);
        LayOutTableRowLine(state, cursor, knot);
        return true;
    default:
        LogAssert("Unknown knotClass", "_HideOrHandleKnot", __FILE__, __LINE__);
        ++cursor->cp;
        return false;
    }
}
