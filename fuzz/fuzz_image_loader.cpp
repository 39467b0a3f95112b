// Feeds any bytes to format recognition and to image loading. Recognition
// answers one of the format codes and leaves the PICT flag alone for data too
// short to look at; loading gives an image within the library's size limits,
// whose pixels can be had, or no image and a reason.

#include "BWImage.h"
#include "FuzzSupport.h"
#include "bwImageBitmaps.h"
#include "bwImageFormat.h"

#include <cstdint>

namespace {

// Pages of a PDF are rendered only up to this size, to keep each run short.
constexpr double kLargestRenderedSide = 2000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();

    bool pictHeader = true;
    const ImageFormat format = ImageFormatFromBuffer(data, size, &pictHeader);
    Check(format <= kImageFormatPICT);
    Check(size >= 20 || (format == kImageFormatUnknown && pictHeader));
    Check(!pictHeader || format == kImageFormatPICT || size < 20);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::unique_ptr<BWImage> image = BWImage::initWithData(bytes, QSizeF(), &error);
    if (!image) {
        Check(!error.isEmpty());
        return 0;
    }
    const QSizeF imageSize = image->size();
    Check(imageSize.width() > 0 && imageSize.height() > 0);
    const BWImageRep &rep = image->representations().front();
    if (rep.hasPixels()) {
        Check(ImageSizeAllowed(rep.bitmap.size()));
    } else if (imageSize.width() <= kLargestRenderedSide && imageSize.height() <= kLargestRenderedSide) {
        Check(!image->bitmap().isNull());
    }
    return 0;
}
