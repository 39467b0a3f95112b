/*
 * Turns a binary property list held in memory into a tree of QVariant values.
 * PropertyListFromBinary runs one reader: read() checks the trailer and stores the sizes and
 * bounds, and object() then starts at the top object, finds each object through the offset table
 * and picks a decoder by its marker. Containers call object() again for their members. The bounds
 * must be set before any object is read, as the later range checks rest on them. A failure at any
 * depth ends the whole read with an empty result and the first reason noted.
 */
#include "import/binaryPlist.h"

#include "bwPropertyList.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <cstring>

namespace {

constexpr qsizetype kHeaderBytes = 8;
constexpr qsizetype kTrailerBytes = 32;
// Dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceDateSeconds = 978307200;

// Markers: the high nibble is the kind, the low one a size or count.
enum class Kind : uint8_t {
    kSimple = 0x0,
    kInteger = 0x1,
    kReal = 0x2,
    kDate = 0x3,
    kData = 0x4,
    kAscii = 0x5,
    kUtf16 = 0x6,
    kUid = 0x8,
    kArray = 0xA,
    kSet = 0xC,
    kDictionary = 0xD,
};

class BinaryPlistReader
{
public:
    explicit BinaryPlistReader(const QByteArray &data) : m_data(data) {}

    // Meant for one call per reader: the error and the count of values made are not reset.
    std::optional<QVariant> read()
    {
        // The size is tested before the trailer's position is worked out, which would otherwise be
        // negative for short data.
        if (!IsBinaryPropertyList(m_data) || m_data.size() < kHeaderBytes + kTrailerBytes)
            return fail("not a binary property list");
        const qsizetype trailer = m_data.size() - kTrailerBytes;
        m_offsetSize = byteAt(trailer + 6);
        m_refSize = byteAt(trailer + 7);
        const uint64_t count = bigEndian(trailer + 8, 8);
        const uint64_t top = bigEndian(trailer + 16, 8);
        const uint64_t table = bigEndian(trailer + 24, 8);
        // Eight bytes are the most bigEndian can hold, and an offset size of 0 would divide by
        // zero in the check of the table.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return fail("bad integer sizes in the trailer");
        // Each object takes at least one byte and one offset.
        if (count == 0 || count > uint64_t(trailer) || top >= count)
            return fail("bad object count");
        // Dividing the room instead of multiplying the count avoids an overflow. With the table at
        // 60, the trailer at 100 and two-byte offsets there is room for (100 - 60) / 2 = 20
        // objects.
        if (table < uint64_t(kHeaderBytes) || table > uint64_t(trailer) ||
            count > (uint64_t(trailer) - table) / m_offsetSize)
            return fail("the offset table lies outside the file");
        m_objectCount = count;
        m_tableOffset = qsizetype(table);
        // Objects must end where the offset table starts; inside() measures against this.
        m_objectsEnd = qsizetype(table);
        return object(top, 1);
    }

    QString error() const { return m_error; }

private:
    std::optional<QVariant> fail(const char *reason)
    {
        // The first reason stays, as it is the one closest to the damage.
        if (m_error.isEmpty())
            m_error = QStringLiteral("Damaged binary property list: %1").arg(QLatin1String(reason));
        return std::nullopt;
    }

    // Goes through an unsigned type: a plain char may be signed, and 0xFF would then spread its
    // sign over the value bigEndian builds.
    uint8_t byteAt(qsizetype index) const { return uint8_t(m_data.at(index)); }

    // The caller has checked that the bytes lie inside the data.
    uint64_t bigEndian(qsizetype at, int size) const
    {
        uint64_t value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | byteAt(at + i);
        return value;
    }

    bool inside(qsizetype at, uint64_t length) const
    {
        // Compares the length with the room left rather than adding it to the position, so a huge
        // length cannot wrap. With the end at 100, position 90 allows up to 10 bytes.
        return at >= kHeaderBytes && at <= m_objectsEnd && length <= uint64_t(m_objectsEnd - at);
    }

