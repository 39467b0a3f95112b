/*
 * Turns mouse input on the ruler into changes of tabs, indents and table edges. identifyMouse maps
 * a point to a code, and mouseDown keeps it in m_dragIndex, where 0 means that no drag runs, along
 * with the starting value. Each move then goes through mouseDragged to applyDrag, which writes the
 * new value into the document at once, and mouseUp closes the drag. documentWillChange in
 * mouseDown has to be matched by documentDidChange, either there when the drag is given up or in
 * mouseUp. The cursor and the tab menu use the same hit test.
 */
#include "LBRulerView.h"

#include "LBDocument.h"
#include "LBDraftView.h"
#include "LBPaneEditor.h"
#include "LBRulerViewDelegate.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "bwMeasure.h"
#include "host/LumaretHost.h"
#include "panes/display.h"
#include "panes/selectionShow.h"
#include "tables/table.h"
#include "tables/tableColumns.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// The least width a drag leaves between the indents, and beside a table.
constexpr int32_t kLeastWidth = 914400;
// Stands for a dragged tab that isn't in the document at the moment: one not yet created, or one
// pulled off the ruler. It must fit the 32-bit index that moveTab takes.
constexpr uint64_t kNoTab = 0xffffffff;
constexpr uint64_t kParagraphType = 1;
constexpr uint64_t kTableType = 4;

