/*
 * Parses a whole container held in memory into plain structs, or gives up at the first rule that
 * is broken. Read goes from the file prefix to the directory it points at, then follows each
 * directory entry to its block, and checks the blocks against each other once all are collected.
 * Integer and GuidField decode the fixed-offset fields for it and do no bounds checks, so Read
 * compares offsets with the committed size before it follows them. Contents then reduces a result
 * to what two states can be compared by.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// A reader of notebook container files written for the tests from the
// format's tables alone (none of the project's record code), strict where the
// project's reader is lenient: every block is checked to lie in the committed
// part, to begin with its element prefix, and not to overlap any other block
// or the directory. What the project writes must read back through it.

namespace independent {

struct Element {
    QByteArray entryType;   // four letters
    // Equals entryType in what Read returns, except that a PRVW entry may point at a block whose
    // prefix says DATA.
    QByteArray prefixType;
    QByteArray format;
    uint64_t location = 0;
    // Slack bytes after the data: they count towards the block's extent but are not part of data.
    uint16_t wasted = 0;
    bool embedded = false;
    uint32_t time = 0;
    QByteArray extension;
    QByteArray data;
};

// A half-open range of file offsets: end is the first byte after the block, so a block may start
// exactly where the one before it ends.
struct Block {
    uint64_t start;
    uint64_t end;
};

struct Container {
    uint16_t version = 0;
    uint8_t master = 0;
    uint64_t logicalSize = 0;
    uint64_t directoryOffset = 0;
    QByteArray guid;
    uint32_t commitTime = 0;
    std::vector<QByteArray> entryOrder;  // GUIDs of the element entries in directory order
    std::map<QByteArray, Element> elements;
    std::vector<Block> freeBlocks;
};

// Little-endian: the bytes 04 01 read with width 2 give 0x0104, or 260. The cast to uint8_t keeps
// a byte of 0x80 or more from being sign-extended into the higher bytes. The caller must make sure
// that offset + width lies within the bytes.
inline uint64_t Integer(const QByteArray &bytes, uint64_t offset, int width)
{
    uint64_t value = 0;
    for (int byte = 0; byte < width; ++byte)
        value |= uint64_t(uint8_t(bytes[qsizetype(offset) + byte])) << (8 * byte);
    return value;
}

// Serves the file prefix, element prefixes and directory entries alike, since all of them keep the
// GUID at offset 26. The NUL padding is cut off so that GUIDs compare equal as plain strings; a
// field without a NUL is taken whole.
inline QByteArray GuidField(const QByteArray &bytes, uint64_t recordOffset)
{
    const QByteArray field = bytes.mid(qsizetype(recordOffset) + 26, 38);
    const qsizetype nul = field.indexOf('\0');
    return nul < 0 ? field : field.left(nul);
}

// The container in the bytes; none with the reason in error.
inline std::optional<Container> Read(const QByteArray &bytes, QString *error = nullptr)
{
    // The error is written only on failure, so after a success it still holds whatever the caller
    // had in it.
    const auto fail = [&](const QString &reason) -> std::optional<Container> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const uint64_t size = uint64_t(bytes.size());
    if (size < 64 || bytes.left(4) != "Q3DB")
        return fail(QStringLiteral("no prefix"));
    Container container;
    container.version = uint16_t(Integer(bytes, 4, 2));
    container.master = uint8_t(Integer(bytes, 6, 1));
    container.logicalSize = Integer(bytes, 8, 8);
    container.directoryOffset = Integer(bytes, 16, 8);
    container.guid = GuidField(bytes, 0);
    if (container.version >= 5 || Integer(bytes, 7, 1) != 0 || Integer(bytes, 24, 2) != 0)
        return fail(QStringLiteral("bad prefix fields"));
    // Bytes beyond the logical size are allowed and ignored. Together with the length check below,
    // the 256 bytes demand at least three entries: 64 for the directory's prefix and 3 * 64 for
    // the entries.
    if (container.logicalSize > size || container.directoryOffset < 64 ||
        container.directoryOffset + 256 > container.logicalSize)
        return fail(QStringLiteral("bad sizes"));
    const uint64_t directory = container.directoryOffset;
    if (bytes.mid(qsizetype(directory), 12) != "Q3E>DIREDIRE")
        return fail(QStringLiteral("no directory"));
    const uint64_t directoryLength = Integer(bytes, directory + 12, 8);
    container.commitTime = uint32_t(Integer(bytes, directory + 20, 4));
    // The directory must end exactly at the logical size: at offset 1000 with three entries its
    // length is 192 and the logical size 1256.
    if (directoryLength % 64 != 0 || directory + 64 + directoryLength != container.logicalSize)
        return fail(QStringLiteral("bad directory length"));
    if (GuidField(bytes, directory) != container.guid)
        return fail(QStringLiteral("directory of another notebook"));

    // The file prefix and the directory go in first, so the overlap check at the end also catches
    // an element or free block that runs into either of them.
    std::vector<Block> blocks{{0, 64}, {directory, directory + 64 + directoryLength}};
    for (uint64_t index = 0; index < directoryLength / 64; ++index) {
        const uint64_t entry = directory + 64 + 64 * index;
        const QByteArray type = bytes.mid(qsizetype(entry), 4);
        const uint64_t location = Integer(bytes, entry + 4, 8);
        const uint64_t length = Integer(bytes, entry + 12, 8);
        const uint16_t extensionLength = uint16_t(Integer(bytes, entry + 20, 2));
        const uint16_t wasted = uint16_t(Integer(bytes, entry + 22, 2));
        // Skipped before any check: the location and length of such an entry are not looked at,
        // and it claims no block.
        if (type == "IGNO")
            continue;
        if (type == "FREE") {
            if (location < 64 || location + length > container.logicalSize)
                return fail(QStringLiteral("free block out of bounds"));
            blocks.push_back({location, location + length});
            container.freeBlocks.push_back({location, location + length});
            continue;
        }
        // The block's parts in file order: prefix, extension, data, slack. At location 64 with an
        // extension of 7, data of 5 and slack of 20, the data starts at 135 and the block ends at
        // 160.
        const uint64_t end = location + 64 + extensionLength + length + wasted;
        if (location < 64 || end > container.logicalSize)
            return fail(QStringLiteral("element out of bounds"));
        blocks.push_back({location, end});
        Element element;
        element.entryType = type;
        element.location = location;
        element.wasted = wasted;
        element.embedded = Integer(bytes, entry + 24, 1) != 0;
        if (bytes.mid(qsizetype(location), 4) != "Q3E>")
            return fail(QStringLiteral("no element prefix"));
        element.prefixType = bytes.mid(qsizetype(location) + 4, 4);
        element.format = bytes.mid(qsizetype(location) + 8, 4);
        element.time = uint32_t(Integer(bytes, location + 20, 4));
        const QByteArray guid = GuidField(bytes, entry);
        if (GuidField(bytes, location) != guid || Integer(bytes, location + 12, 8) != length)
            return fail(QStringLiteral("prefix disagrees with entry"));
        const bool previewByCommit = type == "PRVW" && element.prefixType == "DATA";
        if (element.prefixType != type && !previewByCommit)
            return fail(QStringLiteral("prefix type disagrees"));
        if (element.format != "UNKN" && extensionLength != 0)
            return fail(QStringLiteral("extension on a known format"));
        element.extension = bytes.mid(qsizetype(location) + 64, extensionLength);
        element.data = bytes.mid(qsizetype(location + 64 + extensionLength), qsizetype(length));
        // Must come before the insertion below, which would silently replace the earlier element
        // of that GUID.
        if (container.elements.count(guid))
            return fail(QStringLiteral("GUID twice"));
        container.entryOrder.push_back(guid);
        container.elements[guid] = element;
    }
    // The test for an empty list has to stay first, because front() on an empty vector is
    // undefined.
    if (container.entryOrder.empty() || container.elements[container.entryOrder.front()].entryType != "NTBK" ||
        container.entryOrder.front() != container.guid)
        return fail(QStringLiteral("notebook entry not first"));
    // Once sorted by start, comparing neighbours is enough: if each block ends before or where the
    // next one starts, no two further apart can overlap. Gaps that no entry claims pass.
    std::sort(blocks.begin(), blocks.end(), [](const Block &a, const Block &b) { return a.start < b.start; });
    for (size_t index = 1; index < blocks.size(); ++index)
        if (blocks[index].start < blocks[index - 1].end)
            return fail(QStringLiteral("blocks overlap at %1").arg(blocks[index].start));
    return container;
}

// What a committed state is made of: every element's type, format,
// extension and data, by GUID.
inline std::map<QByteArray, QByteArray> Contents(const Container &container)
{
    // Location, slack, time and the embedded flag are left out, so two files that hold the same
    // elements at different places compare equal.
    std::map<QByteArray, QByteArray> contents;
    for (const auto &[guid, element] : container.elements)
        contents[guid] = element.entryType + element.format + element.extension + '|' + element.data;
    return contents;
}

} // namespace independent
