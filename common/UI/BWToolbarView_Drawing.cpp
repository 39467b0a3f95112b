/*
 * Paints the bar and turns mouse, tool tip and window activation events into redraws, drags and
 * delegate actions. Painting and hit testing both read rectangles made by a layout that runs only
 * when the width has changed or a new one was asked for, so they bring it up to date first. A
 * click lives in m_clickIndex and m_highlightTool: the press records its target, moves track
 * whether the pointer is still on it, and the release acts only if it is. The overflow marker has
 * no index of its own but borrows m_overflowIndex, and a nonzero x of m_overflowRect tells that it
 * exists.
 */
#include "BWToolbarView.h"

#include "BWImage.h"
#include "bwAppearance.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {

// Opaque greys by active, appearance and role: background, bottom line,
// label, pressed label, selection of a preferences bar.
constexpr uint8_t kViewGrayValues[2][2][5] = {
    {{236, 171, 80, 0, 220}, {20, 0, 175, 255, 68}},  // inactive: light, dark
    {{240, 200, 80, 0, 220}, {48, 0, 175, 255, 68}},  // active: light, dark
};

constexpr char kOverflowText[] = ">>";

} // namespace

QFont BWToolbarView::labelFont()
{
    QFont font = QApplication::font();
    // The family follows the application font but the size does not, so labels keep fitting the
    // fixed bar heights.
    font.setPixelSize(11);
    return font;
}

double BWToolbarView::labelWidth(const QString &label)
{
    // Rounded up, so a text 41.2 wide reports 42 and never gets less room than it needs.
    return std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(label));
}

QColor BWToolbarView::viewColor(int role) const
{
    const bool active = window()->isActiveWindow();
    // The role indexes the table unchecked and must be 0 to 4. An active window in the dark
    // appearance with role 0 gives 48.
    const uint8_t gray = kViewGrayValues[active ? 1 : 0][g_darkMode ? 1 : 0][role];
    return QColor(gray, gray, gray);
}

void BWToolbarView::drawLabel(QPainter &painter, const QString &label, QPointF point, bool pressed) const
{
    painter.setPen(viewColor(pressed ? 3 : 2));
    // QPainter expects the baseline here, so the ascent is added and callers can pass the top left
    // corner. The painter must already carry labelFont(), which paintEvent sets once for the whole
    // pass.
    painter.drawText(QPointF(point.x(), point.y() + QFontMetricsF(labelFont()).ascent()), label);
}

// A pressed image darkens what lies under it in a light appearance and
// lightens it in a dark one; a disabled one is half transparent.
void BWToolbarView::drawImage(QPainter &painter, const BWImage &image, const QRectF &rect, bool enabled,
                              bool pressed) const
{
    // Without the save and restore, the opacity and composition mode would carry over to whatever
    // is drawn next.
    painter.save();
    painter.setOpacity(enabled || m_customizing ? 1.0 : 0.5);
    if (pressed)
        painter.setCompositionMode(g_darkMode ? QPainter::CompositionMode_Plus : QPainter::CompositionMode_Multiply);
    image.drawInRect(painter, rect);
    painter.restore();
}

