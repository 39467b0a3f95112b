#include "bwEmfOpenRecords.h"

#include "BWImage.h"
#include "BWPixmap.h"
#include "bwImageBitmaps.h"

#include <QByteArray>

#include <algorithm>
#include <bit>

namespace {

enum : uint32_t {
    kBitBlt = 76,
    kStretchBlt = 77,
    kMaskBlt = 78,
    kPlgBlt = 79,
    kSetDIBitsToDevice = 80,
    kStretchDIBits = 81,
    kAlphaBlend = 114,
    kTransparentBlt = 116,
};

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4, kBiPng = 5 };

constexpr int64_t kInfoHeaderBytes = 40;
constexpr int64_t kCoreHeaderBytes = 12;

// Where a bitmap record keeps what it draws.
struct BitmapFields
{
    QPointF origin;
    QSizeF destination;
    QSize source;
    uint32_t usage = 0;
    int64_t headerOffset = 0;
    int64_t headerBytes = 0;
    int64_t bitsOffset = 0;
    int64_t bitsBytes = 0;
};

// The fields at the offsets of the record's layout.
BitmapFields FieldsOf(const EmfRecord &record)
{
    BitmapFields fields;
    const auto take = [&](int64_t origin, QSizeF destination, QSize source, int64_t usage, int64_t header,
                          int64_t bits) {
        fields.origin = record.point(origin, true);
        fields.destination = destination;
        fields.source = source;
        fields.usage = record.u32(usage);
        fields.headerOffset = record.u32(header);
        fields.headerBytes = record.u32(header + 4);
        fields.bitsOffset = record.u32(bits);
        fields.bitsBytes = record.u32(bits + 4);
    };
    const auto size = [&](int64_t offset) { return QSize(record.s32(offset), record.s32(offset + 4)); };
    switch (record.type) {
    case kBitBlt:
    case kMaskBlt: take(24, size(32), size(32), 80, 84, 92); break;
    case kStretchBlt:
    case kAlphaBlend:
    case kTransparentBlt: take(24, size(32), size(100), 80, 84, 92); break;
    case kPlgBlt: {
        const QPointF first = record.point(24, true);
        const QSizeF spanned(record.point(32, true).x() - first.x(), record.point(40, true).y() - first.y());
        take(24, spanned, size(56), 92, 96, 104);
        break;
    }
    case kSetDIBitsToDevice: take(24, size(40), size(40), 64, 48, 56); break;
    case kStretchDIBits: take(24, size(72), size(40), 64, 48, 56); break;
    default: break;
    }
    return fields;
}

// A DIB header: an info header, or a core header of the old form.
struct DibHeader
{
    int64_t offset = 0;
    bool core = false;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = kBiRgb;
    int64_t imageSize = 0;
    int64_t colorsUsed = 0;
};

std::optional<DibHeader> ReadHeader(EmfImportState &state, const EmfRecord &record, const BitmapFields &fields)
{
    DibHeader header;
    header.offset = fields.headerOffset;
    if (!record.has(fields.headerOffset, fields.headerBytes) || !record.has(header.offset, 4)) {
        state.note("Bad count", "_ExtractImageFromBitmap");
        return std::nullopt;
    }
    header.core = record.u32(header.offset) < 13;
    const int64_t needed = header.core ? kCoreHeaderBytes : kInfoHeaderBytes;
    if (fields.headerBytes < needed || !record.has(header.offset, needed)) {
        state.note("Bad count", "_ExtractImageFromBitmap");
        return std::nullopt;
    }
    if (header.core) {
        state.note("Untested code", "_ExtractImageFromBitmap");
        header.width = record.u16(header.offset + 4);
        header.height = record.u16(header.offset + 6);
        header.bitCount = record.u16(header.offset + 10);
        return header;
    }
    header.width = record.s32(header.offset + 4);
    header.height = record.s32(header.offset + 8);
    header.bitCount = record.u16(header.offset + 14);
    header.compression = record.u32(header.offset + 16);
    header.imageSize = record.u32(header.offset + 20);
    header.colorsUsed = record.u32(header.offset + 32);
    return header;
}

// Reads the rows of a DIB: each row padded to four bytes, the first stored
// row the bottom one.
struct DibRows
{
    const EmfRecord &record;
    const DibHeader &header;
    int64_t bitsOffset;
    int64_t rowBytes;

    // The offset of the first byte of a pixel row counted from the top.
    int64_t rowAt(int64_t row) const { return bitsOffset + (header.height - 1 - row) * rowBytes; }
};