// Whether the point lies in the rectangle, its right and bottom edges excluded.
bool InRect(const QRectF &r, QPointF p)
{
    // An empty rectangle contains no point, so absent marks can be tested without a check of their
    // own.
    return !r.isEmpty() && p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

// Turns a distance in the view into EMU, at least 0 and at most INT32_MAX, rounded to the nearest
// multiple of m_forcedInterval. At zoom 1 a distance of 50 is 635000, and with a step of 114300 it
// becomes 685800. The zoom must not be zero.
int32_t LBRulerView::scaleToDocument(double distance) const
{
    const float points = float(distance);
    int64_t v = int64_t(points / float(m_zoomValue) * 12700.0f);
    v = std::max<int64_t>(v, 0);
    if (m_forcedInterval != 0) {
        const int64_t f = m_forcedInterval;
        v = (v + f / 2) - ((v + f / 2) % f);
    }
    return int32_t(std::min<int64_t>(v, INT32_MAX));
}

// Returns the code of what lies under the point and leaves the rectangles in rects for the caller.
// The tests run in a fixed order and the first hit wins: table marks, then tabs, then indents.
// Needs m_delegate, so callers check it first.
int32_t LBRulerView::identifyMouse(QPointF point, Rectangles *rects)
{
    int32_t fullWidth = 0;
    int32_t paragraphWidth = 0;
    getRectangles(rects, &fullWidth, &paragraphWidth);
    const Rectangles &r = *rects;
    double x = point.x();
    const double y = point.y();
    // Here the whole height down to the end of the paragraph area counts as the scale, whatever
    // the x.
    if (!m_blueRuler && y < r[kParagraphArea].bottom())
        return kParagraphArea;
    int32_t code = kNewTab;
    const QRectF &margin = r[kMarginBand];
    // A point up to 6 units outside the margin band is pulled onto its edge, so marks at the very
    // end can still be grabbed. With the band starting at 20, x = 15 becomes 20, while x = 13
    // makes kNothing the fallback answer.
    if (x < margin.x()) {
        if (margin.x() - x > 6)
            code = kNothing;
        else
            x = margin.x();
    } else if (x > margin.right() - 1) {
        // The last x inside is right() - 1, because InRect excludes the right edge.
        if (x - (margin.right() - 1) > 6)
            code = kNothing;
        else
            x = margin.right() - 1;
    }
    const QPointF p(x, y);
    if (y >= margin.top() && y < margin.bottom()) {
        // A left edge that may not move is reported as plain margin band, so no kTableLeft drag
        // can start on it.
        if (InRect(r[kTableLeft], p))
            return m_delegate->canMoveTableLeftIndent(this, m_tableAlignment) ? kTableLeft : kMarginBand;
        if (InRect(r[kTableRight], p))
            return kTableRight;
        for (int slot = kFirstColumn; slot < kRectCount && !r[size_t(slot)].isEmpty(); ++slot) {
            if (InRect(r[size_t(slot)], p))
                return slot;
        }
        // The blue ruler goes on searching, for tabs and indents may still lie under the point.
        if (!m_blueRuler)
            return kMarginBand;
    }
    const QVariantMap paragraph = paragraphProperties();
    if (!m_blueRuler || m_blueScaleType == kParagraphScale) {
        const QRectF band = m_blueRuler ? blueTabBand(r[kTabBand]) : r[kTabBand];
        const QVariantList tabs = paragraph.value(QStringLiteral("tabs")).toList();
        // Inherited or otherwise foreign entries after the first "realtab" ones can't be grabbed.
        // The minimum protects the loop if the count exceeds the list.
        const int count = std::min<int>(int(tabs.size()), valueOf(paragraph, "realtab"));
        for (int i = 0; i < count; ++i) {
            const QVariantMap tab = tabs[i].toMap();
            QRectF hit = tabRect(tab, band);
            // The full band height counts as a hit here, not just the mark. Alignment 4, the
            // menu's Bar, gets 3 more units on each side.
            if (!m_blueRuler) {
                hit.setTop(band.top());
                hit.setHeight(band.height());
                if (valueOf(tab, "t_align") == 4)
                    hit.adjust(-3, 0, 3, 0);
            }
            if (InRect(hit, p))
                return kFirstTab + i;
        }
    }
    if (InRect(r[kTabBand], p)) {
        // With no first-line indent the left and first-line marks stand at the same x, so each
        // keeps about its own height and y decides between them. Otherwise the whole band height
        // can be used for either.
        const bool level = valueOf(paragraph, "indent1") == 0 || !paragraph.contains(QStringLiteral("indent_l"));
        for (int slot = kLeftIndent; slot <= 11; ++slot) {
            if (r[size_t(slot)].isEmpty())
                continue;
            QRectF hit = r[size_t(slot)].adjusted(-3, 0, 3, 0);
            if (level)
                hit.adjust(0, -1, 0, 1);
            else
                hit = QRectF(hit.x(), r[kTabBand].y(), hit.width(), r[kTabBand].height());
            if (InRect(hit, p))
                return slot;
        }
    }
    if (m_blueRuler) {
        if (InRect(r[kScaleTypeButton], p))
            return kScaleTypeButton;
        // Tested last on the blue ruler, so that any mark lying in the upper half goes before the
        // scale.
        if (y < std::floor(0.5f * float(r[kParagraphArea].height())))
            return kParagraphArea;
    }
    return code;
}

// The snapping step of a drag in EMU, with 0 for none: 114300 is an eighth of an inch, 36000 a
// millimetre and 12700 a point. Control turns snapping off, and columns of an auto-fit table use
// points whatever the unit.
int32_t LBRulerView::forcedIntervalFor(int32_t code, Qt::KeyboardModifiers modifiers)
{
    if (code == kParagraphArea || (modifiers & Qt::ControlModifier))
        return 0;
    if (code >= kFirstColumn && code < kNewTab && m_autoFitTable)
        return 12700;
    switch (m_delegate->unitsForRuler(this)) {
    case kUnitInches:
    case kUnitInchFractions:
        return 114300;
    case kUnitCentimetres:
        return 36000;
    default:
        return 12700;
    }
}

// Finds the x within a mark that stands for its value: the centre, left or right edge, depending
// on the mark and the tab's alignment. mouseDown subtracts it from the click to get m_dragOffset,
// so a mark grabbed off its anchor doesn't jump on the first move.
double LBRulerView::anchorOf(int32_t code, const Rectangles &rects, const QVariantMap &tab) const
{
    if (code >= kFirstTab) {
        const QRectF band = m_blueRuler ? blueTabBand(rects[kTabBand]) : rects[kTabBand];
        const QRectF mark = tabRect(tab, band);
        if (m_blueRuler)
            return mark.center().x();
        switch (valueOf(tab, "t_align")) {
        case 1:
        case 3:
            return mark.center().x();
        case 2:
            return mark.right();
        default:
            return mark.left();
        }
    }
    if (code == kRightIndent)
        return rects[kRightIndent].right();
    const int32_t slot = code == kLeftIndentWithFirst ? kLeftIndent : code;
    return slot < kRectCount ? rects[size_t(slot)].left() : 0.0;
}

void LBRulerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event, 1);
    else
        BWView::mousePressEvent(event);
}

