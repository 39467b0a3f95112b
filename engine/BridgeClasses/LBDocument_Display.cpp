/*
 * Paints a pane's draft text and answers the questions around it: how far to scroll, where the
 * caret blinks, which cursor to show. The methods share pane->displayLines, a table giving each
 * laid-out line's start position and frame, with the position after the last line stored at index
 * count(). drawView brings that table up to date, draws from it and cuts it at the view's bottom.
 * The scroll measures then read it, and lineCountForDelta recalculates it when it is empty and
 * needed. Toggles and focus changes alter pane state, refresh the selection or view, and post a
 * notice.
 */
#include "LBDocument.h"

#include "BWArrayCP.h"
#include "NotificationCenter.h"
#include "bwLog.h"
#include "draw/displayLine.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "knots/knotVisibility.h"
#include "knots/variable.h"
#include "layout/draftLayout.h"
#include "layout/draftScroll.h"
#include "layout/lineCache.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "panes/selectionShow.h"
#include "formatting/brush.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The bounds notice is posted by focusPane as well as by toggleShowBounds, so its observers also
// run on a change of focus.
const QString kMarksToolNotification = QStringLiteral("lmb.marksTool");
const QString kBoundsToolNotification = QStringLiteral("lmb.boundsTool");

// A scroll never moves more display lines than this at once.
constexpr int32_t kMaxScrollLines = 40;

// Lines are formatted for drawing with their runs.
constexpr uint32_t kDrawFormat = kFormatDraft | kFormatKeepRuns;

// No bottom: printing draws every line down to the page's end, and a
// full-height pane lays its text out to the end, however long.
constexpr double kNoBottom = std::numeric_limits<double>::infinity();

// The four values are left, top, width and height, so frame[3] is a height wherever it is read
// directly, and a bottom is frame[1] + frame[3].
QRectF Frame(const DisplayLine &line)
{
    return {line.frame[0], line.frame[1], line.frame[2], line.frame[3]};
}

// The window controller for the pane's view goes along as the notice's object; without a host the
// notice is still posted, with a null object.
void PostToolNotice(const QString &name, const Pane *pane)
{
    LumaretHost *host = CurrentLumaretHost();
    platform::NotificationCenter::defaultCenter().postNotification(
        name, host ? host->WindowControllerForView(pane->hostView) : nullptr);
}

// Draws the laid-out lines from index on whose band meets the area, as the
// pane keeps them formatted; when not printing the table is cut at the first
// line below the bottom limit, or after the line that reaches it. The lines
// above the area are passed over, and with no bottom limit those below it.
void DrawLaidOutLines(LumaretDoc *document, Pane *pane, QPainter *painter,
                      uint64_t index, const QRectF &view, const QRectF &area, double bottomLimit,
                      bool printing)
{
    const DisplayLines lines = pane->displayLines;
    const int32_t width = DraftWidth(document, pane);
    // Starting at the later of index and the first line below the area's top skips lines above the
    // area without drawing lines before index a second time.
    for (index = std::max(index, IndexOfLineBelow(lines, area.top())); index < lines->count(); ++index) {
        const int32_t cp = lines->cpAtIndex(index);
        if (cp >= document->userLength)
            break;
        const QRectF frame = Frame(lines.valueAt(index));
        if (!printing && frame.top() >= bottomLimit) {
            // The line at index and those after it leave the table, and its cp becomes the table's
            // end, which is where drawView picks up the layout again.
            lines->setCount(index, cp);
            break;
        }
        if (bottomLimit == kNoBottom && frame.top() >= area.bottom())
            break;
        // The band reaches far past the frame's right side, so a line is chosen by its vertical
        // overlap and not by how wide its frame is.
        const QRectF band(view.left(), frame.top(), 1000000.0, frame.height());
        if (band.intersects(area)) {
            const std::shared_ptr<FormatLineState> line = CachedFormattedLine(document, pane, cp, width);
            DrawFormattedLine(painter, *line, kNoKolor, nullptr, static_cast<float>(view.right()),
                              frame, area);
        }
        if (!printing && frame.bottom() >= bottomLimit) {
            // This line stays as the last one and the next line's start becomes the end position.
            // With a limit of 100, a line from 90 to 104 is kept and all after it are dropped.
            lines->setCount(index + 1, lines->cpAtIndex(index + 1));
            break;
        }
    }
}

