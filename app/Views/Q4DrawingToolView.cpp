#include "Views/Q4DrawingToolView.h"

#include "Views/NBPageView.h"
#include "Views/NBPageViewOwner.h"
#include "Views/Q4DrawingToolImages.h"

#include "NotificationCenter.h"
#include "bwAppearance.h"
#include "bwGraphics.h"
#include "bwKolor.h"
#include "bwLog.h"
#include "bwQtColor.h"
#include "bwSystemColor.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <array>
#include <cmath>

namespace {

// The cells: 6 points in from the top and left, 1 point between them; the
// grid's outline runs 5 points in.
constexpr double kCellInset = 6;
constexpr double kGridInset = 5;
constexpr double kCellGap = 1;
constexpr int32_t kColumns = 4;
constexpr int32_t kRows = 3;
constexpr int32_t kToolCount = kColumns * kRows;
// The width beyond four cells: both margins and the gaps.
constexpr double kWidthBeyondCells = 15;

const std::array<const char *, kToolCount> kToolTips = {
    "Selection", "Eraser",    "Rotate",        "Pencil",         "Straight line", "Corner line",
    "Rectangle or square", "Rounded rectangle or square", "Oval or circle", "Parallogram", "Triangle", "Diamond",
};

const QString kSetDrawingTool = QStringLiteral("hfquilo.setDrawingTool");

} // namespace

Q4DrawingToolView::Q4DrawingToolView(QWidget *parent) : BWView(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Layouts give it the size it is made for: its cells must be whole.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, kSetDrawingTool, nullptr,
                       [this](const platform::Notification &notice) { toolChanged(notice); });
    center.addObserver(this, QString::fromLatin1(kDarkModeNotification), nullptr,
                       [this](const platform::Notification &) { update(); });
}

Q4DrawingToolView::~Q4DrawingToolView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QSize Q4DrawingToolView::sizeHint() const
{
    return QSize(int(kColumns * kDefaultCellSize + kWidthBeyondCells),
                 int(kRows * kDefaultCellSize + kWidthBeyondCells - kCellGap));
}

double Q4DrawingToolView::cellSize() const
{
    return (width() - kWidthBeyondCells) / kColumns;
}

void Q4DrawingToolView::resizeEvent(QResizeEvent *event)
{
    BWView::resizeEvent(event);
    const double cell = cellSize();
    BW_ASSERT(cell == std::floor(cell), "View size incorrect");
}

QRectF Q4DrawingToolView::rectForTool(int32_t tool) const
{
    const double cell = cellSize();
    return QRectF(kCellInset + (tool % kColumns) * (cell + kCellGap), kCellInset + (tool / kColumns) * (cell + kCellGap),
                  cell, cell);
}

int32_t Q4DrawingToolView::toolForPoint(QPointF point) const
{
    // Each cell's own rectangle, edges excluded: a click on the first point
    // of a cell, on its last or in the gap after it chooses nothing.
    for (int32_t tool = 0; tool < kToolCount; ++tool) {
        const QRectF cell = rectForTool(tool);
        if (point.x() > cell.left() && point.x() < cell.right() && point.y() > cell.top() && point.y() < cell.bottom())
            return tool;
    }
    return kNoToolCell;
}

QString Q4DrawingToolView::toolTipForTool(int32_t tool)
{
    return tool >= 0 && tool < kToolCount ? QString::fromLatin1(kToolTips[size_t(tool)]) : QString();
}

void *Q4DrawingToolView::windowObject() const
{
    NBPageView *pageView = NBPageView::pageViewForView(const_cast<Q4DrawingToolView *>(this));
    return pageView && pageView->owner() ? pageView->owner()->notebookWindow() : nullptr;
}

int32_t Q4DrawingToolView::toolInUse() const
{
    const NBPageView *pageView = NBPageView::pageViewForView(const_cast<Q4DrawingToolView *>(this));
    return pageView ? pageView->drawingTool() : 0;
}

void Q4DrawingToolView::toolChanged(const platform::Notification &notice)
{
    // Only the tool of this palette's window matters.
    if (notice.object == windowObject())
        update();
}

void Q4DrawingToolView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const bool dark = g_darkMode;
    painter.fillRect(event->rect(), QColorFromColor(GrayColor(dark ? 5 : 1)));
    const int32_t inUse = toolInUse();
    const double cell = cellSize();
    const QRectF bounds(rect());
    const QRectF inner = bounds.adjusted(kGridInset, kGridInset, -kGridInset, -kGridInset);
    QPainterPath grid;
    grid.addRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    grid.addRect(inner);
    for (int k = 1; k < kColumns; ++k) {
        const double x = inner.left() + k * (cell + kCellGap);
        grid.moveTo(x, inner.top());
        grid.lineTo(x, inner.bottom());
    }
    for (int k = 1; k < kRows; ++k) {
        const double y = inner.top() + k * (cell + kCellGap);
        grid.moveTo(inner.left(), y);
        grid.lineTo(inner.right(), y);
    }
    painter.setPen(QPen(QColor(dark ? 0xC0 : 0x80, dark ? 0xC0 : 0x80, dark ? 0xC0 : 0x80), 1));
    painter.drawPath(grid);
    for (int32_t tool = 0; tool < kToolCount; ++tool) {
        const QRectF cellRect = rectForTool(tool);
        int32_t row = tool;
        if (tool == inUse)
            painter.fillRect(cellRect, QColorFromColor(LightenedHighlightColor()));
        else if (dark)
            row = LightToolImage(tool);
        QRectF picture(0, 0, kToolImageSide, kToolImageSide);
        if (picture.width() > cellRect.width())
            picture.setSize(cellRect.size());
        CenterRectangle(picture, cellRect);
        DrawToolImage(painter, row, picture);
    }
}

void Q4DrawingToolView::mousePressEvent(QMouseEvent *event)
{
    const int32_t tool = toolForPoint(event->position());
    if (tool == kNoToolCell)
        return;
    platform::NotificationCenter::defaultCenter().postNotification(kSetDrawingTool, windowObject(),
                                                                   {{QStringLiteral("tool"), tool}});
}

bool Q4DrawingToolView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int32_t tool = toolForPoint(help->pos());
        if (tool == kNoToolCell) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), toolTipForTool(tool), this, rectForTool(tool).toAlignedRect());
        }
        return true;
    }
    return BWView::event(event);
}
