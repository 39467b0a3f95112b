/*
 * Keeps one image and paints it fitted inside the widget with a thin frame; painting and
 * imageRect() share the same rectangle.
 */
#include "Views/NBTemplatePreview.h"

#include "bwGraphics.h"

#include <QPainter>

void NBTemplatePreview::setImage(const QImage &image)
{
    m_image = image;
    update();
}

QRectF NBTemplatePreview::imageRect() const
{
    QRectF rect(QPointF(0, 0), QSizeF(m_image.size()));
    CenterRectangle(rect, QRectF(rect.topLeft(), QSizeF(size())).adjusted(1, 1, -1, -1));
    return rect;
}

void NBTemplatePreview::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    const QRectF rect = imageRect();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(rect, m_image);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so half a point of inset keeps the line within the picture's own
    // edge.
    painter.drawRect(rect.toRect().toRectF().adjusted(0.5, 0.5, -0.5, -0.5));
}