// The bottom of the last laid-out line, as the previous line of new ones.
DisplayLine LastLine(DisplayLines lines, double top)
{
    // An empty table gives a line of zero height at top, so its bottom equals top and the first
    // new line has a place to start from.
    if (lines->count() == 0) {
        DisplayLine before{};
        before.frame[1] = top;
        return before;
    }
    return lines.valueAt(lines->count() - 1);
}

// Paints a 16 by 16 image on a transparent ground. CursorImage sets its hot spots by these
// coordinates, so moving a shape here means moving the hot spot there too.
QPixmap CursorPixmap(LBCursor cursor)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    switch (cursor) {
    case LBCursor::StartOfLine:
        // An arrow pointing right, at the start of a line.
        painter.drawLine(QPointF(2, 8), QPointF(14, 8));
        painter.drawLine(QPointF(14, 8), QPointF(9, 3));
        painter.drawLine(QPointF(14, 8), QPointF(9, 13));
        break;
    case LBCursor::EndOfLine:
        painter.drawLine(QPointF(14, 8), QPointF(2, 8));
        painter.drawLine(QPointF(2, 8), QPointF(7, 3));
        painter.drawLine(QPointF(2, 8), QPointF(7, 13));
        break;
    case LBCursor::TableColumn:
        // A solid arrow pointing down into the column.
        painter.setBrush(Qt::black);
        painter.drawRect(QRectF(6, 1, 4, 7));
        painter.drawPolygon(QPolygonF({QPointF(2, 8), QPointF(14, 8), QPointF(8, 14)}));
        break;
    default:
        // The format brush: a handle and its bristles.
        painter.drawLine(QPointF(12, 2), QPointF(7, 9));
        painter.setBrush(Qt::black);
        painter.drawRect(QRectF(2, 9, 6, 5));
        break;
    }
    return pixmap;
}

} // namespace

