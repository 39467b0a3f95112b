#include "bwImageBitmaps.h"

#include "bwMemory.h"

#include <cstdlib>

bool ImageSizeAllowed(const QSize &size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxImageSide &&
           size.height() <= kMaxImageSide && int64_t{size.width()} * size.height() <= kMaxImagePixels;
}

int BitmapRowBytes(int width)
{
    return (4 * width + 15) / 16 * 16;
}

QImage CreateImageBitmap(const QSize &size)
{
    if (!ImageSizeAllowed(size))
        return QImage();
    const int rowBytes = BitmapRowBytes(size.width());
    auto *pixels = static_cast<uchar *>(AllocateAndClearMemory(uint64_t(rowBytes) * uint64_t(size.height())));
    if (!pixels)
        return QImage();
    return QImage(pixels, size.width(), size.height(), rowBytes, QImage::Format_ARGB32_Premultiplied, free,
                  pixels);
}