// Qt sends the second press of a double click here instead of to mousePressEvent.
void LBRulerView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event, 2);
    else
        BWView::mouseDoubleClickEvent(event);
}

// Starts a drag or carries out a click. The refusals come first and change nothing in the
// document; after them the switch records the starting value and the property to write. A case
// that can't go on sets m_dragIndex to 0, and the cleanup after the switch ends it.
void LBRulerView::mouseDown(QMouseEvent *event, int clickCount)
{
    const QPointF point = event->position();
    Pane *shown = pane();
    LumaretDoc *doc = m_document ? m_document->lumaretDoc() : nullptr;
    m_dragIndex = 0;
    if (!m_delegate)
        return;
    Rectangles rects;
    m_dragIndex = uint64_t(identifyMouse(point, &rects));
    const auto refuse = [this] { m_dragIndex = 0; };
    const int32_t code = int32_t(m_dragIndex);
    // The scale line is only a guide, so it needs neither a pane nor a document. All other codes
    // need both, which lets the code below use them unchecked.
    if (code == kParagraphArea) {
        if (!m_delegate->rulerMayDragScaleLine(this))
            return refuse();
    } else if (!shown || !doc) {
        return refuse();
    }
    // The scale line and the type button leave the text alone, so they keep working in a locked
    // document.
    if (code != kParagraphArea && code != kScaleTypeButton
        && (m_delegate->rulerShouldBlockActions(this) || m_document->isLocked()))
        return refuse();
    if (code == kNothing)
        return refuse();
    if (m_contentView && !m_contentView->hasFocus())
        m_contentView->setFocus(Qt::MouseFocusReason);
    // A second click never starts a drag; on a tab it is passed to the delegate.
    if (clickCount >= 2) {
        if (code >= kFirstTab)
            m_delegate->doubleClickOnRulerTab(this);
        return refuse();
    }
    if ((code == kLeftIndent || code == kFirstIndent) && m_inForcedList)
        return refuse();
    // Must be set before the switch, because scaleToDocument already snaps the starting positions
    // with it.
    m_forcedInterval = forcedIntervalFor(code, event->modifiers());
    m_originalClick = point.x();
    m_lastDragPoint = point;
    if (code != kParagraphArea && doc)
        TurnOffSel(doc, shown);
    // From here on every way out has to release the blinking and report documentDidChange.
    m_delegate->blockBlinking(this, true);
    if (m_document)
        m_document->documentWillChange();
    m_propertyKey.clear();
    // Neither of the two property types, until a case below sets one.
    m_propertyType = 0xff;
    QVariantMap anchorTab;
    switch (code) {
    case kParagraphArea:
        m_scaleRulePosition = std::floor(float(point.x()));
        invalidateDragRule();
        m_originalPosition = scaleToDocument(point.x() - rects[kParagraphArea].x());
        break;
    case kNewTab: {
        if (m_blueRuler && m_blueScaleType != kParagraphScale) {
            m_dragIndex = 0;
            break;
        }
        // For a new tab the code only says that some tab is being dragged; which one is kept in
        // m_dragTabIndex.
        m_dragIndex = kFirstTab;
        m_dragTabIndex = kNoTab;
        m_originalPosition = scaleToDocument(point.x() - rects[kTabBand].x());
        m_dragTabDict = QVariantMap{{"pos", m_originalPosition}, {"t_align", 0}, {"leader", 0}};
        // The index goes in as kNoTab, and what moveTab leaves in it identifies the tab for the
        // following moves.
        uint32_t index = uint32_t(kNoTab);
        editor()->moveTab(&index, m_originalPosition, m_dragTabDict);
        m_dragTabIndex = index;
        // Stays set for the rest of the drag, until mouseUp clears it.
        m_document->setSuppressUndo(true);
        m_delegate->notifyOfChangedPosition(this, kTabChangeNotification);
        m_propertyType = kParagraphType;
        break;
    }
    case kLeftIndent:
    case kFirstIndent: {
        // The delegate may hold cached properties. They are dropped before and after the indents
        // are propagated, so that the starting position is read from the current state.
        m_delegate->releaseProperties();
        editor()->propagateL1ParaIndents();
        m_delegate->releaseProperties();
        const QString key = QString::fromLatin1(code == kLeftIndent ? "indent_l" : "indent1");
        m_originalPosition = paragraphProperties().value(key).toInt();
        m_propertyKey = key;
        m_propertyType = kParagraphType;
        // With Alt the first line moves along with the left indent. Only m_dragIndex changes; code
        // stays kLeftIndent for the anchor below.
        if (code == kLeftIndent && (event->modifiers() & Qt::AltModifier))
            m_dragIndex = kLeftIndentWithFirst;
        break;
    }
    case kRightIndent:
        m_originalPosition = valueOf(paragraphProperties(), "indent_r");
        m_propertyKey = QStringLiteral("indent_r");
        m_propertyType = kParagraphType;
        break;
    case kTableLeft:
        m_originalPosition = valueOf(m_delegate->tablePropertiesForRuler(this), "t_left");
        m_propertyKey = QStringLiteral("t_left");
        m_propertyType = kTableType;
        // Makes drawMarks leave out the indents and tabs during the drag.
        m_draggingTable = true;
        update();
        break;
    case kTableRight: {
        const QVariantMap table = m_delegate->tablePropertiesForRuler(this);
        // The right edge can be dragged only if the table's "autosize" is on.
        if (!table.value(QStringLiteral("autosize")).toBool()) {
            m_dragIndex = 0;
            break;
        }
        m_originalPosition = valueOf(table, "t_right");
        m_propertyKey = QStringLiteral("t_right");
        m_propertyType = kTableType;
        m_draggingTable = true;
        update();
        break;
    }
    case kScaleTypeButton: {
        // The button acts on the press itself and needs no drag. A negative answer means there is
        // no other type to switch to.
        const int64_t next = nextScaleType();
        if (next >= 0) {
            m_blueScaleType = uint64_t(next);
            update();
        } else {
            platform::SystemBeep();
        }
        m_dragIndex = 0;
        break;
    }
    default:
        if (code >= kFirstTab) {
            const QVariantList tabs = paragraphProperties().value(QStringLiteral("tabs")).toList();
            // The tab's map is copied, because applyDrag and mouseUp need its alignment and leader
            // even while the tab is off the ruler.
            m_dragTabIndex = uint64_t(code - kFirstTab);
            m_dragTabDict = tabs.value(code - kFirstTab).toMap();
            m_originalPosition = valueOf(m_dragTabDict, "pos");
            m_propertyType = kParagraphType;
            anchorTab = m_dragTabDict;
        } else if (code >= kFirstColumn && code < kNewTab) {
            prepareToDragTable(rects, shown, event->modifiers());
        } else {
            m_dragIndex = 0;
        }
        break;
    }
    // Takes back what was announced before the switch, since mouseUp does nothing when m_dragIndex
    // is 0.
    if (m_dragIndex == 0) {
        if (m_document)
            m_document->documentDidChange();
        m_delegate->blockBlinking(this, false);
        return;
    }
    // A new tab is created right under the pointer and has no offset. The scale line follows the
    // pointer directly and doesn't use it.
    if (code != kParagraphArea)
        m_dragOffset = code == kNewTab ? 0.0 : point.x() - anchorOf(code, rects, anchorTab);
    g_rulerIsDragging = true;
    m_currentPosition = m_originalPosition;
    m_lastDragPoint = point;
    update();
    if (m_delegateReportsPosition)
        m_delegate->reportPosition(this, m_originalPosition, reportPercentage());
}

