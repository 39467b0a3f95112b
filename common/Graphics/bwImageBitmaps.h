#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>

// Bitmaps the library allocates, and the largest image it reads or makes:
// bytes from files are outside input, and a damaged or hostile header must not
// make it allocate gigabytes.
inline constexpr int kMaxImageSide = 32767;
inline constexpr int64_t kMaxImagePixels = 256'000'000;

// Whether a bitmap of that many pixels may be made: both sides 1 to
// kMaxImageSide and at most kMaxImagePixels in all.
bool ImageSizeAllowed(const QSize &size);

// The bytes of a bitmap row of 4-byte pixels: 4 x width rounded up to a
// multiple of 16.
int BitmapRowBytes(int width);

// A new transparent bitmap (premultiplied ARGB, rows of BitmapRowBytes); a null
// image when the size is not allowed or the memory cannot be had.
QImage CreateImageBitmap(const QSize &size);
