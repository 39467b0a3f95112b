#include "BWBitmapContext.h"

#include "bwImageBitmaps.h"
#include "bwMemory.h"

#include <QPainter>
#include <QtEndian>

#include <cstdlib>
#include <cstring>

namespace {

// The toolkit's RGBA bytes and the bitmap's ABGR bytes are each other's
// reverse, so one byte swap per pixel converts either way.
void SwapRows(const uint8_t *source, int sourceRowBytes, uint8_t *target, int targetRowBytes, int width,
              int height)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t *from = source + y * sourceRowBytes;
        uint8_t *to = target + y * targetRowBytes;
        for (int x = 0; x < width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, from + 4 * x, 4);
            pixel = qbswap(pixel);
            std::memcpy(to + 4 * x, &pixel, 4);
        }
    }
}

} // namespace

BWBitmapContext::BWBitmapContext(int width, int height, int rowBytes, uint8_t *pixels)
    : m_width(width), m_height(height), m_rowBytes(rowBytes), m_pixels(pixels)
{
}

BWBitmapContext::~BWBitmapContext()
{
    free(m_pixels);
}

std::unique_ptr<BWBitmapContext> CreateQuartzBitmap(int width, int height)
{
    if (!ImageSizeAllowed(QSize(width, height)))
        return nullptr;
    const int rowBytes = BitmapRowBytes(width);
    auto *pixels = static_cast<uint8_t *>(AllocateAndClearMemory(uint64_t(rowBytes) * uint64_t(height)));
    if (!pixels)
        return nullptr;
    return std::unique_ptr<BWBitmapContext>(new BWBitmapContext(width, height, rowBytes, pixels));
}

uint32_t BWBitmapContext::pixelAt(int x, int y) const
{
    return qFromLittleEndian<uint32_t>(m_pixels + y * m_rowBytes + 4 * x);
}

void BWBitmapContext::setPixelAt(int x, int y, uint32_t pixel)
{
    qToLittleEndian(pixel, m_pixels + y * m_rowBytes + 4 * x);
}

QImage BWBitmapContext::image() const
{
    QImage image(m_width, m_height, QImage::Format_RGBA8888_Premultiplied);
    if (!image.isNull())
        SwapRows(m_pixels, m_rowBytes, image.bits(), int(image.bytesPerLine()), m_width, m_height);
    return image;
}

void BWBitmapContext::paint(const std::function<void(QPainter &painter)> &drawing)
{
    QImage canvas = image();
    if (canvas.isNull())
        return;
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawing(painter);
    }
    SwapRows(canvas.constBits(), int(canvas.bytesPerLine()), m_pixels, m_rowBytes, m_width, m_height);
}
