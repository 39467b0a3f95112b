#include "bwImageFormat.h"

#include <cstring>

namespace {

constexpr uint64_t kMinimumLength = 20;

bool StartsWith(const uint8_t *bytes, const char *prefix, uint64_t prefixLength)
{
    return std::memcmp(bytes, prefix, prefixLength) == 0;
}

uint32_t LittleEndian32(const uint8_t *bytes)
{
    return bytes[0] | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

ImageFormat FormatFromSignature(const uint8_t *bytes)
{
    if (StartsWith(bytes, "BM", 2))
        return kImageFormatBMP;
    if (StartsWith(bytes, "GIF", 3))
        return kImageFormatGIF;
    if (StartsWith(bytes, "%PDF", 4))
        return kImageFormatPDF;
    if (StartsWith(bytes, "\x00\x00\x00\x0C" "jP  \x0D\x0A\x87\x0A", 12))
        return kImageFormatJPEG;
    if (StartsWith(bytes, "II*\x00", 4) || StartsWith(bytes, "MM\x00*", 4))
        return kImageFormatTIFF;
    if (StartsWith(bytes, "\x89PNG\x0D\x0A\x1A\x0A", 8))
        return kImageFormatPNG;
    if (StartsWith(bytes, "\xFF\xD8\xFF\xE0", 4) && std::memcmp(bytes + 6, "JFIF", 4) == 0)
        return kImageFormatJPEG;
    return kImageFormatUnknown;
}

bool IsEmfHeader(const uint8_t *bytes, uint64_t length)
{
    return length >= 121 && LittleEndian32(bytes) == 1 && std::memcmp(bytes + 40, " EMF", 4) == 0 &&
           LittleEndian32(bytes + 44) == 0x00010000 && bytes[58] == 0 && bytes[59] == 0;
}

bool IsZeroFilled(const uint8_t *bytes, uint64_t length)
{
    for (uint64_t i = 0; i < length; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

} // namespace

ImageFormat ImageFormatFromExtension(const QString &extension)
{
    const QString lower = extension.toLower();
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg"))
        return kImageFormatJPEG;
    if (lower == QLatin1String("png"))
        return kImageFormatPNG;
    if (lower == QLatin1String("pdf"))
        return kImageFormatPDF;
    if (lower == QLatin1String("tiff") || lower == QLatin1String("tif"))
        return kImageFormatTIFF;
    if (lower == QLatin1String("heic"))
        return kImageFormatHEIC;
    return kImageFormatUnknown;
}

bool IsQuickdrawPict(const uint8_t *bytes, uint64_t length)
{
    if (length >= 12 && bytes[10] == 0x11 && bytes[11] == 0x01)
        return true;
    return length >= 42 && StartsWith(bytes + 10, "\x00\x11\x02\xFF\x0C\x00", 6);
}

ImageFormat ImageFormatFromBuffer(const uint8_t *bytes, uint64_t length, bool *pictHeader)
{
    if (!bytes || length < kMinimumLength)
        return kImageFormatUnknown;
    if (pictHeader)
        *pictHeader = false;
    if (const ImageFormat format = FormatFromSignature(bytes); format != kImageFormatUnknown)
        return format;
    if (std::memcmp(bytes + 4, "ftyp", 4) == 0 && std::memcmp(bytes + 8, "heic", 4) == 0)
        return kImageFormatHEIC;
    if (IsEmfHeader(bytes, length))
        return kImageFormatEMF;
    if (IsQuickdrawPict(bytes, length))
        return kImageFormatPICT;
    if (length >= kPictFileHeaderLength + 21 && IsZeroFilled(bytes, kPictFileHeaderLength) &&
        IsQuickdrawPict(bytes + kPictFileHeaderLength, length - kPictFileHeaderLength)) {
        if (pictHeader)
            *pictHeader = true;
        return kImageFormatPICT;
    }
    return kImageFormatUnknown;
}
