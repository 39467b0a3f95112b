#include "BWToolbarView.h"

#include "BWImage.h"
#include "bwAppearance.h"
#include "bwLog.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {

// Opaque greys by role: background, bottom line, label, pressed label,
// selection of a preferences bar.
constexpr uint8_t kViewGrayValues[2][2][5] = {
    {{236, 171, 80, 0, 220}, {20, 0, 175, 255, 68}},   // inactive: light, dark
    {{240, 200, 80, 0, 220}, {48, 0, 175, 255, 68}},   // active: light, dark
};

// Icon and text: a tool whose label is at least as wide as its icon is wide
// and gets 16 points on each side instead of the gap. Moves x past the tool
// and answers where its slot starts.
double PlaceTool(double &x, bool &previousWide, double labelWidth)
{
    const double slot = std::max(32.0, labelWidth);
    const bool wide = slot == labelWidth;
    double x0 = x;
    double spaceAfter = BWToolbarView::kGap;
    if (wide || previousWide) {
        x0 += 16 - BWToolbarView::kGap;
        spaceAfter = 16;
    }
    previousWide = wide;
    x = x0 + spaceAfter + slot;
    return x0;
}

QFont LabelFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

} // namespace

BWToolbarView::BWToolbarView(BWToolbarDelegate &delegate, QWidget *parent) : BWView(parent), m_delegate(delegate)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(false);
    for (const QString &guid : m_delegate.defaultToolbarItems()) {
        Tool tool;
        if (setupItem(tool, guid))
            m_tools.push_back(tool);
    }
}

bool BWToolbarView::setupItem(Tool &tool, const QString &guid)
{
    const std::span<const BWToolbarItem> items = m_delegate.toolbarItems();
    const auto found = std::find_if(items.begin(), items.end(), [&](const BWToolbarItem &item) { return item.guid == guid; });
    BW_ASSERT(found != items.end(), "Item not found", return false);
    tool.item = &*found;
    if (!found->label.isEmpty())
        tool.labelWidth = std::ceil(QFontMetricsF(LabelFont()).horizontalAdvance(found->label));
    BW_ASSERT(!found->imageOrClassName.isEmpty(), "No image name", return false);
    tool.image = BWImage::imageNamed(found->imageOrClassName);
    BW_ASSERT(tool.image, "Can't load image", return false);
    // The image centred in the 32-point box, scaled down to fit.
    QSizeF size = tool.image->size();
    if (size.width() > 32 || size.height() > 32)
        size.scale(32, 32, Qt::KeepAspectRatio);
    tool.rect = QRectF(std::floor((32 - size.width()) / 2), std::floor(kTop + (32 - size.height()) / 2), size.width(),
                       size.height());
    return true;
}

QSize BWToolbarView::sizeHint() const
{
    double x = kGap;
    bool previousWide = false;
    for (const Tool &tool : m_tools)
        PlaceTool(x, previousWide, tool.labelWidth);
    return QSize(static_cast<int>(std::ceil(x)), kBarHeight);
}

void BWToolbarView::updateLayout()
{
    m_layoutWidth = 0;
    update();
}

// The icons centred over their labels, the row centred in the bar.
void BWToolbarView::layoutToolbar()
{
    m_layoutWidth = width();
    double x = kGap;
    bool previousWide = false;
    for (Tool &tool : m_tools) {
        tool.x = PlaceTool(x, previousWide, tool.labelWidth);
        const double centredIn = std::max(32.0, tool.labelWidth);
        tool.rect.moveLeft(tool.x + std::floor((centredIn - tool.rect.width()) / 2));
    }
    if (const double shift = std::floor((m_layoutWidth - x) / 2); shift != 0) {
        for (Tool &tool : m_tools) {
            tool.x += shift;
            tool.rect.translate(shift, 0);
        }
    }
}

QColor BWToolbarView::viewColor(int role) const
{
    const bool active = window()->isActiveWindow();
    const uint8_t gray = kViewGrayValues[active ? 1 : 0][g_darkMode ? 1 : 0][role];
    return QColor(gray, gray, gray);
}