    // The count of a marker: its low nibble, or the integer object after it.
    std::optional<uint64_t> countAfter(qsizetype *at, uint8_t marker)
    {
        if ((marker & 0x0F) != 0x0F)
            return marker & 0x0F;
        if (!inside(*at, 1))
            return std::nullopt;
        // A low nibble of 15 says that the count follows as an integer object: 0x5F 0x10 0x20 is a
        // text of 32 characters, while 0x53 is one of 3. The position is moved past the count, to
        // the first byte of the content.
        const uint8_t intMarker = byteAt(*at);
        if ((intMarker >> 4) != uint8_t(Kind::kInteger) || (intMarker & 0x0F) > 3)
            return std::nullopt;
        const int size = 1 << (intMarker & 0x0F);
        if (!inside(*at + 1, size))
            return std::nullopt;
        const uint64_t count = bigEndian(*at + 1, size);
        *at += 1 + size;
        return count;
    }

    std::optional<QVariant> object(uint64_t ref, int depth)
    {
        if (ref >= m_objectCount)
            return fail("reference out of range");
        // Counts each value built, not each object stored: one that is referred to many times is
        // built and counted every time, so a small file cannot grow into an endless tree.
        if (++m_made > kMaxBinaryPlistValues)
            return fail("too many values");
        // Stays inside the table because the reference is below the count and read() has checked
        // that this many offsets fit.
        const uint64_t offset = bigEndian(m_tableOffset + qsizetype(ref * m_offsetSize), m_offsetSize);
        if (offset < uint64_t(kHeaderBytes) || offset >= uint64_t(m_objectsEnd))
            return fail("object offset out of range");
        qsizetype at = qsizetype(offset);
        const uint8_t marker = byteAt(at++);
        // A nibble without a name in the enum, such as 7, matches no case and reaches the failure
        // after the switch.
        const auto kind = Kind(marker >> 4);
        switch (kind) {
        case Kind::kSimple:
            if (marker == 0x08 || marker == 0x09)
                return QVariant(marker == 0x09);
            return fail("null or unknown simple value");
        case Kind::kInteger: return integer(at, marker & 0x0F);
        case Kind::kUid: return uid(at, (marker & 0x0F) + 1);
        case Kind::kReal: return real(at, marker & 0x0F);
        case Kind::kDate: return date(at, marker);
        case Kind::kData:
        case Kind::kAscii:
        case Kind::kUtf16: return bytes(at, kind, marker);
        case Kind::kArray:
        case Kind::kSet:
        case Kind::kDictionary: return container(at, kind, marker, depth);
        }
        return fail("unknown object kind");
    }

    std::optional<QVariant> integer(qsizetype at, int power)
    {
        if (power > 4)
            return fail("integer too wide");
        // The nibble is a power of two: 0x12 is followed by 1 << 2 = 4 bytes.
        const int size = 1 << power;
        if (!inside(at, size))
            return fail("integer outside the file");
        // Sixteen-byte integers keep their low eight bytes.
        const uint64_t value = bigEndian(at + (size == 16 ? 8 : 0), size == 16 ? 8 : size);
        // Shorter integers are filled with zeros, so the single byte 0xFF is 255, while eight
        // bytes of 0xFF are -1.
        return QVariant(qlonglong(value));
    }

    std::optional<QVariant> uid(qsizetype at, int size)
    {
        if (size > 8 || !inside(at, size))
            return fail("bad UID");
        // Wrapped in a map with one key, so that a UID stays distinct from a plain integer.
        return QVariant(QVariantMap{{QStringLiteral("CF$UID"), qlonglong(bigEndian(at, size))}});
    }

    std::optional<QVariant> real(qsizetype at, int power)
    {
        if ((power != 2 && power != 3) || !inside(at, 1 << power))
            return fail("bad real");
        const uint64_t bits = bigEndian(at, 1 << power);
        if (power == 2) {
            float value;
            // Narrowed before the copy, so that the right four bytes are taken whatever the byte
            // order of the machine.
            const auto narrow = uint32_t(bits);
            std::memcpy(&value, &narrow, sizeof value);
            return QVariant(double(value));
        }
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return QVariant(value);
    }

