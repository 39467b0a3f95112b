#include "bwQuickdrawPicture.h"

#include "bwImageBitmaps.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

const QString kBadPixMap = QStringLiteral("unknown pixmap structure");
const QString kUnimplemented = QStringLiteral("Unimplemented code");

constexpr int64_t kBitMapHeader = 10;
constexpr int64_t kPixMapHeader = 46;
constexpr int64_t kBaseAddress = 0x000000FF;
// Rows of fewer bytes are never packed.
constexpr int kShortestPackedRow = 8;
// Longer rows give their packed length in a word, shorter ones in a byte.
constexpr int kLongestByteCountedRow = 250;
// Two bytes of PackBits (a repeat flag and its byte) make at most 128.
constexpr int64_t kMostPackBitsExpansion = 64;

int64_t Refuse(PictureStatus &status)
{
    status.fail(kBadPixMap);
    return -1;
}

// The header of a bit map or pixel map, read from the record at offset.
struct MapHeader
{
    bool pixMap = false;
    int rowBytes = 0;
    QRect bounds;           // left, top inclusive; right, bottom exclusive
    int packType = 0;
    int pixelSize = 1;
    int componentCount = 1;
    int64_t tableOffset = -1;  // the colour table's entries, when there is one
    int64_t tableCount = 0;
    int64_t next = 0;       // after the header and colour table
};

QRect BoundsAt(const PictureStatus &status, int64_t offset)
{
    const int top = status.s16At(offset);
    const int left = status.s16At(offset + 2);
    const int bottom = status.s16At(offset + 4);
    const int right = status.s16At(offset + 6);
    return QRect(left, top, right - left, bottom - top);
}

// Reads the header at offset (after any base address); false after failing.
bool ReadHeader(PictureStatus &status, int64_t offset, bool hasBase, MapHeader &header)
{
    if (!status.has(offset, kBitMapHeader))
        return Refuse(status), false;
    const uint16_t rowBytes = status.u16At(offset);
    header.pixMap = rowBytes & 0x8000;
    header.rowBytes = rowBytes & 0x7FFF;
    header.bounds = BoundsAt(status, offset + 2);
    // Rectangles meet only when ordered: a bitmap is never turned inside out.
    if (header.bounds.height() < 0 || header.bounds.width() < 0)
        return Refuse(status), false;
    if (!header.pixMap) {
        if (hasBase)
            return Refuse(status), false;
        header.next = offset + kBitMapHeader;
        return true;
    }
    if (!status.evenOffset(offset) || !status.has(offset, kPixMapHeader))
        return Refuse(status), false;
    header.packType = status.u16At(offset + 12);
    header.pixelSize = status.u16At(offset + 28);
    header.componentCount = status.u16At(offset + 30);
    header.next = offset + kPixMapHeader;
    if (hasBase)
        return true;
    // Seed, flags and the highest entry's index, then value, red, green and
    // blue words per entry.
    if (!status.has(header.next, 8))
        return Refuse(status), false;
    header.tableCount = int64_t(status.u16At(header.next + 6)) + 1;
    header.tableOffset = header.next + 8;
    header.next = header.tableOffset + 8 * header.tableCount;
    if (!status.has(header.tableOffset, 8 * header.tableCount))
        return Refuse(status), false;
    return true;
}

// The offset after the region at offset; -1 after failing.
int64_t SkipRegion(PictureStatus &status, int64_t offset)
{
    if (!status.has(offset, 2))
        return Refuse(status);
    const int64_t size = status.s16At(offset);
    // A region counts its own size word.
    if (size < 2 || !status.has(offset, size))
        return Refuse(status);
    return offset + size;
}

// How the rows of pixel data are stored.
enum class RowStorage { kPlain, kPacked, kThreeQuarters };

