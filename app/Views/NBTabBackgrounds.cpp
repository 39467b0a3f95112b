#include "Views/NBTabBackgrounds.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Room around the rectangle for the outline's half width and its antialiasing.
constexpr int kImageMargin = 3;
// More looks than a navigator shows at once: the oldest are dropped.
constexpr size_t kMostKeptLooks = 64;

} // namespace

void NBTabBackgrounds::draw(QPainter &painter, const QRectF &rect, const Look &look, const Painting &paint)
{
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || !painter.device() || painter.device()->devicePixelRatioF() != 1
        || rect.isEmpty()) {
        paint(painter, rect);
        return;
    }
    const QPointF corner = transform.map(rect.topLeft());
    const QPointF pixel(std::floor(corner.x()), std::floor(corner.y()));
    const QPointF offset = corner - pixel;
    auto kept = std::find_if(m_kept.begin(), m_kept.end(),
                             [&](const Kept &entry) { return entry.look == look && entry.offset == offset; });
    if (kept == m_kept.end()) {
        if (m_kept.size() >= kMostKeptLooks)
            m_kept.erase(m_kept.begin());
        const QSize size(int(std::ceil(offset.x() + look.size.width() + look.outlineWidth)) + 2 * kImageMargin,
                         int(std::ceil(offset.y() + look.size.height() + look.outlineWidth)) + 2 * kImageMargin);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter imagePainter(&image);
        imagePainter.setRenderHints(painter.renderHints());
        paint(imagePainter, QRectF(QPointF(kImageMargin, kImageMargin) + offset, look.size));
        imagePainter.end();
        m_kept.push_back({look, offset, std::move(image)});
        kept = m_kept.end() - 1;
    }
    // The image's corner at a whole device pixel, back in the painter's points.
    painter.drawImage(rect.topLeft() - offset - QPointF(kImageMargin, kImageMargin), kept->image);
}