// Direct pixels of compression 0.
bool _FillPixmapWithKolor(EmfImportState &state, const DibRows &rows, BWPixmap &pixmap)
{
    const EmfRecord &record = rows.record;
    const uint32_t bitCount = rows.header.bitCount;
    if (bitCount != 1 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        state.note("Unexpected bitCount for nil compression", "_ExtractImageFromBitmap");
        return false;
    }
    if (bitCount == 32)
        state.note("Untested code", "_FillPixmapWithKolor");
    for (int64_t y = 0; y < rows.header.height; ++y) {
        const int64_t row = rows.rowAt(y);
        for (int64_t x = 0; x < rows.header.width; ++x) {
            Kolor kolor;
            switch (bitCount) {
            case 1: kolor = (record.u8(row + x / 8) >> (7 - x % 8)) & 1 ? kEmfBlack : kEmfWhite; break;
            case 16: {
                const uint16_t value = record.u16(row + 2 * x);
                kolor = Kolor(uint8_t(((value >> 10) & 31) * 255 / 31), uint8_t(((value >> 5) & 31) * 255 / 31),
                              uint8_t((value & 31) * 255 / 31), 100);
                break;
            }
            default: {
                const int64_t at = row + x * (bitCount / 8);
                kolor = Kolor(record.u8(at + 2), record.u8(at + 1), record.u8(at), 100);
                break;
            }
            }
            pixmap.setColor(kolor, QPointF(x, y));
        }
    }
    return true;
}

bool _FillPixmapWithIndexedColors(EmfImportState &state, const DibRows &rows, BWPixmap &pixmap)
{
    state.note("Untested code", "_FillPixmapWithIndexedColors");
    const EmfRecord &record = rows.record;
    const DibHeader &header = rows.header;
    if (header.colorsUsed == 0) {
        state.note("No colors in color table", "_FillPixmapWithIndexedColors");
        return false;
    }
    const int64_t table = header.offset + kInfoHeaderBytes;
    if (!record.has(table, 4 * header.colorsUsed)) {
        state.note("Bad count", "_FillPixmapWithIndexedColors");
        return false;
    }
    const bool fourBits = header.bitCount == 4;
    for (int64_t y = 0; y < header.height; ++y) {
        const int64_t row = rows.rowAt(y);
        for (int64_t x = 0; x < header.width; ++x) {
            const uint8_t byte = record.u8(row + (fourBits ? x / 2 : x));
            const int64_t index = fourBits ? (x % 2 ? byte & 0x0F : byte >> 4) : byte;
            const int64_t at = table + 4 * index;
            const Kolor kolor =
                index < header.colorsUsed ? Kolor(record.u8(at + 2), record.u8(at + 1), record.u8(at), 100) : kEmfWhite;
            pixmap.setColor(kolor, QPointF(x, y));
        }
    }
    return true;
}

uint32_t _ShiftForMask(EmfImportState &state, uint32_t mask)
{
    if (mask == 0) {
        state.note("Empty mask", "_ShiftForMask");
        return 0;
    }
    return uint32_t(std::countr_zero(mask));
}

bool _FillPixmapWithMaskedColors(EmfImportState &state, const DibRows &rows, BWPixmap &pixmap)
{
    const EmfRecord &record = rows.record;
    const DibHeader &header = rows.header;
    const int64_t masks = header.offset + kInfoHeaderBytes;
    if (!record.has(masks, 12)) {
        state.note("Bad count", "_FillPixmapWithMaskedColors");
        return false;
    }
    const uint32_t mask[3] = {record.u32(masks), record.u32(masks + 4), record.u32(masks + 8)};
    const uint32_t shift[3] = {_ShiftForMask(state, mask[0]), _ShiftForMask(state, mask[1]),
                               _ShiftForMask(state, mask[2])};
    const bool wide = header.bitCount == 32;
    for (int64_t y = 0; y < header.height; ++y) {
        const int64_t row = rows.rowAt(y);
        for (int64_t x = 0; x < header.width; ++x) {
            const uint32_t value = wide ? record.u32(row + 4 * x) : record.u16(row + 2 * x);
            const auto component = [&](int index) { return uint8_t((value & mask[index]) >> shift[index]); };
            pixmap.setColor(Kolor(component(0), component(1), component(2), 100), QPointF(x, y));
        }
    }
    return true;
}