void BWToolbarView::paintEvent(QPaintEvent *event)
{
    // A hidden bar is parked at a negative y and has nothing to paint.
    if (y() < 0)
        return;
    // Must precede any use of m_overflowIndex or the tool rectangles, which may still belong to an
    // earlier width.
    layoutIfNeeded();
    QPainter painter(this);
    const QRectF dirty = event->rect();
    const QRectF bounds = rect();
    painter.fillRect(dirty, viewColor(0));
    painter.setPen(viewColor(1));
    // Half a point above the lower edge centres the line on the last row of the bar.
    painter.drawLine(QPointF(dirty.left(), bounds.height() - 0.5), QPointF(dirty.right() + 1, bounds.height() - 0.5));
    painter.setFont(labelFont());
    const BWToolbarModeMetrics &mode = metrics();
    // When everything fits, m_overflowIndex is kNotFound and the tool count wins.
    const size_t shown = std::min(m_overflowIndex, m_tools.size());
    // While customising the pictures wiggle (labels stay put) in an active
    // window, and the place of a tool being dragged over the bar stays empty.
    const bool wiggle = m_customizing && m_displayMode != BWToolbarMode::TextOnly && window()->isActiveWindow();
    // Advances only for tools that wiggle, so wiggleOffset gets 0, 1, 2 and so on without a hole
    // for the dragged tool.
    size_t drawn = 0;
    for (size_t index = 0; index < shown; ++index) {
        const Tool &tool = m_tools[index];
        if (m_customizing && index == m_dragToIndex)
            continue;
        const bool pressed = index == m_clickIndex && m_highlightTool;
        // The fill covers the slot plus half a gap on each side. With a gap of 8, a tool at x 100
        // with a label 50 wide is filled from 96 to 154; a label narrower than 32 counts as 32.
        if (m_isPreferences && index == m_prefSelection)
            painter.fillRect(QRectF(tool.x - std::floor(mode.gap / 2), 0, std::max(tool.labelWidth, 32.0) + mode.gap,
                                    bounds.height() - 1),
                             viewColor(4));
        const QRectF wiggled = tool.rect.translated(wiggle ? wiggleOffset(drawn++) : 0, 0);
        if (m_displayMode != BWToolbarMode::TextOnly && tool.toolType == ToolType::Icon) {
            // The alternate needs both the flag and an image; otherwise the regular image is
            // drawn.
            const BWImage *image = tool.useAlternate && tool.alternateImage ? tool.alternateImage : tool.image;
            drawImage(painter, *image, wiggled, tool.isEnabled, pressed);
        } else if (m_customizing && tool.toolType == ToolType::View) {
            drawToolPicture(painter, tool, wiggled);
        } else if (m_customizing && tool.image) {
            drawImage(painter, *tool.image, tool.rect, true, false);
        }
        double width = 0;
        const QString label = labelForTool(tool, false, &width);
        if (label.isEmpty())
            continue;
        // Centres the label on the picture, even if it is wider: a rectangle at x 20, 32 wide,
        // with a label of 50 puts the text at 11. In icon-only mode neither branch draws a label.
        if (m_displayMode == BWToolbarMode::IconAndText)
            drawLabel(painter, label, QPointF((tool.rect.width() - width) / 2 + tool.rect.x(), mode.top + 34), pressed);
        else if (m_displayMode == BWToolbarMode::TextOnly)
            drawLabel(painter, label, QPointF(tool.x, mode.top), pressed);
    }
    // The layout resets this rectangle to zero and fills it only when a marker is to be shown, so
    // tools can be hidden without one.
    if (m_overflowRect.x() != 0) {
        const bool pressed = m_clickIndex == m_overflowIndex && m_highlightTool;
        if (m_displayMode == BWToolbarMode::TextOnly)
            drawLabel(painter, QString::fromLatin1(kOverflowText), m_overflowRect.topLeft(), pressed);
        else if (const BWImage *more = imageNamed(QStringLiteral("MoreTool"), false))
            drawImage(painter, *more, m_overflowRect, true, pressed);
    }
}

// In text-only a tool is its label at its slot; otherwise its image or view.
QRectF BWToolbarView::hitRect(size_t index) const
{
    // The method is const for its callers, yet the lazy layout has to write the tool rectangles
    // before they can be read.
    const_cast<BWToolbarView *>(this)->layoutIfNeeded();
    if (index >= m_tools.size())
        return {};
    const Tool &tool = m_tools[index];
    if (m_displayMode != BWToolbarMode::TextOnly)
        return tool.rect;
    double width = 0;
    labelForTool(tool, false, &width);
    return QRectF(tool.x, 3, width, QFontMetricsF(labelFont()).height());
}

void BWToolbarView::invalTool(size_t index)
{
    // The marker has to be tested first, because its index is also that of a hidden tool, whose
    // own rectangle would be the wrong area to redraw.
    if (index == m_overflowIndex && m_overflowRect.x() != 0) {
        update(m_overflowRect.toAlignedRect());
        return;
    }
    if (index >= m_tools.size())
        return;
    const Tool &tool = m_tools[index];
    QRectF area = hitRect(index);
    // Widens the area to the centred label. For a rectangle at x 20, 32 wide, and a label of 50,
    // the left edge moves by 9 to 11 and the width becomes 50.
    if (m_displayMode == BWToolbarMode::IconAndText && tool.labelWidth > area.width()) {
        area.setLeft(area.left() - std::ceil((tool.labelWidth - area.width()) / 2));
        area.setWidth(tool.labelWidth);
    }
    // A preferences bar's selection reaches half a gap beyond the slot.
    if (m_isPreferences) {
        const double gap = metrics().gap;
        area.setLeft(std::min(area.left(), tool.x - std::floor(gap / 2)));
        area.setRight(std::max(area.right(), tool.x + std::max(tool.labelWidth, 32.0) + gap));
    }
    // Spans the full height so that label and picture are both covered, but leaves out the bottom
    // line, which does not change with a tool.
    update(QRectF(area.left(), 0, area.width(), height() - 1).toAlignedRect());
}

