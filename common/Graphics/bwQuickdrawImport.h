#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>

class BWImage;

// QuickDraw pictures (PICT, versions 1 and 2) made into images: the picture's
// lines, shapes, text and bitmaps are drawn onto the one page of a temporary
// PDF file, from which the image is loaded. The bytes are outside input: a
// damaged picture gives no image and a logged reason, never a partial read.

// What a conversion reports beside its image.
struct QuickdrawConversion
{
    // The temporary PDF file, set before drawing starts; the caller decides
    // when to remove it. A failed conversion leaves no file behind.
    QString pdfPath;
    // Whether the picture declared version 2.
    bool version2 = false;
    // The size of the page drawn on: the picture's frame, grown to take in
    // bitmaps drawn outside it.
    QSizeF frameSize;
    // Why no image was made; empty on success.
    QString failure;
};

// The largest picture read: old pictures are at most a few megabytes, and the
// whole picture is kept in memory while it is drawn.
inline constexpr int64_t kMaxQuickdrawPictureBytes = 256ll << 20;

// The image of the picture in bytes (behind the 512-byte file header when
// hasHeader), or null; report, when given, receives the rest.
std::unique_ptr<BWImage> CreateImageFromQuickdrawPictCore(const uint8_t *bytes, uint64_t length, bool hasHeader,
                                                          QuickdrawConversion *report = nullptr);

// The same for a data object. No image is made otherwise: the toolkit has no
// decoder of its own to fall back on for a refused version-2 picture.
std::unique_ptr<BWImage> CreateImageFromQuickdrawPict(const QByteArray &data, bool hasHeader,
                                                      QuickdrawConversion *report = nullptr);
