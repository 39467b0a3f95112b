/*
 * Runs one customising session, from customizeToolbar to customizationComplete, and edits the
 * bar's tool list live while a tool is dragged. Qt's drag events pass through draggingUpdated,
 * which moves the dragged entry inside m_tools, so a drop has little left to do but confirm.
 * m_draggingTool ties the steps together: it outlives the tool's stay in the bar and is cleared by
 * concludeDragOperation after a drop, or else by barDragEnded or panelDragEnded. m_toolsetChanged
 * collects whether anything moved and decides at the end whether the arrangement is saved.
 */
#include "BWToolbarView.h"

#include "BWImage.h"
#include "BWToolbarEditView.h"
#include "BWToolbarSegments.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cmath>

// Customising. While it runs the bar is in "Icon and Text", views are shown
// as pictures and the tools wiggle. A drag carries one tool's GUID (or the
// whole default set); the dragged tool itself stands in the bar wherever the
// pointer is, so the bar shows at every moment what a drop would leave. An
// entry that leaves the bar keeps its view until the drag ends: a view is
// deleted only when neither the bar, the panel nor the drag holds it.

namespace {

constexpr int kWiggleIntervalMs = 100;
constexpr int kFlexDragSize = 32;

bool IsSpaceGuid(const QString &guid)
{
    return guid == QLatin1String(kToolbarSpaceItem) || guid == QLatin1String(kToolbarFlexibleSpaceItem);
}

// Missing data or another format gives an empty string, which draggingUpdated turns down.
QString DragPayload(const QMimeData *data)
{
    return data && data->hasFormat(QLatin1String(kToolbarDragType))
               ? QString::fromUtf8(data->data(QLatin1String(kToolbarDragType)))
               : QString();
}

} // namespace

BWToolbarEditView *BWToolbarView::customizingView() const
{
    return m_customizingView;
}

// The mode is remembered before it is overridden, and the override sets the member directly
// instead of going through setDisplayMode, which would keep it in the user defaults. The data
// source is told while isCustomizing() is still false.
void BWToolbarView::customizeToolbar()
{
    if (!m_canCustomize || m_customizing)
        return;
    if (!m_isVisible)
        toggleToolbar();
    m_originalDisplayMode = m_displayMode;
    // Shown as icons with labels while customising; the mode chosen at the
    // end is what is kept.
    if (m_displayMode != BWToolbarMode::IconAndText) {
        m_displayMode = BWToolbarMode::IconAndText;
        enforceHeight(false);
    }
    for (Tool &tool : m_tools)
        if (tool.toolType == ToolType::View)
            createImageOfViewTool(tool);
    m_delegate.customizationWillBeginForToolbar(*this);
    m_customizing = true;
    m_wiggleIndex = 0;
    m_dragToIndex = m_dragFromIndex = kNotFound;
    m_draggingTool.reset();
    m_toolsetChanged = false;
    // Made once as a child of the bar and reused: customizationComplete only stops it.
    if (!m_wiggleTimer) {
        m_wiggleTimer = new QTimer(this);
        m_wiggleTimer->setInterval(kWiggleIntervalMs);
        connect(m_wiggleTimer, &QTimer::timeout, this, [this] {
            ++m_wiggleIndex;
            update();
        });
    }
    m_wiggleTimer->start();
    m_customizingView = new BWToolbarEditView(*this);
    updateLayout();
}

void BWToolbarView::endCustomizingPanel()
{
    BWToolbarEditView *panel = m_customizingView;
    if (!panel)
        return;
    // Cleared before the entries are released, so that isViewInUse no longer counts the palette.
    // Views that only the palette held are deleted, and those the bar shows stay.
    m_customizingView = nullptr;
    for (Tool &tool : panel->takeTools())
        releaseCustomizingTool(tool);
    // Gone from the window at once: the window's menus look for it.
    panel->hide();
    panel->setParent(nullptr);
    // Deletion waits for the event loop, so a call that came from one of the panel's own handlers
    // can still return into it.
    panel->deleteLater();
}

