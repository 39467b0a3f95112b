#pragma once

#include "bwFileErrors.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

class BWArray;
class BWFileReader;
class BWFileReaderWriter;
class BWFileWriter;
class BWWriteBuffer;

// The version-3 notebook container: one file that holds every element of a
// notebook as a self-describing block, found by GUID through a directory that
// each commit replaces as a whole.
//
// Layout: a 64-byte file prefix at offset 0; from offset 64 on, element blocks,
// free blocks and the directory element in any order. All integers are
// little-endian; the records below are packed byte by byte, never by a struct's
// memory layout. An element block is its 64-byte prefix, then (format UNKN
// only) the file extension's UTF-8 bytes, the data, and 0 to 363 wasted bytes.

// A four-character code: the four letters in file order.
constexpr uint32_t Q3DBCode(const char (&letters)[5])
{
    return uint32_t(uint8_t(letters[0])) | uint32_t(uint8_t(letters[1])) << 8 |
           uint32_t(uint8_t(letters[2])) << 16 | uint32_t(uint8_t(letters[3])) << 24;
}

// Type codes of directory entries and element prefixes.
enum Q3DBType : uint32_t {
    kQ3TypeNotebook = Q3DBCode("NTBK"),
    kQ3TypeSection = Q3DBCode("SECT"),
    kQ3TypePage = Q3DBCode("PAGE"),
    kQ3TypeNote = Q3DBCode("NOTE"),
    kQ3TypeFileRef = Q3DBCode("FILE"),
    kQ3TypeData = Q3DBCode("DATA"),
    kQ3TypeCrypt = Q3DBCode("CRYP"),
    kQ3TypePreview = Q3DBCode("PRVW"),
    kQ3TypeDirectory = Q3DBCode("DIRE"),
    kQ3TypeFree = Q3DBCode("FREE"),
    kQ3TypeIgnore = Q3DBCode("IGNO"),
    // In memory only, never stored: an unknown type or format, and the root of
    // an old notebook's tree.
    kQ3TypeError = Q3DBCode("ERR "),
    kQ3TypeRoot = Q3DBCode("ROOT"),
};

// Data-format codes of element prefixes.
enum Q3DBFormat : uint32_t {
    kQ3FormatXml = Q3DBCode("XML "),
    kQ3FormatLumx = Q3DBCode("LUMX"),
    kQ3FormatRtf = Q3DBCode("RTF "),
    kQ3FormatHtml = Q3DBCode("HTML"),
    kQ3FormatDraw = Q3DBCode("DRAW"),
    kQ3FormatPdf = Q3DBCode("PDF "),
    kQ3FormatJpeg = Q3DBCode("JPEG"),
    kQ3FormatPng = Q3DBCode("PNG "),
    kQ3FormatTiff = Q3DBCode("TIFF"),
    kQ3FormatUnknown = Q3DBCode("UNKN"),
    kQ3FormatDirectory = Q3DBCode("DIRE"),
    kQ3FormatError = Q3DBCode("ERR "),
};

inline constexpr uint32_t kQ3DBMagic = Q3DBCode("Q3DB");
inline constexpr uint32_t kQ3ElementTag = Q3DBCode("Q3E>");
inline constexpr uint16_t kQ3DBVersion = 4;        // written
inline constexpr uint16_t kQ3DBFirstRefusedVersion = 5;
inline constexpr uint64_t kQ3RecordSize = 64;      // file prefix, element prefix, directory entry
inline constexpr uint64_t kQ3GuidFieldSize = 38;
// Directory offset + this must lie within the file and the logical size.
inline constexpr uint64_t kQ3MinimumDirectoryRoom = 256;

// The XML record code of each element type of the model (index 0 to 5).
extern const uint32_t g_elementTypes[6];

// The file prefix at offset 0.
struct Q3DBFilePrefix {
    uint32_t magic = kQ3DBMagic;
    uint16_t version = kQ3DBVersion;
    uint8_t masterFlag = 0;
    uint64_t logicalSize = 0;      // end of the committed directory element
    uint64_t directoryOffset = 0;  // where the directory element's prefix is
    QByteArray guid;               // the field's text up to its first NUL

    void pack(uint8_t (&record)[kQ3RecordSize]) const;
    static Q3DBFilePrefix unpack(const uint8_t *record);
};

// The prefix of every element block.
struct Q3DBElementPrefix {
    uint32_t tag = kQ3ElementTag;
    uint32_t type = 0;
    uint32_t format = 0;
    uint64_t dataLength = 0;       // extension bytes not counted
    uint32_t modificationTime = 0; // seconds since 1970
    QByteArray guid;

    void pack(uint8_t (&record)[kQ3RecordSize]) const;
    static Q3DBElementPrefix unpack(const uint8_t *record);
};