// Measuring a record and drawing it read its rows by this one rule.
RowStorage StorageOf(const MapHeader &header, bool hasBase)
{
    if (header.rowBytes < kShortestPackedRow || (header.pixMap && header.packType == 1))
        return RowStorage::kPlain;
    if (hasBase && header.packType == 2)
        return RowStorage::kThreeQuarters;
    return RowStorage::kPacked;
}

int CountFieldBytes(int rowBytes)
{
    return rowBytes > kLongestByteCountedRow ? 2 : 1;
}

// The packed length of the row at offset; -1 when it is not there.
int64_t PackedRowLength(const PictureStatus &status, int64_t offset, int rowBytes)
{
    const int field = CountFieldBytes(rowBytes);
    if (!status.has(offset, field))
        return -1;
    const int64_t count = field == 1 ? status.byteAt(offset) : status.s16At(offset);
    return count < 0 || !status.has(offset + field, count) ? -1 : field + count;
}

// The rows of one bitmap opcode, each as row bytes in host memory: read in
// place or unpacked into a buffer.
class RowReader
{
public:
    RowReader(const PictureStatus &status, int64_t offset, int64_t end, int rowBytes, bool packed, bool units16)
        : m_status(status), m_offset(offset), m_end(end), m_rowBytes(rowBytes), m_packed(packed),
          m_units16(units16), m_buffer(size_t(rowBytes), 0)
    {
    }

    // The next row; missing bytes are zero.
    const uint8_t *next()
    {
        std::fill(m_buffer.begin(), m_buffer.end(), uint8_t(0));
        if (!m_packed) {
            const int64_t available = std::clamp<int64_t>(m_end - m_offset, 0, m_rowBytes);
            std::copy_n(m_status.start + m_offset, available, m_buffer.begin());
            m_offset += m_rowBytes;
            return m_buffer.data();
        }
        const int field = CountFieldBytes(m_rowBytes);
        if (m_offset + field > m_end)
            return m_buffer.data();
        const int64_t count = field == 1 ? m_status.byteAt(m_offset) : m_status.s16At(m_offset);
        const int64_t from = m_offset + field;
        // A row's data ends at its own count as well as at the opcode's end.
        const int64_t to = std::min(from + std::max<int64_t>(count, 0), m_end);
        unpack(from, to);
        m_offset = from + std::max<int64_t>(count, 0);
        return m_buffer.data();
    }

private:
    // PackBits: a flag f up to 127 copies f + 1 units, above 128 repeats one
    // unit 257 - f times; units are bytes or, for 16-bit pixels, words.
    void unpack(int64_t from, int64_t to)
    {
        const int unit = m_units16 ? 2 : 1;
        const int64_t outEnd = m_rowBytes / unit * unit;
        int64_t in = from;
        int64_t out = 0;
        while (in < to && out < outEnd) {
            const uint8_t flag = m_status.byteAt(in++);
            if (flag < 128) {
                const int64_t bytes = std::min<int64_t>({(flag + 1) * unit, to - in, outEnd - out});
                std::copy_n(m_status.start + in, bytes, m_buffer.begin() + out);
                in += (flag + 1) * unit;
                out += bytes;
            } else if (flag > 128) {
                if (in + unit > to)
                    return;
                for (int repeat = 257 - flag; repeat > 0 && out < outEnd; --repeat, out += unit)
                    std::copy_n(m_status.start + in, unit, m_buffer.begin() + out);
                in += unit;
            }
        }
    }

    const PictureStatus &m_status;
    int64_t m_offset;
    int64_t m_end;
    int m_rowBytes;
    bool m_packed;
    bool m_units16;
    std::vector<uint8_t> m_buffer;
};

// How each pixel of a row becomes a 0xAARRGGBB value.
struct PixelFormat
{
    std::vector<QRgb> table;  // indexed pixels; empty otherwise
    int pixelSize = 1;
    int componentCount = 1;
    int planeWidth = 0;       // 32-bit planes: the bounds' width

