#include "bwImageSaving.h"

#include "BWFileSystem.h"
#include "BWImage.h"
#include "BWReplacementFile.h"
#include "bwImageBitmaps.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwUniqueName.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int kTiffLzwCompression = 1;

bool IsBitmapRouteFormat(ImageFormat format)
{
    return format == kImageFormatJPEG || format == kImageFormatPNG || format >= kImageFormatTIFF;
}

// The format that format 0 stands for, by the pixels' transparency and the
// path's extension.
ImageFormat ChosenFormat(bool opaque, const QString &path)
{
    const QString extension = pathExtension(path).toLower();
    if (extension == QLatin1String("png"))
        return kImageFormatPNG;
    if (extension == QLatin1String("jpg"))
        return kImageFormatJPEG;
    if (opaque)
        return kImageFormatJPEG;
    return extension.isEmpty() ? kImageFormatPNG : kImageFormatTIFF;
}

// The pixels of exactly that size that the image already has: the last such
// bitmap, else its first representation's pixels when they have the size.
std::optional<QImage> PixelsOfSize(const BWImage &image, const QSize &size)
{
    const std::vector<BWImageRep> &reps = image.representations();
    for (auto rep = reps.rbegin(); rep != reps.rend(); ++rep) {
        if (rep->hasPixels() && rep->bitmap.size() == size)
            return rep->bitmap;
    }
    QImage pixels = image.bitmap();
    if (!pixels.isNull() && pixels.size() == size)
        return pixels;
    return std::nullopt;
}

bool EncodePdf(const QImage &pixels, const QRectF &bounds, QBuffer &buffer)
{
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(bounds.size(), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setClipRect(bounds);
    painter.drawImage(bounds, pixels);
    return painter.end();
}

// The encoded bytes; none when there is no encoder for the format or it fails.
std::optional<QByteArray> Encode(const QImage &pixels, const ImageSaveInfo &info)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (info.format == kImageFormatPDF)
        return EncodePdf(pixels, info.bounds, buffer) ? std::optional(encoded) : std::nullopt;
    QImageWriter writer(&buffer, info.typeIdentifier);
    if (!writer.canWrite())
        return std::nullopt;
    if (info.properties.compressionQuality)
        writer.setQuality(int(std::lround(*info.properties.compressionQuality * 100.0)));
    writer.setCompression(info.properties.tiffCompression.value_or(0));
    if (!writer.write(pixels))
        return std::nullopt;
    return encoded;
}

// Writes the bytes as a new version of the file, which takes the target's
// place only once it is complete.
bool WriteImageFile(BWFileSystem &fileSystem, const QByteArray &data, const QString &path)
{
    const std::unique_ptr<BWReplacementFile> file = BWReplacementFile::create(path);
    return file && file->write(data) && file->replaceTarget(nullptr, fileSystem) && fileSystem.fileExists(path);
}

// Encodes the pixels as info says and hands the bytes out or writes them.
bool Deliver(BWFileSystem &fileSystem, const QImage &pixels, ImageSaveInfo &info, bool dataWithPath)
{
    const std::optional<QByteArray> encoded = Encode(pixels, info);
    if (!encoded) {
        info.writeFailed = true;
        return false;
    }
    if (info.path.isEmpty() || dataWithPath)
        info.data = *encoded;
    if (info.path.isEmpty())
        return true;
    if (!WriteImageFile(fileSystem, *encoded, info.path)) {
        info.writeFailed = true;
        return false;
    }
    return true;
}

bool SaveThroughRoutes(BWFileSystem &fileSystem, const BWImage &image, ImageSaveInfo &info, const QSize &size)
{
    // The bitmap route hands over pixels the image already has at that size.
    const QSizeF imageSize = image.size();
    if (IsBitmapRouteFormat(info.format) && size == QSize(int(imageSize.width()), int(imageSize.height()))) {
        if (const std::optional<QImage> pixels = PixelsOfSize(image, size)) {
            SetImageFileInfo(fileSystem, info);
            return Deliver(fileSystem, *pixels, info, true);
        }
    }
    QImage pixels = image.bitmap();
    if (pixels.isNull())
        return false;
    if (info.format == kImageFormatUnknown)
        info.format = ChosenFormat(!pixels.hasAlphaChannel(), info.path);
    SetImageFileInfo(fileSystem, info);
    if (info.format != kImageFormatPDF && pixels.size() != size) {
        pixels = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (pixels.isNull())
            return false;
    }
    return Deliver(fileSystem, pixels, info, false);
}

} // namespace

void SetImageFileInfo(BWFileSystem &fileSystem, ImageSaveInfo &info)
{
    switch (info.format) {
    case kImageFormatHEIC:
        info.extension = QStringLiteral("heic");
        info.typeIdentifier = "heic";
        if (info.quality == 0.0)
            info.quality = 2e-7;
        else if (info.quality > 1.0)
            info.quality = 1.0;
        info.properties.compressionQuality = info.quality;
        break;
    case kImageFormatJPEG:
        info.extension = QStringLiteral("jpg");
        info.typeIdentifier = "jpeg";
        info.quality = std::clamp(info.quality, 0.0, 1.0);
        info.properties.compressionQuality = info.quality;
        break;
    case kImageFormatPDF:
        info.extension = QStringLiteral("pdf");
        info.typeIdentifier = "pdf";
        break;
    case kImageFormatPNG:
        info.extension = QStringLiteral("png");
        info.typeIdentifier = "png";
        break;
    default:
        info.extension = QStringLiteral("tiff");
        info.typeIdentifier = "tiff";
        if (info.quality >= 1.0)
            info.properties.tiffCompression = kTiffLzwCompression;
        break;
    }
    if (info.path.isEmpty())
        return;
    if (pathExtension(info.path).compare(info.extension, Qt::CaseInsensitive) != 0)
        info.path = stringByReplacingExtension(info.path, info.extension);
    if (info.uniqueName)
        info.path = UniqueFileNameCore(fileSystem, QFileInfo(info.path).path(), fileNameMinusExtension(info.path),
                                       info.extension);
}

bool SaveImageCore(const BWImage *image, ImageSaveInfo &info, int32_t width, int32_t height)
{
    return SaveImageCore(BWFileSystem::defaultFileSystem(), image, info, width, height);
}

bool SaveImageCore(BWFileSystem &fileSystem, const BWImage *image, ImageSaveInfo &info, int32_t width,
                   int32_t height)
{
    if (!image)
        return false;
    if (width == 0 || height == 0) {
        const QSizeF size = image->size();
        width = int32_t(size.width());
        height = int32_t(size.height());
    }
    info.bounds = QRectF(0, 0, width, height);
    bool saved = false;
    if (ImageSizeAllowed(QSize(width, height)))
        saved = SaveThroughRoutes(fileSystem, *image, info, QSize(width, height));
    info.properties = ImageEncoderProperties();
    return saved;
}

QByteArray TiffFromImage(const BWImage &image)
{
    const QImage pixels = image.bitmap();
    if (pixels.isNull())
        return QByteArray();
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "tiff").write(pixels)) {
        LogString("TIFFRepresentation failed");
        return QByteArray();
    }
    return tiff;
}
