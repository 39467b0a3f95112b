/*
 * Attaches a ruler to a text view and its document, and lays out the rectangles of its bands,
 * indents and table marks. Notifications, filtered through the delegate, either repaint it or
 * first make the delegate release its properties. getRectangles() rebuilds the shared layout state
 * (zoom, look, available scale types, autofit) from the delegate and the selection, and tabRect(),
 * nextScaleType() and reportPercentage() read that state, so a layout has to come before them.
 * Within a layout, the table step runs before the indents because it can narrow the paragraph area
 * they are measured in.
 */
#include "LBRulerView.h"

#include "BWImage.h"
#include "BWNotifyingScrollView.h"
#include "LBDocument.h"
#include "LBDraftView.h"
#include "LBRulerViewDelegate.h"
#include "NotificationCenter.h"
#include "bwLog.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "lists/list.h"
#include "panes/display.h"
#include "layout/cellRects.h"
#include "tables/table.h"

#include <QHelpEvent>
#include <QToolTip>

#include <cmath>

bool g_rulerIsDragging = false;

namespace {

const QString kRulerOwnerNotification = QStringLiteral("lmb.rulerOwner");
const QString kUnitChangeNotification = QStringLiteral("lmb.unitChange");
const QString kZoomChangeNotification = QStringLiteral("lmb.zoomChange");
const QString kMarginsChangeNotification = QStringLiteral("lmb.marginsChange");
const QString kSelectionPriorityChangeNotification = QStringLiteral("lmb.selectionPriorityChange");

// The blue look's scale types in the order a click cycles through them.
struct ScaleType
{
    // A bit number in m_blueTypesAvailable, not a mask: kTableScale is 4 and is tested as 1 << 4,
    // which is 16.
    uint64_t type;
    const char *tooltip;
    const char *image;
};
constexpr ScaleType kScaleTypes[] = {
    {LBRulerView::kParagraphScale, "Show paragraph format", "RulerParagraph"},
    {LBRulerView::kTableScale, "Show table format", "RulerTable"},
};

constexpr float kEmuPerPointF = 12700.0f;

// A document length in ruler points at the zoom.
double Scaled(int64_t emu, double zoom)
{
    // 914400 EMU are 72 points, or 108 at zoom 1.5. A float holds whole numbers exactly only up to
    // 16777216, so lengths beyond about 1321 points may be rounded slightly.
    return double(float(emu) / kEmuPerPointF) * zoom;
}

} // namespace

int32_t LBRulerView::valueOf(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toInt();
}

LBRulerView::LBRulerView(QWidget *parent) : BWView(parent)
{
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click on the ruler leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // Registered at once, since this notification is one of the ways a view gets attached; the
    // observers for views and documents wait until setContentView() or setDocument() first needs
    // them.
    center.addObserver(this, kRulerOwnerNotification, nullptr,
                       [this](const platform::Notification &n) { setOwner(n); });
    center.addObserver(this, kUnitChangeNotification, nullptr,
                       [this](const platform::Notification &n) { redraw(&n); });
}

LBRulerView::~LBRulerView()
{
    // The observers' lambdas capture this, so they must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The flag is global and would stay set if a ruler were destroyed in the middle of a drag. A
    // drag index of 0 means that nothing is dragged.
    if (m_dragIndex != 0)
        g_rulerIsDragging = false;
}

void LBRulerView::setOwner(const platform::Notification &notification)
{
    if (!accepts(&notification))
        return;
    auto *object = static_cast<QObject *>(notification.object);
    // An object that is not an LBDraftView casts to null, which detaches the current view and its
    // document.
    setContentView(qobject_cast<LBDraftView *>(object));
}

void LBRulerView::setContentView(LBDraftView *view)
{
    m_contentView = view;
    observeContent();
    setDocument(view ? view->document() : nullptr);
    // Null marks a direct call, which accepts() lets through without asking the delegate.
    purgeAndRedraw(nullptr);
}

void LBRulerView::observeContent()
{
    // The callbacks belong to the ruler rather than to one view, so one registration serves every
    // view attached later; a second one would run each handler twice.
    if (m_registeredForViewNotifications)
        return;
    m_registeredForViewNotifications = true;
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    for (const QString &name : {kZoomChangeNotification, QString::fromLatin1(kHorizontalScrollNotification)})
        center.addObserver(this, name, nullptr, [this](const platform::Notification &n) { redraw(&n); });
    center.addObserver(this, kUpdateRulerNotification, nullptr,
                       [this](const platform::Notification &n) { purgeAndRedraw(&n); });
}