    // The columns of a row of rowBytes bytes that hold a whole pixel.
    int64_t columnsIn(int rowBytes) const
    {
        if (pixelSize == 32)
            return std::max<int64_t>(0, rowBytes - int64_t(componentCount - 1) * planeWidth);
        return int64_t(rowBytes) * 8 / pixelSize;
    }

    QRgb pixel(const uint8_t *row, int column) const
    {
        switch (pixelSize) {
        case 16: {
            const int unit = row[2 * column] << 8 | row[2 * column + 1];
            return qRgb(((unit >> 10) & 31) * 255 / 31, ((unit >> 5) & 31) * 255 / 31, (unit & 31) * 255 / 31);
        }
        case 32: {
            const int w = planeWidth;
            if (componentCount == 4)
                return qRgba(row[w + column], row[2 * w + column], row[3 * w + column], row[column]);
            return qRgb(row[column], row[w + column], row[2 * w + column]);
        }
        default: break;
        }
        const int64_t bit = int64_t(column) * pixelSize;
        const int shift = 8 - pixelSize - int(bit % 8);
        const int index = (row[bit / 8] >> shift) & ((1 << pixelSize) - 1);
        if (table.empty())
            return index ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        return index < int(table.size()) ? table[size_t(index)] : table.front();
    }
};

// The pixel format of the header, or nothing after failing the pass.
std::optional<PixelFormat> FormatOf(PictureStatus &status, const MapHeader &header, bool hasBase)
{
    PixelFormat format;
    format.planeWidth = header.bounds.width();
    if (!header.pixMap)
        return format;
    format.pixelSize = header.pixelSize;
    format.componentCount = header.componentCount;
    if (header.packType == 2 || header.packType > 4) {
        status.fail(kUnimplemented);
        return std::nullopt;
    }
    if (header.tableOffset >= 0) {
        const bool indexed = header.pixelSize == 1 || header.pixelSize == 2 || header.pixelSize == 4 ||
                             header.pixelSize == 8;
        if (header.componentCount != 1 || header.tableCount < 2 || !indexed) {
            status.fail(kBadPixMap);
            return std::nullopt;
        }
        for (int64_t entry = 0; entry < header.tableCount; ++entry) {
            const int64_t at = header.tableOffset + 8 * entry;
            format.table.push_back(qRgb(status.byteAt(at + 2), status.byteAt(at + 4), status.byteAt(at + 6)));
        }
        return format;
    }
    const bool direct16 = header.packType == 3 && header.pixelSize == 16 && header.componentCount == 3;
    const bool direct32 = header.packType == 4 && header.pixelSize == 32 &&
                          (header.componentCount == 3 || header.componentCount == 4);
    if (!hasBase || !(direct16 || direct32)) {
        status.fail(kUnimplemented);
        return std::nullopt;
    }
    return format;
}

// The part of the destination that the clipped source maps to.
QRectF MappedPart(const QRect &source, const QRect &clipped, const QRectF &destination)
{
    const double sx = destination.width() / source.width();
    const double sy = destination.height() / source.height();
    return QRectF(destination.left() + (clipped.left() - source.left()) * sx,
                  destination.top() + (clipped.top() - source.top()) * sy, clipped.width() * sx,
                  clipped.height() * sy);
}

} // namespace

