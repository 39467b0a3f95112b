/*
 * Works out where a selection flash is drawn and runs it. The two free functions turn a drag-image
 * rectangle into the flashed rectangle and then into the area to redraw, while the animation hands
 * its progress to a client.
 */
#include "LBFlashAnimation.h"

#include <QEventLoop>

#include <cmath>

std::optional<QRectF> FlashRectForSelection(const QRectF &dragImageRect, bool insertionPoint)
{
    if (dragImageRect.height() <= 0.0)
        return std::nullopt;
    if (dragImageRect.width() > 0.0)
        return dragImageRect;
    // Only a caret may have no width: one at x 100 becomes a bubble from 92 to 108.
    if (!insertionPoint)
        return std::nullopt;
    return QRectF(dragImageRect.x() - kCaretFlashWidth / 2, dragImageRect.y(), kCaretFlashWidth,
                  dragImageRect.height());
}

QRectF FlashRedrawRect(const QRectF &flashRect, bool frame, double zoom)
{
    const double paddingY = frame ? kFlashPaddingFrameY : kFlashPaddingTextY;
    const QRectF room = flashRect.adjusted(-kFlashPaddingX, -paddingY, kFlashPaddingX, paddingY);
    // Zoom must not be 0. At zoom 1.5, an edge at 10.5 becomes 15.75, rounds to 16 and comes back
    // as about 10.67.
    const auto align = [zoom](double v) { return std::round(v * zoom) / zoom; };
    const QPointF topLeft(align(room.left()), align(room.top()));
    const QPointF bottomRight(align(room.right()), align(room.bottom()));
    return QRectF(topLeft, bottomRight);
}

LBFlashAnimation::LBFlashAnimation(LBFlashClient *client, QObject *parent)
    : QVariantAnimation(parent), m_client(client)
{
    setDuration(kFlashDuration);
    setStartValue(0.0);
    setEndValue(1.0);
    setEasingCurve(QEasingCurve::InOutQuad);
}

void LBFlashAnimation::runBlocking()
{
    QEventLoop loop;
    connect(this, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
    start();
    // If start() has already finished the animation, quit() came before exec() and has no effect,
    // so entering the loop would wait forever.
    if (state() == QAbstractAnimation::Running)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void LBFlashAnimation::updateCurrentValue(const QVariant &value)
{
    if (m_client)
        m_client->flashProgress(value.toDouble());
}