void LBRulerView::prepareToDragTable(const Rectangles &, Pane *pane, Qt::KeyboardModifiers)
{
    LumaretDoc *doc = m_document->lumaretDoc();
    KnotInfo row;
    TableProperties properties{};
    FetchTable(doc, pane->selectState.firstCp, nullptr, &row, &properties);
    const int32_t column = int32_t(m_dragIndex) - kFirstColumn;
    m_dragTabIndex = uint64_t(column);
    // The width serves as the starting position too, so the readout of a column drag shows a
    // width. The clamp keeps the index inside the array.
    m_originalWidth = m_originalPosition = properties.columnWidths[std::clamp(column, 0, kMaxTableColumns - 1)];
    // The last column of an auto-fit table can't be dragged. The zero tells mouseDown to give up.
    if (properties.autoFit && column == RowColumnCount(row) - 1) {
        m_dragIndex = 0;
        m_dragTabIndex = kNoTab;
        return;
    }
    if (LumaretHost *host = CurrentLumaretHost()) {
        // One new undo id is taken per drag and handed to each ResizeColumn call, so all its steps
        // carry the same id.
        m_undoID = host->CurrentUndoID(doc->bridgeContext) + 1;
        host->SetCurrentUndoID(doc->bridgeContext, m_undoID);
    }
    m_draggingTable = true;
    m_propertyType = kTableType;
    m_propertyKey.clear();
    update();
}

