#pragma once

#include "bwImageFormat.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

class BWFileSystem;
class BWImage;

// What the encoder is told beside the pixels.
struct ImageEncoderProperties
{
    std::optional<double> compressionQuality;  // lossy formats, 0 to 1
    std::optional<int> tiffCompression;        // 1 LZW
};

// How an image is to be encoded, and what came of it. The caller sets path
// (or none for bytes in data), format, quality and uniqueName.
struct ImageSaveInfo
{
    QString path;     // in and out: the path actually written
    QByteArray data;  // out: the bytes when there is no path (and on the bitmap route)
    ImageEncoderProperties properties;  // made during the save, cleared at its end
    // In and out: 0 chooses by transparency and the path's extension; 1 HEIC,
    // 2 JPEG, 3 PDF, 4 PNG, anything else TIFF.
    ImageFormat format = kImageFormatUnknown;
    QByteArray typeIdentifier;  // the encoder's format name
    QString extension;          // "heic", "jpg", "pdf", "png" or "tiff"
    QRectF bounds;              // 0, 0 and the pixel size; a PDF's page
    double quality = 0.0;       // 0 to 1; 1.0 unless a smaller file is wanted
    bool uniqueName = false;    // true keeps a file at the path and writes under a new unique name
    bool writeFailed = false;   // out: the encoder or the file write failed
};

// Encodes the image at width x height pixels (zero: the image's own size)
// into the file or the bytes that info describes. A file is written whole
// into a new file beside it first and replaces the old one (SafeFileReplace)
// only when complete, so that a failed save leaves the old file as it was.
// Sizes over the library's limits are refused.
bool SaveImageCore(const BWImage *image, ImageSaveInfo &info, int32_t width, int32_t height);
bool SaveImageCore(BWFileSystem &fileSystem, const BWImage *image, ImageSaveInfo &info, int32_t width,
                   int32_t height);

// The image's pixels (BWImage::bitmap) as TIFF; empty when it has none.
QByteArray TiffFromImage(const BWImage &image);

// Sets the encoder's format name, extension and properties from format and
// quality, gives the path that extension and, with uniqueName, a name no item
// in its folder uses.
void SetImageFileInfo(BWFileSystem &fileSystem, ImageSaveInfo &info);
