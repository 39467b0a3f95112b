#pragma once

#include <QImage>
#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

// Bitmaps the library allocates, and the largest image it reads or makes:
// bytes from files are outside input, and a damaged or hostile header must not
// make it allocate gigabytes.
// A bitmap of kMaxImagePixels takes 512 MB; a file may be a small PNG that
// claims that many pixels, or a PDF of one huge page.
inline constexpr int kMaxImageSide = 32767;
inline constexpr int64_t kMaxImagePixels = 128'000'000;
// The largest image or PDF file read, whole, into memory.
inline constexpr int64_t kMaxImageFileSize = 1ll << 30;

// Whether a bitmap of that many pixels may be made: both sides 1 to
// kMaxImageSide and at most kMaxImagePixels in all.
bool ImageSizeAllowed(const QSize &size);

// The bytes of a bitmap row of 4-byte pixels: 4 x width rounded up to a
// multiple of 16.
int BitmapRowBytes(int width);

// The bytes of an image or PDF file: a regular file (never a FIFO or a device,
// which could block or never end) or one of the application's resources
// (":/..."), of at most kMaxImageFileSize bytes. None,
// with the reason in error when one is given, otherwise.
std::optional<QByteArray> ReadImageFile(const QString &path, QString *error = nullptr);

// A new transparent bitmap (premultiplied ARGB, rows of BitmapRowBytes); a null
// image when the size is not allowed or the memory cannot be had.
QImage CreateImageBitmap(const QSize &size);
