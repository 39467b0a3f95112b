#include "BWPixmap.h"

#include "BWImage.h"
#include "bwLog.h"

#include <QPainter>

#include <vector>

namespace {

uint8_t Alpha(uint32_t pixel)
{
    return uint8_t(pixel);
}

uint32_t Pixel(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    return red << 24 | green << 16 | blue << 8 | alpha;
}

} // namespace

BWPixmap::BWPixmap(std::unique_ptr<BWBitmapContext> bitmap) : m_bitmap(std::move(bitmap))
{
}

std::unique_ptr<BWPixmap> BWPixmap::initWithSize(const QSizeF &size)
{
    std::unique_ptr<BWBitmapContext> bitmap = CreateQuartzBitmap(int(size.width()), int(size.height()));
    if (!bitmap)
        return nullptr;
    return std::unique_ptr<BWPixmap>(new BWPixmap(std::move(bitmap)));
}

std::unique_ptr<BWPixmap> BWPixmap::initWithImage(const BWImage &image)
{
    const QSizeF size = image.size();
    std::unique_ptr<BWPixmap> pixmap = initWithSize(size);
    if (!pixmap)
        return nullptr;
    pixmap->m_bitmap->paint([&](QPainter &painter) { image.drawInRect(painter, QRectF(QPointF(0, 0), size)); });
    return pixmap;
}

std::unique_ptr<BWPixmap> BWPixmap::initWithQuartzImage(const QImage &pixels)
{
    std::unique_ptr<BWPixmap> pixmap = initWithSize(pixels.size());
    if (pixmap)
        pixmap->m_bitmap->paint([&](QPainter &painter) { painter.drawImage(QPointF(0, 0), pixels); });
    return pixmap;
}

std::unique_ptr<BWPixmap> BWPixmap::copy() const
{
    std::unique_ptr<BWPixmap> copy = initWithSize(size());
    if (copy)
        copy->copyPixelsFromBitmap(*m_bitmap);
    return copy;
}

bool BWPixmap::getPixelColor(uint32_t &pixel, int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_bitmap->width() || y >= m_bitmap->height()) {
        pixel = 0;
        return false;
    }
    pixel = m_bitmap->pixelAt(x, y);
    if (m_pixmapMode == kPixmapMask) {
        const uint32_t grey = 255u - Alpha(pixel);
        pixel = Pixel(grey, grey, grey, 255);
    }
    return true;
}

Kolor BWPixmap::kolorAtPoint(const QPointF &point) const
{
    uint32_t pixel = 0;
    getPixelColor(pixel, int32_t(point.x()), int32_t(point.y()));
    const uint32_t alpha = Alpha(pixel);
    if (pixel == 0 || alpha == 0)
        return kNoKolor;
    const uint32_t red = pixel >> 24;
    const uint32_t green = (pixel >> 16) & 0xFF;
    const uint32_t blue = (pixel >> 8) & 0xFF;
    if (alpha == 255)
        return Kolor(uint8_t(red), uint8_t(green), uint8_t(blue), 100);
    // 6579400 / 2^24 is 100 / 255 in fixed point.
    return Kolor(uint8_t(red * 255 / alpha), uint8_t(green * 255 / alpha), uint8_t(blue * 255 / alpha),
                 uint8_t((uint64_t{alpha} * 6579400) >> 24));
}

uint32_t PixelFromKolor(Kolor kolor)
{
    if (!KolorIsValid(kolor))
        return 0;
    if (kolor.alphaPercent == 100)
        return Pixel(kolor.red, kolor.green, kolor.blue, 255);
    const uint32_t alpha = uint32_t{kolor.alphaPercent} * 255 / 100;
    return Pixel(kolor.red * alpha / 255, kolor.green * alpha / 255, kolor.blue * alpha / 255, alpha);
}

void BWPixmap::setColor(Kolor kolor, const QPointF &point)
{
    const auto x = int32_t(point.x());
    const auto y = int32_t(point.y());
    if (x >= 0 && y >= 0 && x < m_bitmap->width() && y < m_bitmap->height())
        m_bitmap->setPixelAt(x, y, PixelFromKolor(kolor));
}

void BWPixmap::copyPixelsFromBitmap(const BWBitmapContext &other)
{
    if (other.width() != m_bitmap->width() || other.height() != m_bitmap->height() ||
        other.rowBytes() != m_bitmap->rowBytes()) {
        LogString("Bitmaps not same size");
        return;
    }
    std::copy_n(other.pixels(), size_t(other.rowBytes()) * size_t(other.height()), m_bitmap->pixels());
    m_alphaSet = false;
}

bool BWPixmap::hasAlpha()
{
    if (!m_alphaSet) {
        m_hasAlpha = false;
        for (int y = 0; y < m_bitmap->height() && !m_hasAlpha; ++y) {
            for (int x = 0; x < m_bitmap->width(); ++x) {
                if (Alpha(m_bitmap->pixelAt(x, y)) != 255) {
                    m_hasAlpha = true;
                    break;
                }
            }
        }
        m_alphaSet = true;
    }
    return m_hasAlpha;
}

int64_t BWPixmap::pixelCount() const
{
    if (!transparencyKnown())
        return int64_t{m_bitmap->width()} * m_bitmap->height();
    int64_t count = 0;
    for (int y = 0; y < m_bitmap->height(); ++y) {
        for (int x = 0; x < m_bitmap->width(); ++x)
            count += Alpha(m_bitmap->pixelAt(x, y)) != 0;
    }
    return count;
}

QPoint BWPixmap::centerOfMass() const
{
    const int width = m_bitmap->width();
    const int height = m_bitmap->height();
    if (!transparencyKnown())
        return QPoint(width / 2, height / 2);
    std::vector<int64_t> columns(size_t(width), 0);
    std::vector<int64_t> rows(size_t(height), 0);
    int64_t visible = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (Alpha(m_bitmap->pixelAt(x, y)) != 0) {
                ++columns[size_t(x)];
                ++rows[size_t(y)];
                ++visible;
            }
        }
    }
    if (visible == 0)
        return QPoint(0, 0);
    // Positions count from 1 so that column 0 weighs in.
    const auto mean = [visible](const std::vector<int64_t> &counts) {
        int64_t sum = 0;
        for (size_t i = 0; i < counts.size(); ++i)
            sum += int64_t(i + 1) * counts[i];
        return int(sum / visible - 1);
    };
    return QPoint(mean(columns), mean(rows));
}

std::unique_ptr<BWImage> BWPixmap::createImage() const
{
    const QImage pixels = createCGImage();
    return pixels.isNull() ? nullptr : BWImage::initWithCGImage(pixels, QSizeF(size()));
}

QImage BWPixmap::createCGImage() const
{
    return m_bitmap->image();
}
