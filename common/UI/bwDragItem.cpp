#include "bwDragItem.h"

#include "BWImage.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

BWDragItem::BWDragItem(std::unique_ptr<QMimeData> writer, const QRectF &draggingFrame, ImageProvider iconProvider)
    : m_writer(std::move(writer)), m_draggingFrame(draggingFrame), m_iconProvider(std::move(iconProvider))
{
}

const QPixmap &BWDragItem::iconComponent()
{
    if (!m_icon)
        m_icon = m_iconProvider ? m_iconProvider() : QPixmap();
    return *m_icon;
}

std::unique_ptr<BWDragItem> CreateDragItem(const QWidget *view, std::unique_ptr<QMimeData> writer,
                                           const BWImage &image, const QRectF &frame, double scale)
{
    const QWidget *window = view->window();
    const QPointF extent = view->mapTo(window, frame.bottomRight()) - view->mapTo(window, frame.topLeft());
    QSizeF size(extent.x(), extent.y());
    if (scale > 0.0 && scale < 1.0)
        size /= scale;
    // The image is a value whose copies share their pixels: the item keeps its own.
    return std::make_unique<BWDragItem>(std::move(writer), frame, [image, size] {
        QPixmap icon(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
        if (icon.isNull())
            return icon;
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        image.drawInRect(painter, QRectF(QPointF(0, 0), size));
        return icon;
    });
}
