#include "BWPropertyView.h"

#include <QMouseEvent>

QRectF BWPropertyView::pressedHeaderRect() const
{
    return {0.0, m_topOfPressedHeader, double(width()), kHeaderHeight};
}

void BWPropertyView::mousePressEvent(QMouseEvent *event)
{
    QRectF header;
    const int64_t level = levelForPoint(event->position(), &header);
    if (level < 0)
        return;
    m_pressedLevel = level;
    m_topOfPressedHeader = header.y();
    m_isPressed = true;
    update(pressedHeaderRect().toAlignedRect());
}

void BWPropertyView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedLevel < 0)
        return;
    const bool inside = pressedHeaderRect().contains(event->position());
    if (inside == m_isPressed)
        return;
    m_isPressed = inside;
    update(pressedHeaderRect().toAlignedRect());
}

void BWPropertyView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressedLevel < 0)
        return;
    if (pressedHeaderRect().contains(event->position())) {
        toggleLevelOpen(uint64_t(m_pressedLevel));
    }
    m_isPressed = false;
    m_pressedLevel = -1;
    update();
}

void BWPropertyView::leaveEvent(QEvent *event)
{
    BWView::leaveEvent(event);
    if (!m_isPressed)
        return;
    m_isPressed = false;
    update(pressedHeaderRect().toAlignedRect());
}