int64_t SkipPixMap(PictureStatus &status, int64_t offset, bool hasRects, bool hasMask, bool hasBase)
{
    if (hasBase) {
        if (!status.evenOffset(offset) || !status.has(offset, 4) || status.s32At(offset) != kBaseAddress)
            return Refuse(status);
        offset += 4;
    }
    MapHeader header;
    if (!ReadHeader(status, offset, hasBase, header))
        return -1;
    if (!header.pixMap && !hasRects)
        return Refuse(status);
    int64_t next = header.next;
    if (hasRects)
        next += 18;
    if (hasMask && (next = SkipRegion(status, next)) < 0)
        return -1;
    if (header.pixMap && !status.evenOffset(next))
        return Refuse(status);
    const int64_t rows = header.bounds.height();
    switch (StorageOf(header, hasBase)) {
    case RowStorage::kPlain: next += rows * header.rowBytes; break;
    case RowStorage::kThreeQuarters: next += rows * header.rowBytes * 3 / 4; break;
    case RowStorage::kPacked:
        for (int64_t row = 0; row < rows; ++row) {
            const int64_t length = PackedRowLength(status, next, header.rowBytes);
            if (length < 0)
                return Refuse(status);
            next += length;
        }
        break;
    }
    return status.has(next, 0) ? next : Refuse(status);
}

void DrawPictureBitmap(PictureStatus &status, uint16_t opcode, int64_t dataOffset, int64_t opcodeEnd)
{
    const bool hasBase = opcode == 0x9A || opcode == 0x9B;
    const bool hasMask = opcode == 0x91 || opcode == 0x99 || opcode == 0x9B;
    MapHeader header;
    const int64_t headerOffset = hasBase ? dataOffset + 4 : dataOffset;
    if (!ReadHeader(status, headerOffset, hasBase, header))
        return;
    const std::optional<PixelFormat> format = FormatOf(status, header, hasBase);
    if (!format)
        return;
    int64_t next = header.next;
    const QRect source = BoundsAt(status, next);
    const QRectF destination = status.rectAt(next + 8);
    next += 18;
    if (hasMask && (next = SkipRegion(status, next)) < 0)
        return;
    if (next >= opcodeEnd) {
        status.fail(kBadPixMap);
        return;
    }
    // Only what the rows hold is read: the source is clipped to the bounds
    // and to the columns a row's bytes have.
    QRect readable = header.bounds;
    readable.setWidth(int(std::min<int64_t>(readable.width(), format->columnsIn(header.rowBytes))));
    if (source.width() <= 0 || source.height() <= 0 || !(destination.width() > 0 && destination.height() > 0))
        return;
    const QRect clipped = source.intersected(readable);
    if (clipped.isEmpty())
        return;
    if (!ImageSizeAllowed(clipped.size())) {
        status.fail(QStringLiteral("A bitmap of %1 x %2 pixels is too large").arg(clipped.width()).arg(clipped.height()));
        return;
    }
    // Packed rows expand at most kMostPackBitsExpansion times: rows that claim
    // more than their bytes can hold are damaged, and would only make a large
    // bitmap of nothing.
    const bool packed = StorageOf(header, hasBase) == RowStorage::kPacked;
    const int64_t rowsRead = int64_t(clipped.bottom()) - header.bounds.top() + 1;
    if (packed && rowsRead * header.rowBytes > kMostPackBitsExpansion * (opcodeEnd - next)) {
        status.fail(QStringLiteral("A bitmap's rows hold fewer bytes than its size"));
        return;
    }
    QImage bitmap(clipped.size(), QImage::Format_ARGB32);
    if (bitmap.isNull()) {
        status.fail(QStringLiteral("Out of memory for a bitmap"));
        return;
    }
    RowReader rows(status, next, opcodeEnd, header.rowBytes, packed, header.packType == 3);
    const int firstColumn = clipped.left() - header.bounds.left();
    for (int row = header.bounds.top(); row <= clipped.bottom(); ++row) {
        const uint8_t *data = rows.next();
        if (row < clipped.top())
            continue;
        auto *out = reinterpret_cast<QRgb *>(bitmap.scanLine(row - clipped.top()));
        for (int column = 0; column < clipped.width(); ++column)
            out[column] = format->pixel(data, firstColumn + column);
    }
    const QRectF drawn = MappedPart(source, clipped, destination);
    status.painter->drawImage(drawn, bitmap);
    status.frame = status.frame.united(drawn);
    status.drewSomething = true;
}
