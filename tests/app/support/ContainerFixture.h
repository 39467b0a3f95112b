#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Assembles notebook container files byte by byte from the layout of the
// format (little-endian integers, 38-byte NUL-padded GUID fields), without the
// project's own record code, so that reader and fixture cannot share a fault.

namespace fixture {

inline void PutInteger(QByteArray &bytes, qsizetype offset, uint64_t value, int width)
{
    for (int byte = 0; byte < width; ++byte)
        bytes[offset + byte] = char(uint8_t(value >> (8 * byte)));
}

inline uint64_t GetInteger(const QByteArray &bytes, qsizetype offset, int width)
{
    uint64_t value = 0;
    for (int byte = 0; byte < width; ++byte)
        value |= uint64_t(uint8_t(bytes[offset + byte])) << (8 * byte);
    return value;
}

// A 64-byte record with its GUID field (offset 26, 38 bytes) filled.
inline QByteArray Record(const QByteArray &guid)
{
    QByteArray record(64, '\0');
    record.replace(26, guid.size(), guid);
    return record;
}

inline QByteArray FilePrefix(uint16_t version, uint8_t master, uint64_t logicalSize, uint64_t directoryOffset,
                             const QByteArray &guid)
{
    QByteArray record = Record(guid);
    record.replace(0, 4, "Q3DB");
    PutInteger(record, 4, version, 2);
    PutInteger(record, 6, master, 1);
    PutInteger(record, 8, logicalSize, 8);
    PutInteger(record, 16, directoryOffset, 8);
    return record;
}

inline QByteArray ElementPrefix(const char *type, const char *format, uint64_t dataLength, uint32_t time,
                                const QByteArray &guid)
{
    QByteArray record = Record(guid);
    record.replace(0, 4, "Q3E>");
    record.replace(4, 4, type);
    record.replace(8, 4, format);
    PutInteger(record, 12, dataLength, 8);
    PutInteger(record, 20, time, 4);
    return record;
}

inline QByteArray Entry(const char *type, uint64_t location, uint64_t dataLength, uint16_t extensionLength,
                        uint16_t wasted, uint8_t embedded, const QByteArray &guid)
{
    QByteArray record = Record(guid);
    record.replace(0, 4, type);
    PutInteger(record, 4, location, 8);
    PutInteger(record, 12, dataLength, 8);
    PutInteger(record, 20, extensionLength, 2);
    PutInteger(record, 22, wasted, 2);
    PutInteger(record, 24, embedded, 1);
    return record;
}

// One element block of a fixture (a free block when type is "FREE": then
// data's size is the block's length and nothing but zeros is written).
struct Element {
    const char *type;
    const char *format;
    QByteArray guid;
    QByteArray data;
    QByteArray extension = {};  // written only for format UNKN
    uint16_t wasted = 0;
    uint8_t embedded = 0;
    uint32_t time = 0;
};

inline const QByteArray kNotebookGuid = "0A1B2C3D-0000-4000-8000-00000000000A";

// A container: the prefix, the blocks in order from offset 64, then the
// directory, whose entries follow the blocks' order.
struct Container {
    QByteArray bytes;
    uint64_t directoryOffset = 0;
    uint64_t logicalSize = 0;
    std::vector<uint64_t> locations;

    // Where entry i lies in the file.
    qsizetype entryOffset(int index) const { return qsizetype(directoryOffset) + 64 + 64 * index; }
    void setEntryInteger(int index, int fieldOffset, uint64_t value, int width)
    {
        PutInteger(bytes, entryOffset(index) + fieldOffset, value, width);
    }
};

// Appends blocks after the bytes given (at least the 64-byte prefix) and a
// directory of their entries, and points the prefix at that directory.
inline Container AppendCommit(QByteArray bytes, const std::vector<Element> &elements,
                              const QByteArray &notebookGuid = kNotebookGuid, uint32_t commitTime = 1700000000)
{
    Container container;
    QByteArray entries;
    for (const Element &element : elements) {
        const uint64_t location = uint64_t(bytes.size());
        container.locations.push_back(location);
        if (QByteArray(element.type) == "FREE") {
            bytes.append(QByteArray(element.data.size(), '\0'));
            entries += Entry("FREE", location, uint64_t(element.data.size()), 0, 0, 0, element.guid);
            continue;
        }
        const QByteArray extension = QByteArray(element.format) == "UNKN" ? element.extension : QByteArray();
        bytes += ElementPrefix(element.type, element.format, uint64_t(element.data.size()), element.time,
                               element.guid);
        bytes += extension + element.data + QByteArray(element.wasted, '\x5A');
        entries += Entry(element.type, location, uint64_t(element.data.size()), uint16_t(extension.size()),
                         element.wasted, element.embedded, element.guid);
    }
    container.directoryOffset = uint64_t(bytes.size());
    bytes += ElementPrefix("DIRE", "DIRE", uint64_t(entries.size()), commitTime, notebookGuid);
    bytes += entries;
    container.logicalSize = uint64_t(bytes.size());
    PutInteger(bytes, 8, container.logicalSize, 8);
    PutInteger(bytes, 16, container.directoryOffset, 8);
    container.bytes = bytes;
    return container;
}

inline Container Build(const std::vector<Element> &elements, const QByteArray &notebookGuid = kNotebookGuid,
                       uint16_t version = 4, uint8_t master = 0)
{
    return AppendCommit(FilePrefix(version, master, 0, 0, notebookGuid), elements, notebookGuid);
}

// A notebook of every kind of block: its record (whose name holds an escaped
// ampersand), a section, a page, a note, an outside file's record, data of
// an unknown kind with its extension and slack, a free block and a preview.
inline std::vector<Element> NotebookElements()
{
    return {
        {"NTBK", "XML ", kNotebookGuid, "<notebook><name>Tom &amp; Jerry</name></notebook>"},
        {"SECT", "XML ", "0A1B2C3D-0000-4000-8000-00000000000B", "<section><name>Work</name></section>"},
        {"PAGE", "XML ", "0A1B2C3D-0000-4000-8000-00000000000C", "<page><title>Monday</title></page>"},
        {"NOTE", "XML ", "0A1B2C3D-0000-4000-8000-00000000000D", "<note><type>text</type></note>"},
        {"FILE", "XML ", "0A1B2C3D-0000-4000-8000-00000000000E", "<fileRef><domain>1</domain></fileRef>"},
        {"DATA", "UNKN", "0A1B2C3D-0000-4000-8000-00000000000F", QByteArray("\x01\x02\x03\x00\x04", 5), "numbers",
         20, 1, 1600000000},
        {"FREE", "", "0A1B2C3D-0000-4000-8000-000000000010", QByteArray(400, '\0')},
        {"PRVW", "JPEG", "0A1B2C3D-0000-4000-8000-000000000011", QByteArray("\xFF\xD8\xFF\xE0 preview", 12)},
    };
}

} // namespace fixture
