#pragma once

#include <QMimeData>
#include <QPixmap>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class BWImage;
class QWidget;

// One dragged thing: the data it offers the receiver (its pasteboard writer),
// the frame it is dragged from, in its view's coordinates, and the image that
// stands for it under the pointer (its icon component), made only when the
// drag first asks for it.
class BWDragItem
{
public:
    using ImageProvider = std::function<QPixmap()>;

    BWDragItem(std::unique_ptr<QMimeData> writer, const QRectF &draggingFrame, ImageProvider iconProvider);

    QMimeData *writer() const { return m_writer.get(); }
    // The writer, handed to the drag that carries it (a QDrag owns its data).
    std::unique_ptr<QMimeData> takeWriter() { return std::move(m_writer); }
    const QRectF &draggingFrame() const { return m_draggingFrame; }
    // The icon component, made on the first call and kept.
    const QPixmap &iconComponent();

private:
    std::unique_ptr<QMimeData> m_writer;
    QRectF m_draggingFrame;
    ImageProvider m_iconProvider;
    std::optional<QPixmap> m_icon;
};

// A drag item for the writer dragged from the frame of the view. Its icon shows
// the image drawn at origin zero at the frame's size in the view's window's
// coordinates, that size divided by the scale when the scale is below 1.0.
std::unique_ptr<BWDragItem> CreateDragItem(const QWidget *view, std::unique_ptr<QMimeData> writer,
                                           const BWImage &image, const QRectF &frame, double scale);