void LBRulerView::setDocument(LBDocument *document)
{
    m_document = document;
    // A null document registers nothing, but observers from an earlier document stay in place.
    if (document)
        observeDocument();
}

void LBRulerView::observeDocument()
{
    if (m_registeredForDocNotifications)
        return;
    m_registeredForDocNotifications = true;
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, kDocClosingNotification, nullptr,
                       [this](const platform::Notification &n) { shutDown(n); });
    center.addObserver(this, kSelectionChangeNotification, nullptr,
                       [this](const platform::Notification &n) { redraw(&n); });
    // These go through purgeAndRedraw(), so the delegate releases its properties before the next
    // layout asks for them. A selection change, above, only repaints.
    for (const QString &name : {kIndentsNotification, kMarginsChangeNotification, kSelectionPriorityChangeNotification,
                                kTabChangeNotification, kTableChangeNotification}) {
        center.addObserver(this, name, nullptr, [this](const platform::Notification &n) { purgeAndRedraw(&n); });
    }
}

void LBRulerView::setDelegate(LBRulerViewDelegate *delegate)
{
    m_delegate = delegate;
    // The answer is kept from this moment; a delegate that changes it later has to be set again.
    m_delegateReportsPosition = delegate && delegate->reportsPosition();
}

bool LBRulerView::accepts(const platform::Notification *notification)
{
    if (!notification)
        return true;
    // Without a delegate every posted notification is refused, including the one that names a new
    // owner, so the delegate has to be set first.
    return m_delegate && m_delegate->shouldHandleNotification(this, *notification);
}

void LBRulerView::redraw(const platform::Notification *notification)
{
    if (!accepts(notification))
        return;
    update();
}

void LBRulerView::purgeAndRedraw(const platform::Notification *notification)
{
    if (!accepts(notification))
        return;
    // Released before update(), which only schedules the paint, so the paint finds the old
    // properties already gone.
    if (m_delegate)
        m_delegate->releaseProperties();
    update();
}

void LBRulerView::shutDown(const platform::Notification &notification)
{
    // This check also protects the comparison below: with no document, a notification without an
    // object would match null against null and drop the delegate.
    if (!m_document)
        return;
    // The closing document may be the sender or the "doc" entry of the user info, stored as a void
    // pointer. A missing entry reads as null and cannot match. The delegate's filter is not asked
    // here.
    const bool ours = notification.object == m_document
                      || notification.userInfo.value(QStringLiteral("doc")).value<void *>() == m_document;
    if (!ours)
        return;
    m_contentView = nullptr;
    m_document = nullptr;
    // The delegate goes too, so the ruler ignores posted notifications until setDelegate() is
    // called again.
    m_delegate = nullptr;
    m_delegateReportsPosition = false;
    update();
}

Pane *LBRulerView::pane() const
{
    // Both are checked because setDocument(nullptr) can clear the document while a view stays
    // attached.
    return m_document && m_contentView ? m_contentView->pane() : nullptr;
}

LBPaneEditor *LBRulerView::editor() const
{
    return m_document && m_contentView ? m_contentView->editor() : nullptr;
}

QVariantMap LBRulerView::paragraphProperties()
{
    return m_delegate ? m_delegate->paragraphPropertiesForRuler(this) : QVariantMap();
}

int64_t LBRulerView::nextScaleType() const
{
    constexpr int count = int(std::size(kScaleTypes));
    int current = -1;
    for (int i = 0; i < count; ++i) {
        if (kScaleTypes[i].type == m_blueScaleType)
            current = i;
    }
    if (current < 0)
        return -1;
    // Stops one short of a full circle, so the current type is never its own successor. From the
    // paragraph scale, bits 1 and 4 set (0x12) give kTableScale; bit 1 alone (0x2) gives -1.
    for (int step = 1; step < count; ++step) {
        const ScaleType &next = kScaleTypes[(current + step) % count];
        if (m_blueTypesAvailable & (uint64_t(1) << next.type))
            return int64_t(next.type);
    }
    return -1;
}

bool LBRulerView::reportPercentage() const
{
    // Only codes 15 to 39, the column boundaries, pass. The table's left and right edges (13 and
    // 14) and the tab stops (42 and up) do not.
    if (m_dragIndex < kFirstColumn || m_dragIndex >= uint64_t(kNewTab))
        return false;
    BW_ASSERT(m_autoFitTable, "Autofit off in partial implementation", return true);
    return true;
}