// One entry of the directory element's data.
struct Q3DBDirectoryEntry {
    uint32_t type = 0;
    uint64_t location = 0;         // of the element's prefix, or of the free block
    uint64_t dataLength = 0;       // for FREE the whole block
    uint16_t extensionLength = 0;
    uint16_t wastedBytes = 0;
    uint8_t embeddedInText = 0;
    QByteArray guid;

    void pack(uint8_t (&record)[kQ3RecordSize]) const;
    static Q3DBDirectoryEntry unpack(const uint8_t *record);
};

// The first offset past the entry's block (for FREE, past the free block), or
// none when the sum does not fit in 64 bits.
std::optional<uint64_t> Q3DBEntryEnd(const Q3DBDirectoryEntry &entry);
// The entry's block lies inside the committed part of the file: at or after
// the file prefix and ending at or before the logical size.
bool Q3DBEntryInBounds(const Q3DBDirectoryEntry &entry, uint64_t logicalSize);

// Whether the text can be written as an element GUID: 1 to 36 characters from
// "0123456789ABCDEF-".
bool IsValidQ3DBGuid(const QString &guid);

// Writes one text element (UTF-8, no NUL) at the offset and adds its entry to
// the directory (64-byte entries); on success the offset moves past the
// element. An invalid GUID writes nothing and answers 6; an empty text or one
// that cannot be encoded 14; a directory that cannot grow 8; else the
// writer's code of a failed write, or 0. The entry is added before the bytes
// are written: after a failed write the caller abandons the file.
FileErrorCode WriteQ3DBStringElement(const QString &string, const QString &guid, uint32_t type, uint32_t format,
                                     BWArray &directory, BWWriteBuffer &writer, uint64_t &fileOffset);
FileErrorCode WriteQ3DBStringElement(const QString &string, const QString &guid, uint32_t type, uint32_t format,
                                     BWArray &directory, BWFileWriter &writer, uint64_t &fileOffset);
// The same for bytes, with the modification time, and for format UNKN the
// extension's bytes between the prefix and the data.
FileErrorCode WriteQ3DBDataElement(const QByteArray &data, const QString &guid, uint32_t type, uint32_t format,
                                   const QString &extension, uint32_t modificationTime, BWArray &directory,
                                   BWWriteBuffer &writer, uint64_t &fileOffset);
FileErrorCode WriteQ3DBDataElement(const QByteArray &data, const QString &guid, uint32_t type, uint32_t format,
                                   const QString &extension, uint32_t modificationTime, BWArray &directory,
                                   BWFileWriter &writer, uint64_t &fileOffset);

// The directory's entries as stored (64 bytes each) and their byte count.
struct Q3DBDirectoryData {
    struct Release {
        void operator()(uint8_t *block) const { free(block); }
    };
    std::unique_ptr<uint8_t[], Release> entries;
    uint64_t length = 0;
    uint64_t count() const { return length / kQ3RecordSize; }
    // Every entry unpacked, in the stored order.
    std::vector<Q3DBDirectoryEntry> unpacked() const;
};

// The count entries stored from the address on, unpacked in their order.
std::vector<Q3DBDirectoryEntry> UnpackQ3DBDirectoryEntries(const uint8_t *entries, uint64_t count);

// Reads the directory element that the prefix names: tag "Q3E>", type and
// format DIRE, a data length that is a multiple of 64 and ends within the
// logical size and the file, else 5; a failed read gives the reader's code.
std::optional<Q3DBDirectoryData> ReadQ3DBDirectory(BWFileReader &reader, const Q3DBFilePrefix &prefix,
                                                   FileErrorCode &error);

// What ExtractNotebookInfo is to read; the fields it could not read stay unset.
struct Q3DBNotebookInfo {
    std::optional<QString> guid;   // a fresh one when the field is empty
    std::optional<bool> master;
    std::optional<QString> notebookXml;
    std::optional<QByteArray> preview;
};

// Reads from a container file what is asked for (the GUID and master flag
// always; the notebook record and the preview when asked). A file that cannot
// be opened or read, is shorter than 64 bytes or lacks the magic yields nothing;
// the version is not checked.
Q3DBNotebookInfo ExtractNotebookInfo(const QString &path, bool wantNotebookXml, bool wantPreview);

// The notebook GUID of a container file, its master flag and, when asked, the
// name from its notebook record (escapes decoded); none when it has no GUID.
std::optional<QString> GuidForQ3DB(const QString &path, bool *master = nullptr, QString *name = nullptr);

// The data format of a file extension (compared without regard to case) and,
// when asked, the element type that holds it.
uint32_t DataFormatForExtension(const QString &extension, uint32_t *type = nullptr);

// Finds the opening tag, the first ">" from its start and the closing tag after
// it: content is what lies between, whole from the opening tag to the end of
// the closing one. False for an empty string or a missing piece.
struct TagRange {
    int64_t location = 0;
    int64_t length = 0;
};
bool GetTagRange(const QString &string, const QString &openingTag, const QString &closingTag, TagRange *content,
                 TagRange *whole);
