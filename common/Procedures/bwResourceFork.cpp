#include "bwResourceFork.h"

#include "bwTextEncoding.h"

#include <QFile>

namespace {

constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kResourceForkEntry = 2;
constexpr uint32_t kUrlType = 0x75726C20;      // "url "
constexpr uint32_t kUrlNameType = 0x75726C6E;  // "urln"
// Web location companions are tiny; anything this large is not a fork we read.
constexpr qint64 kMaxCompanionSize = 16 << 20;

// Big-endian fields of a byte block, each read only when it lies wholly inside.
class BigEndianBytes
{
public:
    explicit BigEndianBytes(const QByteArray &bytes) : m_bytes(bytes) {}

    bool has(uint64_t offset, uint64_t length) const
    {
        return offset <= uint64_t(m_bytes.size()) && length <= uint64_t(m_bytes.size()) - offset;
    }
    std::optional<uint32_t> read(uint64_t offset, int width) const
    {
        if (!has(offset, uint64_t(width)))
            return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | uint8_t(m_bytes[qsizetype(offset) + i]);
        return value;
    }

private:
    const QByteArray &m_bytes;
};

// The resource fork held by an AppleDouble file; none when it is not one or
// holds no fork.
std::optional<QByteArray> ForkFromAppleDouble(const QByteArray &file)
{
    const BigEndianBytes bytes(file);
    if (bytes.read(0, 4) != kAppleDoubleMagic)
        return std::nullopt;
    const std::optional<uint32_t> count = bytes.read(24, 2);
    if (!count)
        return std::nullopt;
    for (uint32_t i = 0; i < *count; ++i) {
        const uint64_t entry = 26 + uint64_t(i) * 12;
        const std::optional<uint32_t> id = bytes.read(entry, 4);
        const std::optional<uint32_t> offset = bytes.read(entry + 4, 4);
        const std::optional<uint32_t> length = bytes.read(entry + 8, 4);
        if (!id || !offset || !length)
            return std::nullopt;
        if (*id == kResourceForkEntry)
            return bytes.has(*offset, *length) ? std::optional(file.mid(*offset, *length)) : std::nullopt;
    }
    return std::nullopt;
}

QString CompanionPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + QStringLiteral("._") + path.mid(slash + 1);
}

} // namespace

std::optional<std::vector<ResourceEntry>> ParseResourceFork(const QByteArray &fork)
{
    const BigEndianBytes bytes(fork);
    const std::optional<uint32_t> dataSection = bytes.read(0, 4);
    const std::optional<uint32_t> map = bytes.read(4, 4);
    if (!dataSection || !map)
        return std::nullopt;
    const std::optional<uint32_t> typeListOffset = bytes.read(uint64_t(*map) + 24, 2);
    if (!typeListOffset)
        return std::nullopt;
    const uint64_t typeList = uint64_t(*map) + *typeListOffset;
    const std::optional<uint32_t> typesMinusOne = bytes.read(typeList, 2);
    if (!typesMinusOne)
        return std::nullopt;
    std::vector<ResourceEntry> resources;
    if (*typesMinusOne == 0xFFFF)
        return resources;
    for (uint64_t type = 0; type <= *typesMinusOne; ++type) {
        const uint64_t typeEntry = typeList + 2 + type * 8;
        const std::optional<uint32_t> code = bytes.read(typeEntry, 4);
        const std::optional<uint32_t> referencesMinusOne = bytes.read(typeEntry + 4, 2);
        const std::optional<uint32_t> referenceOffset = bytes.read(typeEntry + 6, 2);
        if (!code || !referencesMinusOne || !referenceOffset)
            return std::nullopt;
        if (*referencesMinusOne == 0xFFFF)
            continue;
        // The reference list's offset is a signed count from the type list.
        const int64_t referenceList = int64_t(typeList) + int16_t(*referenceOffset);
        if (referenceList < 0)
            return std::nullopt;
        for (uint64_t reference = 0; reference <= *referencesMinusOne; ++reference) {
            const uint64_t entry = uint64_t(referenceList) + reference * 12;
            const std::optional<uint32_t> id = bytes.read(entry, 2);
            const std::optional<uint32_t> dataOffset = bytes.read(entry + 5, 3);
            if (!id || !dataOffset)
                return std::nullopt;
            const uint64_t data = uint64_t(*dataSection) + *dataOffset;
            const std::optional<uint32_t> length = bytes.read(data, 4);
            if (!length || !bytes.has(data + 4, *length))
                return std::nullopt;
            resources.push_back({*code, int16_t(*id), fork.mid(qsizetype(data + 4), qsizetype(*length))});
        }
    }
    return resources;
}

bool ReadResourceFork(const QString &path, ResourceForkContents &contents)
{
    contents = ResourceForkContents();
    QFile companion(CompanionPath(path));
    if (!companion.open(QIODevice::ReadOnly) || companion.size() > kMaxCompanionSize)
        return false;
    std::optional<QByteArray> fork = ForkFromAppleDouble(companion.readAll());
    if (!fork || fork->isEmpty())
        return false;
    std::optional<std::vector<ResourceEntry>> resources = ParseResourceFork(*fork);
    if (!resources)
        return false;
    contents.forkData = std::move(*fork);
    contents.resources = std::move(*resources);
    return true;
}

std::optional<QString> GetLinkFromWebloc(const QString &path, std::optional<QString> *name)
{
    if (name)
        name->reset();
    ResourceForkContents contents;
    if (!ReadResourceFork(path, contents))
        return std::nullopt;
    const ResourceEntry *address = nullptr;
    const ResourceEntry *addressName = nullptr;
    for (const ResourceEntry &resource : contents.resources) {
        if (resource.type == kUrlType)
            address = &resource;
        else if (resource.type == kUrlNameType)
            addressName = &resource;
    }
    if (!address)
        return std::nullopt;
    std::optional<QString> text = DecodeText(address->data, TextEncoding::ASCII);
    if (text && addressName && name)
        *name = DecodeText(addressName->data, TextEncoding::ASCII);
    return text;
}
