/*
 * Turns a press and release on one header into a toggle of its level, and a plain Escape into an
 * undo of typed text. The press records the level and the top of its header; moves only switch the
 * highlight, and the position of the release decides whether to toggle.
 */
#include "BWPropertyView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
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
        // Runs before m_pressedLevel is cleared: the animation plays inside this call, and
        // paintEvent moves the triangle of the pressed level only.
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
    // m_pressedLevel stays set, so dragging back onto the header highlights it again and a release
    // there still toggles.
    m_isPressed = false;
    update(pressedHeaderRect().toAlignedRect());
}

// A field's text as the program last set it is the start of its undo
// history: undoing everything typed since gives it back.
void BWPropertyView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        BWView::keyPressEvent(event);
        return;
    }
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused == this || !isAncestorOf(focused))
        return;
    // The focus may be on a widget inside the field, so the search climbs from it and stops before
    // this view.
    for (QWidget *widget = focused; widget && widget != this; widget = widget->parentWidget()) {
        if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            while (field->isUndoAvailable())
                field->undo();
            field->setModified(false);
            return;
        }
    }
}