// The pixels of a DIB of compression 0 or 3, or a null image after logging
// why.
QImage DecodeDib(EmfImportState &state, const EmfRecord &record, const DibHeader &header, const BitmapFields &fields)
{
    if (header.compression == kBiBitfields) {
        if (header.core) {
            state.note("Missing color table", "_ExtractImageFromBitmap");
            return QImage();
        }
        if (fields.usage != 0) {
            state.note("Unimplemented code", "_ExtractImageFromBitmap");
            return QImage();
        }
        if (header.bitCount != 4 && header.bitCount != 8 && header.bitCount != 16 && header.bitCount != 32) {
            state.note("Unexpected bitCount for index compression", "_ExtractImageFromBitmap");
            return QImage();
        }
    }
    if (header.height <= 0 || header.width <= 0)
        return QImage();
    if (!ImageSizeAllowed(QSize(int(std::min<int64_t>(header.width, kMaxImageSide + 1)),
                                int(std::min<int64_t>(header.height, kMaxImageSide + 1))))) {
        state.note("Bitmap too large", "_ExtractImageFromBitmap");
        return QImage();
    }
    const int64_t rowBytes = (header.width * header.bitCount + 31) / 32 * 4;
    if (rowBytes * header.height > fields.bitsBytes || !record.has(fields.bitsOffset, rowBytes * header.height)) {
        state.note("Bad count", "_ExtractImageFromBitmap");
        return QImage();
    }
    std::unique_ptr<BWPixmap> pixmap = BWPixmap::initWithSize(QSizeF(header.width, header.height));
    if (!pixmap)
        return QImage();
    const DibRows rows{record, header, fields.bitsOffset, rowBytes};
    bool filled = false;
    if (header.compression == kBiRgb)
        filled = _FillPixmapWithKolor(state, rows, *pixmap);
    else if (header.bitCount == 4 || header.bitCount == 8)
        filled = _FillPixmapWithIndexedColors(state, rows, *pixmap);
    else
        filled = _FillPixmapWithMaskedColors(state, rows, *pixmap);
    return filled ? pixmap->createCGImage() : QImage();
}

// The pixels of a JPEG or PNG payload of the header's image size.
QImage DecodeEmbedded(EmfImportState &state, const EmfRecord &record, const DibHeader &header,
                      const BitmapFields &fields)
{
    state.note("Untested code", "_ExtractImageFromBitmap");
    if (header.imageSize > fields.bitsBytes || !record.has(fields.bitsOffset, header.imageSize)) {
        state.note("Bad count", "_ExtractImageFromBitmap");
        return QImage();
    }
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(record.bytes + fields.bitsOffset),
                                                     qsizetype(header.imageSize));
    const std::unique_ptr<BWImage> image = BWImage::initWithData(bytes);
    if (!image) {
        state.note("PNG/JPEG create failed", "_ExtractImageFromBitmap");
        return QImage();
    }
    return image->bitmap();
}

void _DrawBitmap(EmfImportState &state, const EmfRecord &record)
{
    if (record.type != kBitBlt && record.type != kStretchDIBits && record.type != kAlphaBlend)
        state.note("Untested code", "_DrawBitmap");
    const BitmapFields fields = FieldsOf(record);
    if (fields.bitsBytes == 0 || fields.source.width() <= 0 || fields.source.height() <= 0)
        return;
    if (!record.has(fields.bitsOffset, fields.bitsBytes)) {
        state.note("Bad count", "_DrawBitmap");
        return;
    }
    const std::optional<DibHeader> header = ReadHeader(state, record, fields);
    if (!header)
        return;
    QImage pixels;
    switch (header->compression) {
    case kBiRgb:
    case kBiBitfields: pixels = DecodeDib(state, record, *header, fields); break;
    case kBiJpeg:
    case kBiPng: pixels = DecodeEmbedded(state, record, *header, fields); break;
    case kBiRle8:
    case kBiRle4:
    case 8:
    case 12:
    case 13: state.note("Unimplemented code", "_ExtractImageFromBitmap"); return;
    default: state.note("Unknown compression", "_ExtractImageFromBitmap"); return;
    }
    if (pixels.isNull()) {
        state.note("Bitmap extraction failed, or unhandled format", "_DrawBitmap");
        return;
    }
    // A bitmap is drawn at most one page unit a pixel: a destination larger
    // than the grid, or none, takes the grid's size.
    const QSizeF grid(header->width, header->height);
    QSizeF size = fields.destination;
    if (size.width() <= 0 || size.height() <= 0 || size.width() > grid.width() || size.height() > grid.height())
        size = grid;
    EmfDrawing drawing;
    drawing.action = EmfRecordAction::kImage;
    drawing.rect = QRectF(state.transformed(fields.origin), size);
    drawing.image = &pixels;
    if (ReachesPage(drawing.rect))
        _PdfDelegate(drawing, state.drawState, state.target);
}

} // namespace

void HandleBitmapRecord(EmfImportState &state, const EmfRecord &record)
{
    _DrawBitmap(state, record);
}