QRectF LBRulerView::tabRect(const QVariantMap &tab, const QRectF &band) const
{
    const double x0 = band.x() + Scaled(valueOf(tab, "pos"), m_zoomValue);
    if (m_blueRuler) {
        // A band 21 high gives f = 9: a mark 18 wide and 9 high, centred on the stop and ending 2
        // above the band's bottom.
        const double f = std::floor(0.45f * float(band.height()));
        return {x0 - f, band.bottom() - f - 2, 2 * f, f};
    }
    const double top = band.y();
    const double height = band.height() - 2;
    // Alignments 1 and 3 centre the mark on the stop, 2 puts most of it to the left, and 4 is a
    // narrow bar starting at the stop. Other values, including the 0 of a missing key, extend to
    // the right.
    switch (valueOf(tab, "t_align")) {
    case 1:
    case 3:
        return {x0 - 4, top, 8, height};
    case 2:
        return {x0 - 4, top, 5, height};
    case 4:
        return {x0, top, 2, height};
    default:
        return {x0, top, 5, height};
    }
}

void LBRulerView::getRectangles(Rectangles *rects, int32_t *fullWidth, int32_t *paragraphWidth)
{
    // Everything is reset before the early returns, so a ruler without a delegate yields empty
    // rectangles and zero widths rather than those of the last layout.
    rects->fill(QRectF());
    m_autoFitTable = false;
    m_inForcedList = false;
    m_blueTypesAvailable = 0;
    *fullWidth = 0;
    *paragraphWidth = 0;
    if (!m_delegate)
        return;
    m_zoomValue = m_delegate->zoomForRuler(this);
    m_blueRuler = m_delegate->useBlueRuler(this);
    const QRectF bounds(0, 0, width(), height());
    (*rects)[kBounds] = bounds;
    QRectF document = bounds;
    QRectF marginRect = bounds;
    QRectF margin = bounds;
    // The rectangles start out as the widget's bounds, so one the delegate leaves alone spans the
    // whole ruler.
    m_delegate->getDocumentWidth(this, fullWidth, &document, &marginRect, &margin);
    (*rects)[kDocumentArea] = document;
    *paragraphWidth = *fullWidth;
    QRectF mark;
    // In a document area 36 high from y 0, the scale row takes 0 to 13, the margin band 14 to 23
    // and the tab band 24 to 35.
    if (!m_blueRuler) {
        (*rects)[kMarginBand] = QRectF(margin.x(), document.bottom() - 22, margin.width(), 9);
        (*rects)[kTabBand] = QRectF(document.x(), document.bottom() - 12, document.width(), 11);
        (*rects)[kParagraphArea] =
            QRectF(document.x(), document.y(), document.width(), document.bottom() - 22 - bounds.y() - 1);
        mark = (*rects)[kTabBand];
    } else {
        // The blue look has a single band, so all three slots share it, one unit short of the
        // bottom.
        mark = QRectF(document.x(), document.y(), document.width(), document.height() - 1);
        (*rects)[kParagraphArea] = (*rects)[kMarginBand] = (*rects)[kTabBand] = mark;
        m_blueTypesAvailable |= uint64_t(1) << kParagraphScale;
    }
    Pane *shown = pane();
    // Without a pane or an open document the bands are still laid out, but no marks are.
    if (!shown || !m_document->lumaretDoc())
        return;
    // Has to come before the button and the indents: it sets the table bit, may switch the scale
    // type back to paragraph and narrows the paragraph area.
    layTable(rects, shown, mark, *fullWidth, paragraphWidth);
    // The button appears only when there is a table scale to switch to; being 20 wide, it leaves 3
    // free at the right edge.
    if (m_blueRuler && (m_blueTypesAvailable & (uint64_t(1) << kTableScale)))
        (*rects)[kScaleTypeButton] = QRectF(bounds.width() - 23, 2, 20, 20);
    LumaretDoc *doc = m_document->lumaretDoc();
    const SelectState &selection = shown->selectState;
    KnotInfo list;
    PropertyRecord listRecord;
    DocRange listRange{};
    // The order matters: the list record is read only once FetchList() has succeeded in filling
    // it.
    m_inForcedList = selection.frameIndex == kTextSelection
                     && CpIsWithinKnot(doc, selection.firstCp, kKnotList, &listRange, false)
                     && FetchList(doc, selection.firstCp, &list, &listRecord)
                     && listRecord.props.listProps.indent != 0;
    if (!m_blueRuler || m_blueScaleType == kParagraphScale)
        layIndents(rects, mark);
}