void LBRulerView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        mouseDragged(event->position());
    else
        mouseMoved(event->position());
}

void LBRulerView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseUp();
    else
        BWView::mouseReleaseEvent(event);
}

// m_propertyType, set in mouseDown, decides between the table and the paragraph.
void LBRulerView::applyValue(const QString &key, int32_t value)
{
    if (m_propertyType == kTableType)
        m_document->applyTableFormat(pane(), key, value);
    else
        m_document->applyParagraphFormat(pane(), key, value);
}

// Works out the value for the pointer, writes it to the document and returns it for the readout;
// notice receives the notification to send. Off the ruler, indents and table edges go back to
// their starting value. Tabs off the ruler don't get here, as mouseDragged removes them.
int32_t LBRulerView::applyDrag(QPointF point, bool onRuler, const Rectangles &rects, int32_t fullWidth,
                               QString *notice)
{
    const int32_t code = int32_t(m_dragIndex);
    const double a = point.x() - m_dragOffset;
    const QRectF &band = rects[kTabBand];
    const int64_t w = fullWidth;
    if (code >= kFirstTab) {
        // moveTab is given the map while it still holds the old position, and the new one is
        // stored only afterwards. The index is read back on every move, and may come in as kNoTab
        // when the tab returns to the ruler.
        const int32_t p = scaleToDocument(a - band.x());
        uint32_t index = uint32_t(m_dragTabIndex);
        editor()->moveTab(&index, p, m_dragTabDict);
        m_dragTabIndex = index;
        m_document->setSuppressUndo(true);
        m_dragTabDict.insert(QStringLiteral("pos"), p);
        *notice = kTabChangeNotification;
        return p;
    }
    if (code >= kFirstColumn && code < kNewTab) {
        double d = onRuler ? (point.x() - m_originalClick) / m_zoomValue : 0.0;
        const int64_t f = m_forcedInterval;
        if (f != 0 && !m_autoFitTable && onRuler) {
            // Snaps the resulting width, not the distance. A width of 1000000 dragged by 10 points
            // with a step of 114300 gives 1143000, so d becomes about 11.26 points. The double
            // remainder keeps the rounding downwards when v is negative.
            const int64_t v = m_originalWidth + int64_t(d * 12700) + f / 2;
            const int64_t snapped = v - ((v % f) + f) % f;
            d = double(snapped - m_originalWidth) / 12700.0;
        }
        int32_t share = m_originalWidth;
        ResizeColumn(m_document->lumaretDoc(), pane(), pane()->selectState.firstCp, code - kFirstColumn, fullWidth,
                     m_originalWidth, m_undoID, d, f != 0, &share);
        *notice = kTableChangeNotification;
        return share;
    }
    const QVariantMap paragraph = m_propertyType == kTableType ? m_delegate->tablePropertiesForRuler(this)
                                                               : paragraphProperties();
    const int64_t left = valueOf(paragraph, "indent_l");
    const int64_t first = valueOf(paragraph, "indent1");
    const int64_t right = valueOf(paragraph, "indent_r");
    // Forces a value into 0 to limit. Zero wins if the limit is negative, as in a column too
    // narrow for the least width.
    const auto limited = [](int64_t value, int64_t limit) { return int32_t(std::max<int64_t>(std::min(value, limit), 0)); };
    *notice = kIndentsNotification;
    switch (code) {
    case kLeftIndent: {
        // "indent1" counts from the left indent, so it is rewritten to keep the first line where
        // it stands. With left 914400 and first 457200, moving left to 457200 makes "indent1"
        // 914400.
        const int64_t firstAt = left + first;
        const int64_t l = onRuler ? scaleToDocument(a - band.x()) : m_originalPosition;
        // Room is kept for whichever of the two starts further right, plus kLeastWidth.
        const int32_t value = onRuler ? limited(l, w - right - std::max<int64_t>(firstAt - l, 0) - kLeastWidth) : int32_t(l);
        applyValue(QStringLiteral("indent1"), int32_t(firstAt - value));
        applyValue(QStringLiteral("indent_l"), value);
        return value;
    }
    case kLeftIndentWithFirst: {
        const int64_t l = onRuler ? scaleToDocument(a - band.x()) : m_originalPosition;
        const int32_t value = onRuler ? limited(l, w - right - std::max<int64_t>(first, 0) - kLeastWidth) : int32_t(l);
        // "indent1" is left alone, and being relative it carries the first line along.
        applyValue(QStringLiteral("indent_l"), value);
        return value;
    }
    case kFirstIndent: {
        int32_t value = m_originalPosition;
        if (onRuler) {
            const int64_t p = scaleToDocument(a - band.x());
            // A point left of the left indent gives a negative value, a hanging first line: with
            // left at 914400, a point at 457200 gives -457200. To the right, the value is capped
            // so that kLeastWidth remains.
            value = p - left <= 0 ? int32_t(p - left) : limited(std::min<int64_t>(p, w - right - kLeastWidth) - left, INT32_MAX);
        }
        applyValue(QStringLiteral("indent1"), value);
        return value;
    }
    case kRightIndent: {
        // Measured from the right end of the band, so moving left increases the value.
        const int32_t value = onRuler ? limited(scaleToDocument(band.right() - a), w - left - std::max<int64_t>(first, 0) - kLeastWidth)
                                      : m_originalPosition;
        applyValue(QStringLiteral("indent_r"), value);
        return value;
    }
    case kTableLeft: {
        const int32_t value = onRuler ? limited(scaleToDocument(a - band.x()), w - valueOf(paragraph, "t_right") - kLeastWidth)
                                      : m_originalPosition;
        applyValue(QStringLiteral("t_left"), value);
        *notice = kTableChangeNotification;
        return value;
    }
    case kTableRight: {
        const int32_t value = onRuler ? limited(scaleToDocument(rects[kDocumentArea].right() - a),
                                                w - valueOf(paragraph, "t_left") - kLeastWidth)
                                      : m_originalPosition;
        applyValue(QStringLiteral("t_right"), value);
        *notice = kTableChangeNotification;
        return value;
    }
    default:
        // An empty notice keeps mouseDragged from sending a notification.
        notice->clear();
        return m_originalPosition;
    }
}