size_t BWToolbarView::toolIndexAtPoint(QPointF point) const
{
    const size_t shown = std::min(m_overflowIndex, m_tools.size());
    for (size_t index = 0; index < shown; ++index) {
        const QRectF rect = hitRect(index);
        // Tools run from left to right, so a point left of this one lies in a gap and no later
        // tool can contain it.
        if (point.x() < rect.left())
            return kNotFound;
        if (!rect.contains(point))
            continue;
        const Tool &tool = m_tools[index];
        // Disabled tools and spaces cannot be clicked, but while customizing they can be picked up
        // and dragged.
        if (!m_customizing && (!tool.isEnabled || tool.toolType == ToolType::Space ||
                               tool.toolType == ToolType::FlexibleSpace))
            return kNotFound;
        return index;
    }
    return kNotFound;
}

bool BWToolbarView::isPressedAt(QPointF point) const
{
    if (m_clickIndex == m_overflowIndex && m_overflowRect.x() != 0)
        return m_overflowRect.contains(point);
    // An index past the tools yields an empty rectangle, which contains no point.
    return hitRect(m_clickIndex).contains(point);
}

void BWToolbarView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    layoutIfNeeded();
    const QPointF point(std::floor(event->position().x()), std::floor(event->position().y()));
    if (m_customizing) {
        // With no click recorded, later move and release events are ignored here and the drag
        // alone is in charge.
        m_clickIndex = kNotFound;
        if (const size_t index = toolIndexAtPoint(point); index != kNotFound)
            startDragFromBar(index, point);
        return;
    }
    if (m_overflowRect.x() != 0 && m_overflowRect.contains(point)) {
        // toolIndexAtPoint returns only indices below m_overflowIndex, so this value cannot be
        // mistaken for a visible tool.
        m_clickIndex = m_overflowIndex;
    } else {
        m_clickIndex = toolIndexAtPoint(point);
        if (m_clickIndex == kNotFound)
            return;
    }
    m_highlightTool = true;
    invalTool(m_clickIndex);
}

void BWToolbarView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_clickIndex == kNotFound)
        return;
    const bool over = isPressedAt(event->position());
    // Redraws only when the pointer crosses the edge of the target, not on every move.
    if (over != m_highlightTool) {
        m_highlightTool = over;
        invalTool(m_clickIndex);
    }
}

void BWToolbarView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_clickIndex == kNotFound)
        return;
    const size_t clicked = m_clickIndex;
    // Released off the target: the click is dropped without an action. The last move already
    // redrew the tool as not pressed.
    if (!m_highlightTool) {
        m_clickIndex = kNotFound;
        return;
    }
    if (clicked == m_overflowIndex && m_overflowRect.x() != 0) {
        QWidget *top = window();
        top->isMaximized() ? top->showNormal() : top->showMaximized();
        m_highlightTool = false;
        // A maximised window shows no marker, also where its size stays.
        updateLayout();
    } else if (m_displayMode == BWToolbarMode::TextOnly && m_tools[clicked].toolType == ToolType::View) {
        // Views are not shown in text-only: show them, in every bar of the kind.
        updateDisplayMode(BWToolbarMode::IconAndText, true);
    } else {
        m_highlightTool = false;
        if (m_isPreferences) {
            // Both the old and the new selection need a redraw, so the old one is invalidated
            // before its index is overwritten.
            invalTool(m_prefSelection);
            m_prefSelection = clicked;
        }
        invalTool(clicked);
        // A tool without an action name still shows the press and, in a preferences bar, still
        // becomes the selection.
        if (!m_tools[clicked].item->actionName.isEmpty())
            m_delegate.toolbarAction(m_tools[clicked].item->actionName, *this);
    }
    m_clickIndex = kNotFound;
    m_highlightTool = false;
}

bool BWToolbarView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QString tip;
        const size_t shown = std::min(m_overflowIndex, m_tools.size());
        // Stops at the first tool under the pointer that has a tip; tools hidden by overflow are
        // not asked.
        for (size_t index = 0; index < shown && tip.isEmpty(); ++index)
            if (hitRect(index).contains(help->pos()))
                tip = m_tools[index].item->toolTip;
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    // The greys and the wiggle depend on whether the window is active, so the whole bar is
    // redrawn. The event still goes on to the base class.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return BWView::event(event);
}
