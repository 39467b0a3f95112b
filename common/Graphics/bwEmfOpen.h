#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>

class BWImage;

// Windows enhanced metafiles made into images: the metafile's records are
// played twice, once to measure what they draw and once onto the one page of
// a temporary PDF file of exactly that size, from which the image is loaded.
// The bytes are outside input: every record is checked against its own size
// before it is read, and a record that does not hold what it names draws
// nothing while the others still draw.

// What a conversion reports beside its image.
struct EmfConversion
{
    // The temporary PDF file ("emf-import" in the temporary folder), left in
    // place for the caller; a failed conversion leaves no file behind.
    QString pdfPath;
    // The page in metafile units: the bounds of everything drawn.
    QRectF bounds;
    // Why no image was made; empty on success.
    QString failure;
};

// The largest metafile read: it is kept in memory while it is played.
inline constexpr int64_t kMaxEmfBytes = 256ll << 20;

// The image of the metafile in bytes, or null; report, when given, receives
// the rest.
std::unique_ptr<BWImage> CreateImageFromEmf(const uint8_t *bytes, uint64_t length, EmfConversion *report = nullptr);
std::unique_ptr<BWImage> CreateImageFromEmf(const QByteArray &data, EmfConversion *report = nullptr);