// The hot spot of a drawn cursor is the point of its shape: (14, 8) is the tip of the right arrow,
// (2, 8) that of the left arrow, (8, 14) that of the down arrow, and (2, 14) the lower left corner
// of the bristles.
QCursor CursorImage(LBCursor cursor)
{
    switch (cursor) {
    case LBCursor::IBeam:
        return QCursor(Qt::IBeamCursor);
    case LBCursor::PointingHand:
        return QCursor(Qt::PointingHandCursor);
    case LBCursor::ResizeLeftRight:
        return QCursor(Qt::SplitHCursor);
    case LBCursor::StartOfLine:
        return QCursor(CursorPixmap(cursor), 14, 8);
    case LBCursor::EndOfLine:
        return QCursor(CursorPixmap(cursor), 2, 8);
    case LBCursor::Brush:
        return QCursor(CursorPixmap(cursor), 2, 14);
    case LBCursor::TableColumn:
        return QCursor(CursorPixmap(cursor), 8, 14);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

void LBDocument::closeAllPanes()
{
    FreeAllPanes(m_lumaretDoc);
}

// The pane must be an element of document->panes, because its index comes from pointer
// subtraction. Focus is requested only when the view lacks it, and the host hears of a selection
// change only when the current pane really differs. The index is stored before either notice, so
// observers read the new pane.
void LBDocument::focusPane(Pane *pane)
{
    LumaretDoc *document = m_lumaretDoc;
    const uint32_t index = uint32_t(pane - document->panes);
    LumaretHost *host = CurrentLumaretHost();
    if (host && !host->ViewIsFocused(pane->hostView))
        host->FocusView(pane->hostView);
    const bool changed = document->currentPaneIndex != index;
    document->currentPaneIndex = index;
    // Marked as not shown before the selection is invalidated, so the recorded state does not
    // claim a highlight that is about to be redrawn.
    pane->selectState.on = 0;
    InvalidateSel(document, pane);
    if (changed && host)
        host->NoteSelectionChanged(document);
    PostToolNotice(kBoundsToolNotification, pane);
}

void LBDocument::unfocusPane(Pane *pane)
{
    InvalidateSel(m_lumaretDoc, pane);
}

float LBDocument::leftPaneEdge(const Pane *pane) const
{
    return pane->lineLeftEdge;
}

int32_t LBDocument::paneForDisplayMode(int32_t)
{
    BW_ASSERT(false, "You must override this method");
    return -1;
}

void LBDocument::scrollByPage(bool, Pane *)
{
    BW_ASSERT(false, "You must override this method");
}

int32_t LBDocument::draftWidth(Pane *pane)
{
    return DraftWidth(m_lumaretDoc, pane);
}

bool LBDocument::draftFitsToWindow(const Pane *pane) const
{
    return m_lumaretDoc->docProps.ignoreMargins || pane->displayOptions.paneContents == 2;
}

// Margins are divided by 12700 to reach the paper width's unit. A paper width of 612 with margins
// of 1143000 on both sides gives 612 - 180 = 432. A paper width of 0 counts as unset and gives
// 612, with no margins taken off.
double LBDocument::maxDraftWidth() const
{
    const LumaretDoc *document = m_lumaretDoc;
    if (document->paperWidth == 0)
        return 612.0;
    const DocProperties &properties = document->docProps;
    return document->paperWidth - (properties.margins.left + properties.margins.right) / 12700.0;
}

std::pair<int32_t, int32_t> LBDocument::paneRange(const Pane *) const
{
    return {0, m_lumaretDoc->userLength};
}

// Counts the characters a page of this pane covers. A last line that reaches the view's bottom is
// left out unless it is the only one. With lines at 0, 40 and 90 and the last one touching the
// bottom, the extent is 90 - 0 = 90.
int32_t LBDocument::draftCpExtent(Pane *pane, int32_t startCp)
{
    LumaretHost *host = CurrentLumaretHost();
    if (!host)
        return 0;
    const DisplayLines lines = pane->displayLines;
    const uint64_t count = lines->count();
    if (count == 0)
        return 0;
    uint64_t end = count;
    const QRectF viewRect = host->ViewRectForPane(m_lumaretDoc, pane);
    if (count > 1 && Frame(lines.valueAt(count - 1)).bottom() >= viewRect.height())
        end = count - 1;
    int32_t first = lines->cpAtIndex(0);
    // A first line that is partly scrolled off is not counted, so the extent starts at the second.
    // Otherwise startCp replaces the line's start when both resolve to the same visible position.
    if (pane->partialScroll != 0.0f)
        first = lines->cpAtIndex(1);
    else if (first == _VisibleCpCore(m_lumaretDoc, pane, startCp, true, false))
        first = startCp;
    return std::max(lines->cpAtIndex(end) - first, 0);
}

int32_t LBDocument::draftScrollLimit(Pane *pane)
{
    if (pane->fullHeight)
        return 0;
    // A negative result, such as one meaning no position, becomes 0, so callers get a usable
    // limit.
    return std::max(LastPageStartDraft(m_lumaretDoc, pane), 0);
}

// Turns a scroll distance into a number of lines between 1 and kMaxScrollLines. A positive delta
// goes toward the start and must measure lines that are not in the table; a negative one adds up
// the heights of lines already laid out.
int32_t LBDocument::lineCountForDelta(Pane *pane, double delta)
{
    LumaretDoc *document = m_lumaretDoc;
    if (pane->fullHeight)
        return 1;
    const DisplayLines lines = pane->displayLines;
    const auto haveLines = [&] {
        return lines->count() > 0 || (CalculateLines(document, pane, nullptr) && lines->count() > 0);
    };
    int32_t count = 0;
    if (pane->partialScroll != 0.0f) {
        if (!haveLines())
            return 1;
        const float step = _TallLinePartialScroll(document, pane, lines->cpAtIndex(0),
                                                  static_cast<float>(lines.valueAt(0).frame[3]));
        if (step == 0.0f)
            return 1;
        // Inside a tall line the unit is one partial step: a distance of 50 with steps of 20 gives
        // 3. The cap is applied while the value is still a double, so a huge quotient never
        // reaches the integer cast.
        count = static_cast<int32_t>(std::min(std::ceil(std::fabs(delta) / step), double(kMaxScrollLines)));
    } else if (delta >= 0) {
        // Toward the start: the lines above the first, paragraph by paragraph.
        FormatLineState state;
        if (!InitFormatLine(document, pane, &state, kFormatKeepRuns))
            return 1;
        const int32_t top = FirstVisibleCpInPara(document, pane, 0);
        ParaLineHeights heights;
        double sum = 0;
        int32_t cp = pane->displayStart;
        while (sum < delta && cp > top && count < kMaxScrollLines) {
            float total = 0;
            const int32_t first = _GetParaLineHeights(document, pane, cp - 1, cp, &state, &total, &heights);
            if (first == kNoCp || first >= cp)
                break;
            for (uint64_t i = heights->count(); i-- > 0 && sum < delta;) {
                sum += heights.valueAt(i);
                ++count;
            }
            cp = first;
        }
        // Pairs with InitFormatLine, which was asked to keep runs; both ways out of the loop lead
        // here.
        _ReleaseLineRuns(&state);
    } else {
        if (!haveLines())
            return 1;
        double sum = 0;
        for (uint64_t i = 0; i < lines->count() && sum < -delta; ++i) {
            sum += lines.valueAt(i).frame[3];
            ++count;
        }
    }
    // A delta of 0 counts no lines yet still gives 1, and a long paragraph can take the inner loop
    // past the cap.
    return std::clamp(count, 1, kMaxScrollLines);
}

// Does nothing until the pane is ready. The selection is turned off first, while the old layout
// still exists. A pane without a host view invalidates the whole document instead of its own
// lines.
void LBDocument::trashDisplay(Pane *pane)
{
    if (!pane->paneReady)
        return;
    TurnOffSel(m_lumaretDoc, pane);
    if (!pane->hostView) {
        InvalDoc(m_lumaretDoc);
    } else {
        ForgetCachedLines(pane);
        TrashDraft(m_lumaretDoc, pane);
    }
}

void LBDocument::blinkInsertionPoint(Pane *pane)
{
    LumaretDoc *document = m_lumaretDoc;
    // The first blink after loading ends the loading state and reports the selection once, even if
    // the checks below then leave the caret alone.
    if (m_loading) {
        m_loading = false;
        if (LumaretHost *host = CurrentLumaretHost())
            host->NoteSelectionChanged(document);
    }
    const SelectState &selection = pane->selectState;
    if (isLocked() || selection.frameIndex != kTextSelection || selection.firstCp != selection.limitCp)
        return;
    // While a menu is open the caret stays hidden.
    if (g_lumaretConfig.menuTrackingCount <= 0)
        ToggleSel(document, pane);
    else if (selection.on)
        TurnOffSel(document, pane);
}

// Only a caret, a text selection with equal ends, is turned off; the highlight of a longer
// selection stays.
void LBDocument::hideInsertionPoint(Pane *pane)
{
    const SelectState &selection = pane->selectState;
    if (selection.frameIndex == kTextSelection && selection.firstCp == selection.limitCp)
        TurnOffSel(m_lumaretDoc, pane);
}

bool LBDocument::showingMarks(const Pane *pane) const
{
    return pane->displayOptions.showMarks != 0;
}

void LBDocument::toggleShowMarks(Pane *pane)
{
    pane->displayOptions.showMarks = pane->displayOptions.showMarks ? 0 : 1;
    TurnOffSel(m_lumaretDoc, pane);
    PostToolNotice(kMarksToolNotification, pane);
    if (LumaretHost *host = CurrentLumaretHost())
        host->InvalView(pane);
}

bool LBDocument::showingBounds(const Pane *pane) const
{
    const DisplayOptions &options = pane->displayOptions;
    return options.textBounds || options.tableBounds;
}

// Both flags are set together: if either is on, both go off, so text on with tables off becomes
// both off. Only when neither is on do both turn on.
void LBDocument::toggleShowBounds(Pane *pane)
{
    DisplayOptions &options = pane->displayOptions;
    const uint8_t show = options.textBounds || options.tableBounds ? 0 : 1;
    options.textBounds = options.tableBounds = show;
    TurnOffSel(m_lumaretDoc, pane);
    PostToolNotice(kBoundsToolNotification, pane);
    if (LumaretHost *host = CurrentLumaretHost())
        host->InvalView(pane);
}

// A horizontal scroll only discards the draft; position and unit are not used. Vertically, a jump
// is limited to the last page's start before scrolling, while a forward scroll by other units can
// only be checked afterwards. Full-height panes have no limit.
void LBDocument::scrollDraft(Pane *pane, int32_t position, int32_t unit, bool vertical)
{
    if (!vertical) {
        TrashDraft(m_lumaretDoc, pane);
        return;
    }
    // The text's last line rests at the view's bottom: scrolling goes no farther.
    const int32_t last = pane->fullHeight ? kNoCp : LastPageStartDraft(m_lumaretDoc, pane);
    // With kScrollToCp the position is a place in the text, not a signed distance, so its sign
    // says nothing about direction.
    const bool forward = unit == kScrollToCp ? false : position > 0;
    if (last != kNoCp && unit == kScrollToCp)
        position = std::min(position, last);
    else if (last != kNoCp && forward && pane->displayStart >= last && pane->partialScroll == 0.0f)
        return;
    ScrollVertDraft(m_lumaretDoc, pane, position, unit);
    // With a limit of 900, a forward scroll that lands at 950 is brought back to 900.
    if (last != kNoCp && forward && pane->displayStart > last)
        ScrollVertDraft(m_lumaretDoc, pane, last, kScrollToCp);
}

void LBDocument::drawView(Pane *pane, const QRectF &clip, QPainter *painter)
{
    LumaretDoc *document = m_lumaretDoc;
    LumaretHost *host = CurrentLumaretHost();
    if (!host)
        return;
    BW_ASSERT(pane->displayOptions.paneContents <= 3, "Bad display mode");
    // Deferred display: the edit in progress draws once it ends.
    if (document->suppressDisplay != 0)
        return;
    const DisplayLines lines = pane->displayLines;
    int32_t firstCp = 0;
    if (!pane->fullHeight) {
        // An emptied table makes the check further down lay the lines out again from displayStart.
        if (_ShouldSetNewFirstCp(document, pane, 0, document->userLength, true) || document->drasticUpdate)
            lines->setCount(0, document->userLength);
        firstCp = pane->displayStart;
    }
    // Kept in a local because the flag is cleared here but still decides the height notice at the
    // end. The deferred return above comes before the clearing, so a later pass still sees both
    // flags.
    const bool trashed = pane->trashed;
    pane->trashed = 0;
    document->drasticUpdate = 0;

    const bool printing = pane->printing;
    const QRectF viewRect = host->ViewRectForPane(document, pane);
    QRectF area = clip;
    double bottomLimit = kNoBottom;
    // A full-height pane's view takes its height from the text: its lines go
    // to the text's end, not only to the view's present bottom, which an edit
    // made while the pane waited for this pass has left behind.
    const bool toTheEnd = pane->fullHeight && !printing;
    if (!printing) {
        area = clip.intersected(viewRect);
        if (area.width() <= 0 || area.height() <= 0)
            return;
        area.setLeft(std::max(area.left(), static_cast<double>(pane->lineLeftEdge / pane->zoomValue)));
        bottomLimit = toTheEnd ? kNoBottom : viewRect.bottom();
    }
    FormatLineState state;
    if (!InitFormatLine(document, pane, &state, kDrawFormat))
        return;
    // The partial scroll lifts the first line above the view: a value of 10 starts it 10 units
    // higher, and the area clips the hidden part.
    const double top = viewRect.top() - pane->partialScroll;
    bool newLines = false;
    // Lines that start anywhere but firstCp belong to another scroll position, so the table is
    // rebuilt as a whole.
    if (lines->count() == 0 || lines->cpAtIndex(0) != firstCp) {
        lines->setCount(0, document->userLength);
        int32_t cp = firstCp;
        _DrawNewLines(document, pane, &state, &cp, LastLine(lines, top), false, static_cast<float>(bottomLimit));
        newLines = true;
    }
    DrawLaidOutLines(document, pane, painter, 0, viewRect, area, bottomLimit, printing);

    const uint64_t drawn = lines->count();
    int32_t cp = lines->cpAtIndex(drawn);
    // The table may end before the text does. More lines are laid out below the last one when the
    // pane runs to the text's end or a gap remains above the area's bottom.
    const DisplayLine last = LastLine(lines, top);
    if (cp < document->userLength
        && (toTheEnd || last.frame[1] + last.frame[3] < std::min(area.bottom(), bottomLimit))) {
        _DrawNewLines(document, pane, &state, &cp, last, false, static_cast<float>(bottomLimit));
        newLines = newLines || lines->count() > drawn;
        // Starts at the old count, so the lines painted by the first call are not painted again.
        DrawLaidOutLines(document, pane, painter, drawn, viewRect, area, bottomLimit, printing);
    }
    _ReleaseLineRuns(&state);
    if (printing)
        return;
    if (newLines)
        host->NoteNewScrollPosition(document, pane);
    // Reported after the layout, since a full-height pane takes its height from these lines.
    if (pane->fullHeight && (newLines || trashed))
        host->DocumentHeightChanged(document);
}

// Resets and fills the caller's locator, so the caller can use the hit that chose the cursor. On a
// NoCursor return the locator is left untouched.
LBCursor LBDocument::cursorForPoint(const QPointF &point, Pane *pane, PointLocator *locator)
{
    LumaretDoc *document = m_lumaretDoc;
    LumaretHost *host = CurrentLumaretHost();
    if (!host || host->IsCustomizingToolbarOver(pane->hostView))
        return LBCursor::NoCursor;
    *locator = PointLocator{};
    locator->doc = document;
    locator->pane = pane;
    locator->characterHit = 1;
    LocatePointInDoc(point.x(), point.y(), locator, kLocateNearest);

    LBCursor cursor = LBCursor::Arrow;
    switch (locator->zone) {
    case kZoneText: {
        const int32_t cp = locator->cp;
        KnotInfo knot;
        const bool inKnot = cp >= 0 && FetchKnot(document, cp, &knot, kKnotAny) && knot.kinkCount > 0;
        // A copy goes into the rectangle lookup, so the caller's locator keeps the result of the
        // hit test.
        PointLocator character = *locator;
        QRectF rect;
        const bool inCharacter = GetRectContainingCp(&character, false, &rect) && rect.contains(point);
        // Outside a knot the switch gets kKnotAny, which has no case here and so reaches the
        // default for plain text and list prefixes.
        switch (inKnot ? knot.kink.knotType : kKnotAny) {
        case kKnotCheckbox:
            cursor = LBCursor::Arrow;
            break;
        case kKnotLink:
            // The nearest position can be the link's first character though the point lies beside
            // it; there the I-beam stays, while the rest of the link shows the hand.
            cursor = cp <= knot.firstCp && !inCharacter ? LBCursor::IBeam : LBCursor::PointingHand;
            break;
        case kKnotPicture:
        case kKnotTag:
            cursor = inCharacter ? LBCursor::Arrow : LBCursor::IBeam;
            break;
        case kKnotRow:
        case kKnotTable:
            cursor = !isLocked() && locator->columnEdge >= 0 ? LBCursor::ResizeLeftRight : LBCursor::IBeam;
            break;
        case kKnotVariable:
            cursor = knot.kink.value == kVarLink || knot.kink.value == kVarLinkPage ? LBCursor::PointingHand
                                                                                   : LBCursor::IBeam;
            break;
        default:
            cursor = locator->onPrefixCheckbox || locator->onPrefix ? LBCursor::Arrow : LBCursor::IBeam;
            break;
        }
        break;
    }
    case kZoneLeft:
        cursor = LBCursor::StartOfLine;
        break;
    case kZoneRight:
        cursor = LBCursor::EndOfLine;
        break;
    case kZoneBelow:
        cursor = LBCursor::IBeam;
        break;
    default:
        break;
    }
    // A loaded brush replaces every cursor but the arrow, so places that show an arrow keep it.
    if (g_brush.isSet && cursor != LBCursor::Arrow)
        cursor = LBCursor::Brush;
    return cursor;
}