void LBRulerView::mouseDragged(QPointF point)
{
    if (m_dragIndex == 0 || !m_delegate)
        return;
    Rectangles rects;
    int32_t fullWidth = 0;
    int32_t paragraphWidth = 0;
    // Fetched again on every move, since the previous one may have shifted the marks.
    getRectangles(&rects, &fullWidth, &paragraphWidth);
    m_lastDragPoint = point;
    const int32_t code = int32_t(m_dragIndex);
    int32_t position = m_originalPosition;
    QString notice;
    const bool onRuler = point.y() >= 0 && point.y() < height();
    if (code == kParagraphArea) {
        // Called once for the old place and once for the new, so the old line is erased as well.
        // The clamp in between keeps the line inside the view: at width 500, x = 620 becomes 499.
        invalidateDragRule();
        m_scaleRulePosition = std::floor(float(std::clamp(point.x(), 0.0, double(width()) - 1)));
        invalidateDragRule();
        position = scaleToDocument(m_scaleRulePosition - rects[kParagraphArea].x());
    } else if (!m_document || !pane()) {
        return;
    } else if (!onRuler && code >= kFirstTab) {
        // A tab dragged off the ruler is gone until it comes back.
        if (m_dragTabIndex != kNoTab) {
            // "pos" holds the last place applyDrag put the tab. The kNoTab test keeps further
            // moves off the ruler from deleting again.
            editor()->deleteTab(valueOf(m_dragTabDict, "pos"));
            m_document->setSuppressUndo(true);
            m_dragTabIndex = kNoTab;
        }
        m_currentPosition = kNoReadout;
        purgeAndRedraw(nullptr);
        return;
    } else {
        position = applyDrag(point, onRuler, rects, fullWidth, &notice);
    }
    if (m_delegateReportsPosition) {
        // Once the value differs from the start, the delegate gets both; the scale line reports
        // just its position.
        if (position == m_originalPosition || code == kParagraphArea)
            m_delegate->reportPosition(this, position, reportPercentage());
        else
            m_delegate->reportPosition(this, position, m_originalPosition, reportPercentage());
    }
    m_currentPosition = position;
    purgeAndRedraw(nullptr);
    if (!notice.isEmpty() && m_delegate)
        m_delegate->notifyOfChangedPosition(this, notice);
}