    std::optional<QVariant> date(qsizetype at, uint8_t marker)
    {
        if (marker != 0x33 || !inside(at, 8))
            return fail("bad date");
        const uint64_t bits = bigEndian(at, 8);
        double seconds;
        std::memcpy(&seconds, &bits, sizeof seconds);
        // The XML form keeps whole seconds of the years 1 to 9999.
        constexpr double kLimit = 253402300800.0;  // 9999-12-31 from 1970, with room
        // Rounds down also before the reference date: -0.5 becomes -1, the last second of the year
        // 2000.
        const double unix = std::floor(seconds) + double(kReferenceDateSeconds);
        // Tested before the cast to qint64, which is undefined for a NaN or a value too large.
        if (!std::isfinite(unix) || unix < -62135596800.0 || unix >= kLimit)
            return fail("date out of range");
        return QVariant(QDateTime::fromSecsSinceEpoch(qint64(unix), QTimeZone::utc()));
    }

    std::optional<QVariant> bytes(qsizetype at, Kind kind, uint8_t marker)
    {
        const std::optional<uint64_t> count = countAfter(&at, marker);
        if (!count)
            return fail("bad length");
        // UTF-16 counts units of two bytes, so 5 units take 10 bytes.
        const uint64_t length = kind == Kind::kUtf16 ? *count * 2 : *count;
        // The count is tested as well as the length, because doubling may wrap: a count of 2^63
        // would give a length of 0.
        if (*count > uint64_t(m_data.size()) || !inside(at, length))
            return fail("bytes outside the file");
        const char *start = m_data.constData() + at;
        if (kind == Kind::kData)
            return QVariant(QByteArray(start, qsizetype(length)));
        if (kind == Kind::kAscii)
            return QVariant(QString::fromLatin1(start, qsizetype(length)));
        QString text(qsizetype(*count), Qt::Uninitialized);
        for (qsizetype i = 0; i < qsizetype(*count); ++i)
            text[i] = QChar(char16_t(bigEndian(at + 2 * i, 2)));
        return QVariant(text);
    }

    std::optional<QVariant> container(qsizetype at, Kind kind, uint8_t marker, int depth)
    {
        // This also ends a container that holds itself, directly or through others.
        if (depth > kPropertyListMaxDepth)
            return fail("nested too deeply");
        const std::optional<uint64_t> count = countAfter(&at, marker);
        const uint64_t refs = kind == Kind::kDictionary && count ? *count * 2 : count.value_or(0);
        // The limit on the count comes before inside(), since it keeps the products of count and
        // reference size from wrapping.
        if (!count || *count > m_objectCount * 2 || !inside(at, refs * m_refSize))
            return fail("references outside the file");
        const auto refAt = [&](uint64_t index) { return bigEndian(at + qsizetype(index * m_refSize), m_refSize); };
        if (kind != Kind::kDictionary) {
            QVariantList list;
            for (uint64_t i = 0; i < *count; ++i) {
                std::optional<QVariant> value = object(refAt(i), depth + 1);
                // The inner call has already noted the reason.
                if (!value)
                    return std::nullopt;
                list.append(*value);
            }
            return QVariant(list);
        }
        QVariantMap map;
        for (uint64_t i = 0; i < *count; ++i) {
            const std::optional<QVariant> key = object(refAt(i), depth + 1);
            if (!key)
                return std::nullopt;
            if (key->typeId() != QMetaType::QString)
                return fail("a dictionary key is no string");
            // All key references come first, then all values: with two entries, references 0 and 1
            // are the keys, 2 and 3 their values.
            std::optional<QVariant> value = object(refAt(*count + i), depth + 1);
            if (!value)
                return std::nullopt;
            // A key that occurs twice keeps its later value, and the map is ordered by key, not as
            // in the file.
            map.insert(key->toString(), *value);
        }
        return QVariant(map);
    }

    // A reference, not a copy: the bytes must outlive the reader.
    const QByteArray &m_data;
    QString m_error;
    // Bytes per entry of the offset table; the next field is the same for the references inside
    // containers.
    int m_offsetSize = 0;
    int m_refSize = 0;
    uint64_t m_objectCount = 0;
    qsizetype m_tableOffset = 0;
    qsizetype m_objectsEnd = 0;
    qsizetype m_made = 0;
};

} // namespace

bool IsBinaryPropertyList(const QByteArray &data)
{
    return data.startsWith("bplist00");
}

std::optional<QVariant> PropertyListFromBinary(const QByteArray &data, QString *error)
{
    BinaryPlistReader reader(data);
    std::optional<QVariant> value = reader.read();
    // The error string is written only on failure and may be null; on success it keeps what it
    // held.
    if (!value && error)
        *error = reader.error();
    return value;
}