void BWToolbarView::customizationComplete(BWToolbarMode mode)
{
    if (!m_customizing)
        return;
    endCustomizingPanel();
    if (QWidget *top = window())
        top->setFocus(Qt::OtherFocusReason);
    // Already off when the data source hears of the end, though the tools keep their pictures
    // until after that call.
    m_customizing = false;
    m_wiggleTimer->stop();
    m_draggingTool.reset();
    m_dragToIndex = m_dragFromIndex = kNotFound;
    m_delegate.customizationDidEndForToolbar(*this);
    for (Tool &tool : m_tools)
        tool.customizingImage.reset();
    if (m_toolsetChanged) {
        // Every bar of the kind (this one too) takes mode and tools from there.
        saveArrangement(mode);
    } else if (mode == m_displayMode) {
        enforceHeight(false);
        updateLayout();
    } else {
        updateDisplayMode(mode, false);
    }
    updateLayout();
    // Sent even when no tool changed, with "arrange" false. The flag is not reset here;
    // customizeToolbar clears it when the next session starts.
    platform::Center().enqueueNotification(QString::fromLatin1(kToolbarCustomizeNotification),
                                           const_cast<void *>(ToolbarKindObject(m_delegate.toolbarGuid())),
                                           {{QStringLiteral("arrange"), m_toolsetChanged}});
}

// Renders the view into an image that copies of the entry share. The old picture goes first, so a
// failed grab leaves none and drawToolPicture then draws nothing. A segmented bar shifts its text
// only during the grab and must be switched back afterwards.
void BWToolbarView::createImageOfViewTool(Tool &tool)
{
    BW_ASSERT(tool.toolType == ToolType::View && tool.view, "Not a view tool", return);
    tool.customizingImage.reset();
    auto *bar = qobject_cast<BWToolbarSegments *>(tool.view.data());
    if (bar)
        bar->setShiftTextForImage(true);
    const QImage picture = tool.view->grab().toImage();
    if (bar)
        bar->setShiftTextForImage(false);
    BW_ASSERT(!picture.isNull(), "Can't create customize image", return);
    tool.customizingImage = std::make_shared<const QImage>(picture);
}

// A copy keeps the sequenceID, view and picture of the bar's tool, so dragging it from the panel
// moves the tool already in the bar instead of adding a second one. Spaces get a new entry each
// time, because a bar may hold several with the same GUID.
bool BWToolbarView::getCustomizingTool(Tool &tool, const QString &guid)
{
    if (!IsSpaceGuid(guid))
        if (const Tool *shown = toolForGuid(guid)) {
            tool = *shown;
            return true;
        }
    return makeCustomizingTool(tool, guid);
}

bool BWToolbarView::makeCustomizingTool(Tool &tool, const QString &guid)
{
    if (!setupItem(tool, guid))
        return false;
    if (tool.toolType == ToolType::View) {
        createImageOfViewTool(tool);
        // Hidden only after the grab; from here on the picture stands for the view.
        tool.view->hide();
    }
    return true;
}

// The view must not be null: entries without a view, such as icons, would all match it.
bool BWToolbarView::isViewInUse(const QWidget *view) const
{
    const auto holds = [view](const Tool &tool) { return tool.view == view; };
    if (std::any_of(m_tools.begin(), m_tools.end(), holds))
        return true;
    if (m_draggingTool && holds(*m_draggingTool))
        return true;
    if (!m_customizingView)
        return false;
    const std::vector<Tool> &palette = m_customizingView->tools();
    return std::any_of(palette.begin(), palette.end(), holds);
}

void BWToolbarView::releaseCustomizingTool(Tool &tool)
{
    // The entry is emptied before the check, so that it cannot count as a holder of its own view.
    QWidget *view = tool.view;
    tool = Tool();
    if (view && !isViewInUse(view))
        delete view;
}

void BWToolbarView::drawToolPicture(QPainter &painter, const Tool &tool, const QRectF &rect) const
{
    if (tool.toolType == ToolType::View) {
        if (tool.customizingImage)
            painter.drawImage(rect, *tool.customizingImage);
    } else if (tool.image) {
        tool.image->drawInRect(painter, rect);
    }
}

// Steps through a cycle of eight: 0, 1, 2, 1, 0, -1, -2, -1. Bit 1 of the counter picks the
// falling half of a swing and bit 2 its sign. At 100 ms a step one cycle lasts 800 ms, and tools
// with an odd index move the opposite way.
double BWToolbarView::wiggleOffset(size_t drawnIndex) const
{
    const uint64_t w = m_wiggleIndex;
    const uint64_t c = w % 2;
    double d = (w & 2) != 0 ? double(2 - c) : double(c);
    if ((w & 4) != 0)
        d = -d;
    return drawnIndex % 2 == 1 ? -d : d;
}

size_t BWToolbarView::indexOfToolForGuid(const QString &guid) const
{
    size_t index = kNotFound;
    toolForGuid(guid, &index);
    return index;
}

size_t BWToolbarView::indexOfDraggingTool() const
{
    if (!m_draggingTool)
        return kNotFound;
    // Compared by sequenceID, not GUID, so that one of several spaces can be told from the others.
    for (size_t i = 0; i < m_tools.size(); ++i)
        if (m_tools[i].sequenceID == m_draggingTool->sequenceID)
            return i;
    return kNotFound;
}