// The table at the selection: its marks, and the paragraph area narrowed to
// the selection's cell.
void LBRulerView::layTable(Rectangles *rects, Pane *pane, const QRectF &mark, int32_t fullWidth,
                           int32_t *paragraphWidth)
{
    LumaretDoc *doc = m_document->lumaretDoc();
    const SelectState &selection = pane->selectState;
    DocRange range{};
    KnotInfo table;
    KnotInfo row;
    TableProperties properties{};
    int32_t column = -1;
    if (CpIsWithinKnot(doc, selection.firstCp, kKnotTable, &range, false)) {
        FetchTable(doc, selection.firstCp, &table, &row, &properties);
        // A selected column is taken as it is; 0xFFFFFFFF means there is none, and the column is
        // then looked up from the position in the row.
        column = selection.firstColumnIndex != 0xFFFFFFFF
                     ? int32_t(selection.firstColumnIndex)
                     : IndexAndRangeForCell(&table, &row, selection.firstCp, -1, nullptr);
    }
    // A cell whose column cannot be told shows as text outside tables.
    if (column < 0 || table.kinkCount == 0) {
        // The blue look must not stay on the table scale once the selection has left the table, or
        // neither indents nor table marks would be laid out.
        if (m_blueScaleType == kTableScale)
            m_blueScaleType = kParagraphScale;
        return;
    }
    m_blueTypesAvailable |= uint64_t(1) << kTableScale;
    m_autoFitTable = properties.autoFit != 0;
    m_tableColumnCount = properties.columnCount;
    const double z = m_zoomValue;
    int32_t rowCount = 0;
    const int32_t rowNumber = ApproximateRowNumber(&table, &row, &properties, table.firstCp, table.limitCp, &rowCount);
    QRectF rowRect(mark.x(), mark.y(), Scaled(fullWidth, z), mark.height());
    std::vector<QRectF> cells;
    GetCellRects(z, properties, rowNumber, rowCount, table, row, &rowRect, &cells, nullptr);
    const double tableLeft = mark.x() + Scaled(properties.leftMargin, z);
    // A row can have fewer cells than the selected column asks for: column 4 in a row of 3 cells
    // becomes 2, the last one.
    column = std::min(column, int32_t(cells.size()) - 1);
    const QRectF &cell = cells[size_t(column)];
    const CellIndents indents = GetCellIndents(&properties, column, nullptr, nullptr);
    const bool columnDrag = m_draggingTable && m_dragIndex >= uint64_t(kFirstColumn);
    // Three cases: with no table drag and paragraph marks showing, the area shrinks to the cell's
    // text; while a column is dragged it starts at the table's left edge; otherwise it keeps its
    // full width.
    if (!m_draggingTable && (!m_blueRuler || m_blueScaleType == kParagraphScale)) {
        // A cell at 100, 144 wide, with indents of 63500 EMU (5 points) on both sides gives x 105
        // and width 134 at zoom 1. Below, the width is set after x because QRectF::setX() keeps
        // the right edge and so changes the width.
        const double x = cell.x() + Scaled(indents.left, z);
        const double w = cell.width() - Scaled(int64_t(indents.left) + indents.right, z);
        (*rects)[kParagraphArea].setX(x);
        (*rects)[kParagraphArea].setWidth(w);
        (*rects)[kTabBand].setX(x);
        (*rects)[kTabBand].setWidth(w);
    } else if (columnDrag) {
        QRectF &area = (*rects)[kParagraphArea];
        const double left = Scaled(properties.leftMargin, z);
        area = QRectF(area.x() + left, area.y(), area.width() - left, area.height());
    }
    // The text's width in the cell, in EMU.
    *paragraphWidth = int32_t(cell.width() / z * kEmuPerPoint) - indents.left - indents.right;
    // On the blue paragraph scale only the narrowed area and the paragraph width are needed. The
    // classic look goes on, since it shows table and paragraph marks together.
    if (m_blueRuler && m_blueScaleType != kTableScale)
        return;
    const QRectF &document = (*rects)[kDocumentArea];
    m_tableAlignment = 100;
    // Blue marks grow with the band: 35 high gives t = 15 and u = 7, and t2 below becomes 6, so a
    // column mark is 12 by 6.
    const double t = std::floor(0.45f * float(mark.height()));
    const double u = std::floor(0.5f * float(t));
    (*rects)[kTableLeft] = m_blueRuler ? QRectF(tableLeft, mark.bottom() - t, u, t)
                                       : QRectF(tableLeft, document.bottom() - 22, 5, 9);
    const double t2 = std::floor(0.45f * float(t));
    const double w = m_blueRuler ? 2 * t2 : 5;
    const double h = m_blueRuler ? t2 : 7;
    const double top = m_blueRuler ? mark.bottom() - t2 - 1 : document.bottom() - 21;
    // Each mark is centred on its cell's right edge. Slots 15 to 39 hold 25 columns; the limit
    // keeps further ones from writing past the array.
    for (size_t c = 0; c < cells.size() && int(c) + kFirstColumn < kRectCount; ++c)
        (*rects)[size_t(kFirstColumn) + c] = QRectF(cells[c].right() - w / 2, top, w, h);
    if (m_autoFitTable)
        (*rects)[kTableRight] = (*rects)[size_t(kFirstColumn) + cells.size() - 1];
}

