#pragma once

#include <QString>

#include <cstdint>

// The code by which import, export and the notebook's file references name an
// image format.
using ImageFormat = uint32_t;
enum : ImageFormat {
    kImageFormatUnknown = 0,
    kImageFormatHEIC = 1,
    kImageFormatJPEG = 2,  // JPEG 2000 data is reported as JPEG too
    kImageFormatPDF = 3,
    kImageFormatPNG = 4,
    kImageFormatTIFF = 5,
    kImageFormatBMP = 6,
    kImageFormatEMF = 7,
    kImageFormatGIF = 8,
    kImageFormatPICT = 9,
};

// The format of a file extension, case ignored: jpg, jpeg, png, pdf, tif, tiff
// and heic only; anything else is unknown.
ImageFormat ImageFormatFromExtension(const QString &extension);

// The format of data by its first bytes; under 20 bytes it is unknown. An EXIF
// JPEG is not recognised (only JFIF is). For data of 20 bytes or more
// pictHeader, when given, receives whether a QuickDraw picture was found behind
// a 512-byte file header.
ImageFormat ImageFormatFromBuffer(const uint8_t *bytes, uint64_t length, bool *pictHeader = nullptr);

// The header that picture files put before a QuickDraw picture.
inline constexpr uint64_t kPictFileHeaderLength = 512;

// Whether a QuickDraw picture's opcode stream, version 1 or 2, starts at byte
// 10 (behind the picture's size and frame).
bool IsQuickdrawPict(const uint8_t *bytes, uint64_t length);