// Over a tool of another width the drop goes before it while the pointer is
// within the narrower of the two widths from its left edge, else after it.
size_t BWToolbarView::positionForPoint(QPointF point) const
{
    // updateLayout puts the work off until the next drawing, so the rectangles may be out of date
    // when a drag event arrives.
    const_cast<BWToolbarView *>(this)->layoutIfNeeded();
    const double x = std::floor(point.x());
    // With no overflow the index is kNotFound, the largest size_t, so the minimum is the number of
    // tools.
    const size_t shown = std::min(m_overflowIndex, m_tools.size());
    const auto extent = [](const Tool &tool) { return std::max(tool.labelWidth, tool.rect.width()); };
    for (size_t i = 0; i < shown; ++i) {
        const Tool &tool = m_tools[i];
        // Only tools wholly left of the point are passed over, so a point in a gap counts for the
        // tool on its right.
        if (tool.rect.x() + tool.rect.width() < x)
            continue;
        // Over the dragged tool itself this is its own index, which draggingUpdated takes as
        // nothing to do.
        if (!m_draggingTool || tool.sequenceID == m_draggingTool->sequenceID)
            return i;
        // With a dragged tool 32 wide and a tool 80 wide at x 100, the limit is 132: a pointer at
        // 131 gives i, one at 132 gives i + 1.
        const double a = extent(*m_draggingTool);
        const double b = extent(tool);
        if (a == b || x < tool.rect.x() + std::min(a, b))
            return i;
        return i + 1;
    }
    return m_overflowIndex != kNotFound ? m_overflowIndex : m_tools.size();
}

Qt::DropAction BWToolbarView::draggingUpdated(const QString &payload, DragOrigin origin, QPointF point)
{
    if (!m_customizing || origin == DragOrigin::Other || payload.isEmpty())
        return Qt::IgnoreAction;
    const Qt::DropAction operation = origin == DragOrigin::Bar ? Qt::MoveAction : Qt::CopyAction;
    // The default set is not previewed in the bar; performDragOperation puts it in on the drop.
    if (payload == QLatin1String(kToolbarDefaultSetDrag))
        return operation;
    // The entry is made at the first event of a panel drag and reused by later ones, also when the
    // pointer leaves the bar and comes back.
    if (origin == DragOrigin::Panel && !m_draggingTool) {
        Tool tool;
        if (!getCustomizingTool(tool, payload))
            return Qt::IgnoreAction;
        m_draggingTool = tool;
    }
    if (!m_draggingTool)
        return Qt::IgnoreAction;
    size_t position = positionForPoint(point);
    // Looked up afresh; kNotFound while the tool is not in the bar, as after draggingExited.
    m_dragToIndex = indexOfDraggingTool();
    if (position == m_dragToIndex)
        return operation;
    m_toolsetChanged = true;
    if (m_dragToIndex != kNotFound) {
        // For example, with tools A D B C and D dragged to position 3, erasing D leaves A B C, the
        // position drops to 2, and inserting gives A B D C.
        m_tools.erase(m_tools.begin() + std::ptrdiff_t(m_dragToIndex));
        // The place was counted with the tool still standing before it.
        if (m_dragToIndex < position)
            --position;
    }
    position = std::min(position, m_tools.size());
    m_dragToIndex = position;
    m_tools.insert(m_tools.begin() + std::ptrdiff_t(position), *m_draggingTool);
    updateLayout();
    return operation;
}

void BWToolbarView::draggingExited(DragOrigin origin)
{
    if (!m_customizing || origin == DragOrigin::Other)
        return;
    const size_t index = indexOfDraggingTool();
    if (index == kNotFound)
        return;
    m_toolsetChanged = true;
    // Only the bar's entry goes. m_draggingTool still holds the view, so the tool can be put back
    // if the pointer returns.
    m_tools.erase(m_tools.begin() + std::ptrdiff_t(index));
    m_dragToIndex = kNotFound;
    updateLayout();
}

bool BWToolbarView::prepareForDragOperation(DragOrigin origin) const
{
    if (!m_customizing)
        return false;
    // A panel drag needs no target index, since a drag of the default set never gets one.
    return (origin == DragOrigin::Bar && m_dragToIndex != kNotFound) || origin == DragOrigin::Panel;
}

// A single tool already stands in its place through draggingUpdated, so only the default set
// changes the list here.
bool BWToolbarView::performDragOperation(const QString &payload)
{
    m_toolsetChanged = true;
    if (payload == QLatin1String(kToolbarDefaultSetDrag)) {
        setToolsFromGuids(m_delegate.defaultToolbarItems());
        updateLayout();
    }
    return true;
}