void LBRulerView::mouseUp()
{
    g_rulerIsDragging = false;
    if (m_dragIndex == 0)
        return;
    const int32_t code = int32_t(m_dragIndex);
    if (m_delegate) {
        m_delegate->blockBlinking(this, false);
        if (m_delegateReportsPosition)
            m_delegate->reportPosition(this, kNoMeasure, false);
    }
    if (code == kParagraphArea) {
        // The first call repaints the strip while its place is still known; the second passes the
        // negative position to the delegate, which hides the line there.
        invalidateDragRule();
        m_scaleRulePosition = -1.0;
        invalidateDragRule();
    }
    // A tab dragged off the ruler stays removed; one on it is written once
    // more at its final place, in its place among the others.
    LBPaneEditor *tabs = editor();
    if (code >= kFirstTab && m_dragTabIndex != kNoTab && tabs) {
        const int32_t position = valueOf(m_dragTabDict, "pos");
        tabs->deleteTab(position);
        m_document->setSuppressUndo(true);
        tabs->addTab(position, uint32_t(valueOf(m_dragTabDict, "t_align")), uint32_t(valueOf(m_dragTabDict, "leader")));
        if (m_delegate) {
            m_delegate->releaseProperties();
            m_delegate->notifyOfChangedPosition(this, kTabChangeNotification);
        }
    }
    m_dragTabDict.clear();
    m_dragTabIndex = kNoTab;
    m_draggingTable = false;
    m_currentPosition = kNoReadout;
    // From now on mouseDragged ignores moves until the next press.
    m_dragIndex = 0;
    update();
    if (m_document) {
        // Undo suppression is lifted before the documentDidChange that answers the
        // documentWillChange of mouseDown.
        m_document->setSuppressUndo(false);
        m_document->documentDidChange();
    }
}

