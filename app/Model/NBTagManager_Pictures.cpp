/*
 * Hands out tag pictures in two ways: as images kept in m_images, or painted straight onto the
 * caller's painter. Either way a guid leads to a tag, the tag to a picture index and the index to
 * a name, and DrawTagPicture paints by that name. The name is also the key of the kept images, so
 * the large and small size need different names.
 */
#include "Model/NBTagManager.h"

#include "Model/NBTagPictures.h"
#include "bwLog.h"

#include <QColor>
#include <QPainter>
#include <QPen>

// The tag pictures as the tag manager hands them out and draws them. The
// drawings themselves are in NBTagPictures.cpp.

namespace {

constexpr double kLargeSide = 24;
constexpr double kSmallSide = 16;
constexpr qreal kImageRatio = 2;
// Drawn for a tag nobody knows.
constexpr uint64_t kUnknownTagPicture = 23;
const QColor kFrameColor(204, 204, 204);

void DrawPictureBackground(QPainter &painter, const QRectF &rect, const QColor &fill)
{
    painter.save();
    painter.setPen(QPen(kFrameColor, 1));
    painter.setBrush(fill);
    // Half a unit inwards on each side keeps the pen, one unit wide, inside the rect: for 0 to 24
    // the line runs at 0.5 and 23.5.
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

} // namespace

QImage NBTagManager::imageForTag(const QString &guid, bool smallSize)
{
    if (guid.isEmpty())
        return {};
    const std::shared_ptr<NBTag> tag = tagForGuid(guid);
    if (!tag)
        LogString("Unknown tag guid");
    return imageForIndex(tag ? tag->imageIndex() : 0, smallSize);
}

QImage NBTagManager::imageForIndex(uint64_t index, bool smallSize)
{
    const QString name = imageNameForIndex(index, smallSize);
    if (const auto kept = m_images.constFind(name); kept != m_images.constEnd())
        return *kept;
    const double side = smallSize ? kSmallSide : kLargeSide;
    QImage image(QSize(int(side * kImageRatio), int(side * kImageRatio)), QImage::Format_ARGB32_Premultiplied);
    // With 48 by 48 pixels and ratio 2 the painter works in 24 by 24 units, so the rect below is
    // given in side, not in pixels.
    image.setDevicePixelRatio(kImageRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const bool drawn = DrawTagPicture(painter, name, QRectF(0, 0, side, side));
    painter.end();
    if (!drawn) {
        LogString("Can't load tag image");
        return {};
    }
    // A picture that failed is not kept, so the next request tries and logs again.
    m_images.insert(name, image);
    return image;
}

void NBTagManager::drawTag(QPainter &painter, const QString &guid, const QRectF &rect, bool smallSize)
{
    const std::shared_ptr<NBTag> tag = tagForGuid(guid);
    if (!tag && !guid.isEmpty())
        LogString("Unknown tag guid");
    if (tag) {
        drawTagWithIndex(painter, tag->imageIndex(), rect, smallSize);
        return;
    }
    if (m_drawBackground)
        DrawPictureBackground(painter, rect, Qt::white);
    DrawTagPicture(painter, imageNameForIndex(kUnknownTagPicture, smallSize), rect);
}

void NBTagManager::drawTagWithIndex(QPainter &painter, uint64_t index, const QRectF &rect, bool smallSize)
{
    const QString name = imageNameForIndex(index, smallSize);
    if (m_drawBackground) {
        const Kolor back = TagBackgroundKolor(TagPicture(index < kTagImageCount ? index : 0).backgroundIndex);
        DrawPictureBackground(painter, rect, QColor(back.red, back.green, back.blue));
    }
    // Drawn, not copied from the image, so that it stays sharp at any zoom.
    if (!DrawTagPicture(painter, name, rect))
        LogString("Can't load tag image");
}