void BWToolbarView::concludeDragOperation()
{
    m_dragToIndex = m_dragFromIndex = kNotFound;
    // The bar holds the tool now.
    m_draggingTool.reset();
    update();
}

void BWToolbarView::beginDragFromBar(size_t index)
{
    BW_ASSERT(m_customizing && index < m_tools.size(), "Bad drag index", return);
    // A copy: the tool stays in the bar until the drag moves it or leaves.
    m_draggingTool = m_tools[index];
    m_dragToIndex = m_dragFromIndex = index;
}

void BWToolbarView::barDragEnded(Qt::DropAction operation)
{
    if (m_draggingTool) {
        Tool tool = *m_draggingTool;
        // Reset before the release, because isViewInUse would otherwise find the view in
        // m_draggingTool and keep it. After a drop on the bar concludeDragOperation has already
        // cleared it, and this block is skipped.
        m_draggingTool.reset();
        // Dropped off the bar: the tool is gone, and its view with it.
        if (operation == Qt::IgnoreAction)
            releaseCustomizingTool(tool);
    }
    m_dragToIndex = m_dragFromIndex = kNotFound;
    updateLayout();
}

void BWToolbarView::panelDragEnded(Qt::DropAction operation)
{
    if (m_draggingTool) {
        Tool tool = *m_draggingTool;
        m_draggingTool.reset();
        // An entry made for this drag loses its view here, while a view that the bar or the
        // palette shares is kept.
        if (operation == Qt::IgnoreAction)
            releaseCustomizingTool(tool);
    }
    m_dragToIndex = kNotFound;
    updateLayout();
}

void BWToolbarView::startDragFromBar(size_t index, QPointF point)
{
    beginDragFromBar(index);
    const Tool &tool = m_tools[index];
    auto *data = new QMimeData;
    data->setData(QLatin1String(kToolbarDragType), tool.item->guid.toUtf8());
    QRectF frame = tool.rect;
    // A flexible space is dragged as a 32-point square centred on the pointer, whatever width it
    // has in the bar, which puts the hot spot at 16, 16.
    if (tool.toolType == ToolType::FlexibleSpace)
        frame = QRectF(point.x() - kFlexDragSize / 2.0, point.y() - kFlexDragSize / 2.0, kFlexDragSize, kFlexDragSize);
    // At least one pixel each way, since a painter cannot work on a null pixmap.
    QPixmap picture(frame.size().toSize().expandedTo(QSize(1, 1)));
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        drawToolPicture(painter, tool, QRectF(QPointF(0, 0), frame.size()));
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(picture);
    drag->setHotSpot((point - frame.topLeft()).toPoint());
    // exec runs its own event loop until the drag is over, and the bar's drag and drop handlers
    // run inside it. They erase from and insert into m_tools, so the tool reference above must not
    // be used after this call.
    barDragEnded(drag->exec(Qt::MoveAction));
}

BWToolbarView::DragOrigin BWToolbarView::originOf(const QObject *source) const
{
    if (source == this)
        return DragOrigin::Bar;
    // The null test matters: a drag from another application has no source, and would otherwise
    // match an absent panel.
    if (source && source == m_customizingView)
        return DragOrigin::Panel;
    return DragOrigin::Other;
}

void BWToolbarView::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void BWToolbarView::dragMoveEvent(QDragMoveEvent *event)
{
    const Qt::DropAction operation =
        draggingUpdated(DragPayload(event->mimeData()), originOf(event->source()), event->position());
    if (operation == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // Set explicitly, as the action Qt proposes may differ from the one the bar takes for this
    // origin.
    event->setDropAction(operation);
    event->accept();
}

void BWToolbarView::dragLeaveEvent(QDragLeaveEvent *)
{
    // Qt names no source on leaving: the drag is the bar's or its panel's
    // while one of them holds a dragged tool.
    draggingExited(m_draggingTool ? DragOrigin::Bar : DragOrigin::Other);
}

void BWToolbarView::dropEvent(QDropEvent *event)
{
    const DragOrigin origin = originOf(event->source());
    // Must come before concludeDragOperation, which clears the index tested here.
    if (!prepareForDragOperation(origin)) {
        event->ignore();
        return;
    }
    performDragOperation(DragPayload(event->mimeData()));
    concludeDragOperation();
    // This is the action the source's exec returns, and anything but IgnoreAction tells
    // barDragEnded that the tool was kept.
    event->setDropAction(origin == DragOrigin::Bar ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}
