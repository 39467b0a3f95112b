/*
 * Paints along two paths: an upright, opaque picture is stretched straight into the widget, while
 * others go through a turned painter. Rotation and opacity are read from the note at each paint,
 * so after changing them an update() is enough.
 */
#include "Views/NBImageView.h"

#include "Model/NBImageNote.h"

#include "BWImage.h"
#include "bwGraphics.h"

#include <QPainter>

NBImageView::NBImageView(NBImageNote &note, std::shared_ptr<BWImage> image, QWidget *parent)
    : QWidget(parent), m_note(note), m_image(std::move(image))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NBImageView::paintEvent(QPaintEvent *)
{
    if (!m_image)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    const double opacity = m_note.effectiveOpacity();
    if (m_note.rotation() == 0 && opacity == 1.0) {
        m_image->drawInRect(painter, bounds);
        return;
    }
    const double degrees = RotationDegrees(m_note.rotation());
    QPointF center;
    const QRectF drawn = FrameForRotatedImage(m_image->size(), degrees, bounds, &center);
    // y grows downwards here, so Qt's positive angle already turns clockwise.
    painter.translate(center);
    // The last call applies first: the centre moves to the origin, the picture turns, then it
    // moves back.
    painter.rotate(degrees);
    painter.translate(-center);
    painter.setOpacity(opacity);
    m_image->drawInRect(painter, drawn);
}