// The paragraph's left, first-line and right indents in the paragraph area.
void LBRulerView::layIndents(Rectangles *rects, const QRectF &mark)
{
    const QVariantMap paragraph = paragraphProperties();
    const int32_t left = valueOf(paragraph, "indent_l");
    const int32_t first = valueOf(paragraph, "indent1");
    const int32_t right = valueOf(paragraph, "indent_r");
    BW_ASSERT(left >= 0, "Negative left indent");
    const double z = m_zoomValue;
    // Read after layTable(), so inside a table these are the edges of the cell's text.
    const double l = (*rects)[kParagraphArea].x();
    const double w = (*rects)[kParagraphArea].width();
    const double t = std::floor(0.45f * float(mark.height()));
    const double u = std::floor(0.5f * float(t));
    const double markWidth = m_blueRuler ? u : 6;
    // The right indent counts inwards from the right edge: an area from 0 to 400 with a 6 wide
    // mark and an indent of 10 points puts it at 385.
    const double rightX = l + w - markWidth - Scaled(right, z) + 1;
    (*rects)[kRightIndent] = m_blueRuler ? QRectF(rightX, mark.bottom() - t, markWidth, t)
                                         : QRectF(rightX, mark.y(), markWidth, mark.height());
    // The left mark sits at the bottom of the band and the first-line mark at the top, so both
    // stay visible at the same x.
    const double leftX = l + Scaled(left, z);
    (*rects)[kLeftIndent] = m_blueRuler ? QRectF(leftX, mark.bottom() - t, u, t)
                                        : QRectF(leftX, mark.bottom() - 5, 5, 5);
    // The first-line indent is relative to the left one: 457200 and -228600 EMU put the mark at 18
    // points. A sum below zero would fall outside the area, so the mark then stands at the left
    // indent. Adding in 64 bits avoids overflow.
    const int64_t firstLine = int64_t(left) + first;
    const double firstX = firstLine < 0 ? leftX : l + Scaled(firstLine, z);
    (*rects)[kFirstIndent] = m_blueRuler ? QRectF(firstX, mark.y(), u, t) : QRectF(firstX, mark.y(), 5, 5);
}

bool LBRulerView::event(QEvent *event)
{
    // Every event of the widget passes through here, so all but tooltips must reach the base class
    // for painting and the mouse to work.
    if (event->type() != QEvent::ToolTip)
        return BWView::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    Rectangles rects;
    int32_t fullWidth = 0;
    int32_t paragraphWidth = 0;
    // Laid out afresh, because the button and the next type depend on the current selection.
    getRectangles(&rects, &fullWidth, &paragraphWidth);
    const int64_t next = nextScaleType();
    LumaretHost *host = CurrentLumaretHost();
    QString tip;
    if (m_blueRuler && rects[kScaleTypeButton].contains(help->pos()) && next >= 0
        && !(host && host->IsCustomizingToolbarOver(this))) {
        for (const ScaleType &type : kScaleTypes) {
            // The tip describes what a click would switch to, not the scale showing now.
            if (int64_t(type.type) == next)
                tip = QString::fromLatin1(type.tooltip);
        }
    }
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this, rects[kScaleTypeButton].toAlignedRect());
    return true;
}

void LBRulerView::leaveEvent(QEvent *event)
{
    BWView::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
}

BWImage *LBRulerView::scaleTypeImage(int64_t type)
{
    for (const ScaleType &each : kScaleTypes) {
        // Compared as signed numbers, so the -1 of nextScaleType() matches no entry and gives
        // null.
        if (int64_t(each.type) == type)
            return BWImage::imageNamed(QString::fromLatin1(each.image));
    }
    return nullptr;
}
