#include "bwResourceFork.h"

#include "bwLog.h"
#include "bwTextEncoding.h"
#include "bwWholeFile.h"

namespace {

constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kResourceForkEntry = 2;
constexpr uint32_t kUrlType = 0x75726C20;      // "url "
constexpr uint32_t kUrlNameType = 0x75726C6E;  // "urln"
// Web location companions are tiny; anything this large is not a fork we read.
constexpr int64_t kMaxCompanionSize = 16 << 20;
// The size of one entry of a reference list, and of a resource's length field.
constexpr uint64_t kReferenceSize = 12;
constexpr uint64_t kDataLengthSize = 4;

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

std::optional<std::vector<ResourceEntry>> ParseResourceFork(const QByteArray &fork, QString *failure)
{
    const auto refused = [failure](const char *why) -> std::optional<std::vector<ResourceEntry>> {
        if (failure)
            *failure = QString::fromLatin1(why);
        return std::nullopt;
    };
    const BigEndianBytes bytes(fork);
    const std::optional<uint32_t> dataSection = bytes.read(0, 4);
    const std::optional<uint32_t> map = bytes.read(4, 4);
    if (!dataSection || !map)
        return refused("its header is damaged");
    const std::optional<uint32_t> typeListOffset = bytes.read(uint64_t(*map) + 24, 2);
    if (!typeListOffset)
        return refused("its map is damaged");
    const uint64_t typeList = uint64_t(*map) + *typeListOffset;
    const std::optional<uint32_t> typesMinusOne = bytes.read(typeList, 2);
    if (!typesMinusOne)
        return refused("its type list is damaged");
    std::vector<ResourceEntry> resources;
    if (*typesMinusOne == 0xFFFF)
        return resources;
    // A fork written by its system holds each reference and each resource's
    // bytes once. Lists that share entries or data could multiply a small fork
    // into billions of resources, so the totals are bounded by the bytes that
    // could hold them.
    const uint64_t mostReferences = (uint64_t(fork.size()) - *map) / kReferenceSize;
    uint64_t dataBytes = 0;
    for (uint64_t type = 0; type <= *typesMinusOne; ++type) {
        const uint64_t typeEntry = typeList + 2 + type * 8;
        const std::optional<uint32_t> code = bytes.read(typeEntry, 4);
        const std::optional<uint32_t> referencesMinusOne = bytes.read(typeEntry + 4, 2);
        const std::optional<uint32_t> referenceOffset = bytes.read(typeEntry + 6, 2);
        if (!code || !referencesMinusOne || !referenceOffset)
            return refused("its type list is damaged");
        if (*referencesMinusOne == 0xFFFF)
            continue;
        if (resources.size() + *referencesMinusOne + 1 > mostReferences)
            return refused("it lists more resources than its map can hold");
        // The reference list's offset is a signed count from the type list.
        const int64_t referenceList = int64_t(typeList) + int16_t(*referenceOffset);
        if (referenceList < 0)
            return refused("a reference list lies before the fork");
        for (uint64_t reference = 0; reference <= *referencesMinusOne; ++reference) {
            const uint64_t entry = uint64_t(referenceList) + reference * kReferenceSize;
            const std::optional<uint32_t> id = bytes.read(entry, 2);
            const std::optional<uint32_t> dataOffset = bytes.read(entry + 5, 3);
            if (!id || !dataOffset)
                return refused("a reference list is damaged");
            const uint64_t data = uint64_t(*dataSection) + *dataOffset;
            const std::optional<uint32_t> length = bytes.read(data, 4);
            if (!length || !bytes.has(data + kDataLengthSize, *length))
                return refused("a resource lies past its end");
            dataBytes += kDataLengthSize + *length;
            if (dataBytes > uint64_t(fork.size()))
                return refused("its resources hold more bytes than the fork");
            resources.push_back(
                {*code, int16_t(*id), fork.mid(qsizetype(data + kDataLengthSize), qsizetype(*length))});
        }
    }
    return resources;
}

bool ReadResourceFork(const QString &path, ResourceForkContents &contents)
{
    contents = ResourceForkContents();
    const QString companionPath = CompanionPath(path);
    const auto refused = [&companionPath](const QString &why) {
        LogString(QStringLiteral("Can't read the resource fork in %1: %2").arg(companionPath, why));
        return false;
    };
    const WholeFileData companion = ReadWholeFile(companionPath, kMaxCompanionSize);
    if (companion.failure == WholeFileFailure::kMissing)
        return false;  // most files have no fork
    if (!companion.ok())
        return refused(WholeFileFailureReason(companion, kMaxCompanionSize));
    std::optional<QByteArray> fork = ForkFromAppleDouble(companion.data);
    if (!fork || fork->isEmpty())
        return false;
    QString failure;
    std::optional<std::vector<ResourceEntry>> resources = ParseResourceFork(*fork, &failure);
    if (!resources)
        return refused(failure);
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