void BWToolbarView::paintEvent(QPaintEvent *)
{
    if (width() != m_layoutWidth)
        layoutToolbar();
    QPainter painter(this);
    const QRectF bounds = rect();
    painter.fillRect(bounds, viewColor(0));
    painter.setPen(viewColor(1));
    painter.drawLine(QPointF(0, bounds.height() - 0.5), QPointF(bounds.width(), bounds.height() - 0.5));
    painter.setFont(LabelFont());
    for (size_t index = 0; index < m_tools.size(); ++index) {
        const Tool &tool = m_tools[index];
        const bool pressed = index == m_clickIndex && m_highlightTool;
        if (index == m_prefSelection)
            painter.fillRect(QRectF(tool.x - std::floor(kGap / 2), 0, std::max(tool.labelWidth, 32.0) + kGap,
                                    bounds.height() - 1),
                             viewColor(4));
        painter.save();
        if (pressed)
            painter.setCompositionMode(g_darkMode ? QPainter::CompositionMode_Plus : QPainter::CompositionMode_Darken);
        tool.image->drawInRect(painter, tool.rect);
        painter.restore();
        painter.setPen(viewColor(pressed ? 3 : 2));
        const QFontMetricsF metrics(LabelFont());
        painter.drawText(QPointF((tool.rect.width() - tool.labelWidth) / 2 + tool.rect.x(), kTop + 34 + metrics.ascent()),
                         tool.item->label);
    }
}

QRectF BWToolbarView::toolRect(size_t index) const
{
    if (width() != m_layoutWidth)
        const_cast<BWToolbarView *>(this)->layoutToolbar();
    return index < m_tools.size() ? m_tools[index].rect : QRectF();
}

size_t BWToolbarView::toolIndexAtPoint(QPointF point) const
{
    for (size_t index = 0; index < m_tools.size(); ++index) {
        const QRectF rect = toolRect(index);
        if (point.x() < rect.left())
            return kNotFound;
        if (rect.contains(point))
            return index;
    }
    return kNotFound;
}

void BWToolbarView::invalTool(size_t index)
{
    if (index >= m_tools.size())
        return;
    const Tool &tool = m_tools[index];
    QRectF area = tool.rect;
    if (tool.labelWidth > area.width()) {
        area.setLeft(area.left() - std::ceil((tool.labelWidth - area.width()) / 2));
        area.setWidth(tool.labelWidth);
    }
    area.setLeft(std::min(area.left(), tool.x - std::floor(kGap / 2)));
    area.setRight(std::max(area.right(), tool.x + std::max(tool.labelWidth, 32.0) + kGap));
    update(QRectF(area.left(), 0, area.width(), height() - 1).toAlignedRect());
}

void BWToolbarView::selectTag(int64_t tag)
{
    const size_t previous = m_prefSelection;
    m_prefSelection = kNotFound;
    for (size_t index = 0; index < m_tools.size(); ++index)
        if (m_tools[index].item->tag == tag)
            m_prefSelection = index;
    invalTool(previous);
    invalTool(m_prefSelection);
}

int64_t BWToolbarView::selectedTag() const
{
    return m_prefSelection < m_tools.size() ? m_tools[m_prefSelection].item->tag : -1;
}

void BWToolbarView::mousePressEvent(QMouseEvent *event)
{
    const QPointF point(std::floor(event->position().x()), std::floor(event->position().y()));
    m_clickIndex = toolIndexAtPoint(point);
    m_highlightTool = m_clickIndex != kNotFound;
    invalTool(m_clickIndex);
}

void BWToolbarView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_clickIndex == kNotFound)
        return;
    const bool over = toolRect(m_clickIndex).contains(event->position());
    if (over != m_highlightTool) {
        m_highlightTool = over;
        invalTool(m_clickIndex);
    }
}

void BWToolbarView::mouseReleaseEvent(QMouseEvent *)
{
    const size_t clicked = m_clickIndex;
    const bool pressed = m_highlightTool;
    m_clickIndex = kNotFound;
    m_highlightTool = false;
    if (clicked == kNotFound)
        return;
    invalTool(clicked);
    if (!pressed)
        return;
    invalTool(m_prefSelection);
    m_prefSelection = clicked;
    invalTool(clicked);
    if (!m_tools[clicked].item->actionName.isEmpty())
        m_delegate.toolbarAction(m_tools[clicked].item->actionName, *this);
}

bool BWToolbarView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const size_t index = toolIndexAtPoint(help->pos());
        if (index != kNotFound && !m_tools[index].item->toolTip.isEmpty())
            QToolTip::showText(help->globalPos(), m_tools[index].item->toolTip, this);
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return BWView::event(event);
}