// Repaints a strip 4 wide around the line and tells the delegate its position. It uses the current
// m_scaleRulePosition, so call it both before and after changing that.
void LBRulerView::invalidateDragRule()
{
    if (m_scaleRulePosition >= 0)
        update(QRectF(m_scaleRulePosition - 2, 0, 4, height()).toAlignedRect());
    if (m_delegate)
        m_delegate->invalidateScaleLine(this, m_scaleRulePosition);
}

void LBRulerView::mouseMoved(QPointF point)
{
    if (!isActiveWindow())
        return;
    LumaretHost *host = CurrentLumaretHost();
    if (!pane() || !m_delegate || (host && host->IsCustomizingToolbarOver(this))) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    Rectangles rects;
    const int32_t code = identifyMouse(point, &rects);
    // Decided before the lock is looked at, because the scale line works in a locked document too.
    if (code == kParagraphArea) {
        setCursor(Qt::CrossCursor);
        return;
    }
    if (m_document->isLocked() || m_delegate->rulerShouldBlockActions(this)
        || !(editor()->selectionMask() & kMaskEditable)) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    // prepareToDragTable refuses this column, so it must not show the hand.
    const bool lastAutofitColumn = m_autoFitTable && code == kFirstColumn + int32_t(m_tableColumnCount) - 1;
    bool hand = false;
    if (code == kRightIndent || code == kTableLeft || code == kTableRight || code >= kFirstTab)
        hand = true;
    else if (code >= kFirstColumn && code < kNewTab)
        hand = !lastAutofitColumn;
    else if (code == kLeftIndent || code == kFirstIndent)
        hand = !m_inForcedList;
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Builds the alignment menu for one of the paragraph's own tabs and returns null for any other
// place. Each item carries the tab's index as its data.
std::unique_ptr<QMenu> LBRulerView::menuForEvent(QPointF point)
{
    if (!m_delegate || m_delegate->rulerShouldBlockActions(this))
        return nullptr;
    Rectangles rects;
    const int32_t code = identifyMouse(point, &rects);
    if (code < kFirstTab)
        return nullptr;
    const int index = code - kFirstTab;
    const QVariantMap tab = paragraphProperties().value(QStringLiteral("tabs")).toList().value(index).toMap();
    auto menu = std::make_unique<QMenu>();
    // The order is the code: setTabType takes the alignment from an item's place in the menu, so
    // the titles must stay in the order of the "t_align" values.
    const char *titles[] = {"Left", "Center", "Right", "Decimal", "Bar"};
    for (int alignment = 0; alignment < 5; ++alignment) {
        QAction *item = menu->addAction(QString::fromLatin1(titles[alignment]));
        item->setCheckable(true);
        item->setChecked(alignment == valueOf(tab, "t_align"));
        item->setData(index);
        connect(item, &QAction::triggered, this, [this, item] { setTabType(item); });
    }
    return menu;
}

void LBRulerView::setTabType(QAction *item)
{
    auto *menu = qobject_cast<QMenu *>(item->parent());
    LBPaneEditor *tabs = editor();
    if (!menu || !tabs || !m_delegate)
        return;
    // Relies on the menu holding nothing but the alignment items; a separator or an extra entry
    // would shift the codes.
    const int alignment = int(menu->actions().indexOf(item));
    const QVariantMap tab = paragraphProperties().value(QStringLiteral("tabs")).toList().value(item->data().toInt()).toMap();
    // The map is empty if the index no longer names a tab.
    if (tab.isEmpty() || alignment == valueOf(tab, "t_align"))
        return;
    tabs->addTab(valueOf(tab, "pos"), uint32_t(alignment), uint32_t(valueOf(tab, "leader")));
    // Dropped before the notification goes out, so that observers don't read the old alignment
    // from the delegate's cache.
    m_delegate->releaseProperties();
    platform::NotificationCenter::defaultCenter().postNotification(kTabChangeNotification, m_document);
}

void LBRulerView::contextMenuEvent(QContextMenuEvent *event)
{
    // exec returns only after the menu has closed, so the menu and its items live as long as they
    // are shown.
    if (const std::unique_ptr<QMenu> menu = menuForEvent(event->pos()))
        menu->exec(event->globalPos());
}
