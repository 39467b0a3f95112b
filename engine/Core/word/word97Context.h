#pragma once

#include "BWArrayCP.h"
#include "document/LumaretDoc.h"
#include "panes/paneRecords.h"
#include "properties/propertyRecords.h"
#include "word/compoundFile.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// What the parts of the Word 97-2003 reader share during one import: the
// file's streams, the FIB, the piece table, the font and style maps and the
// property scratch record. One import runs at a time, on the main thread.

// Log codes of the Word 97-2003 reader ("Word import failed - %d").
enum Word97Code : int32_t {
    kWord97StyleArrays = 6001,
    kWord97EmptyStyle = 6002,
    kWord97DefinedStyle = 6003,
    kWord97TableStyleProps = 6004,
    kWord97StyleProps = 6005,
    kWord97EngineStyleProps = 6006,
    kWord97EngineStyle = 6007,
    kWord97NotCompoundFile = 6101,
    kWord97NoContext = 6102,
    kWord97NoStreams = 6103,
    kWord97BadFib = 6104,
    kWord97Encrypted = 6105,
    kWord97NoFontMap = 6106,
    kWord97TableMark = 6107,
    kWord97TableRow = 6108,
    kWord97NoCharBin = 6110,
    kWord97PropertyListMemory = 6111,
    kWord97BadClx = 6112,
    kWord97PropertyListCopy = 6113,
    kWord97PropertyListAdd = 6114,
    kWord97InsertUnicode = 6115,
    kWord97ConvertByte = 6116,
    kWord97InsertBytes = 6117,
    kWord97FieldMarks = 6118,
    kWord97FieldSeparator = 6119,
    kWord97FieldEdit = 6120,
    kWord97FieldCodes = 6121,
    kWord97ZeroRead = 6122,
    kWord97ReadPastStream = 6123,
    kWord97PlcArray = 6124,
    kWord97PlcEntry = 6125,
    kWord97FpNotInFkp = 6126,
    kWord97DescriptorArray = 6128,
    kWord97Descriptor = 6129,
};

// The (fc, lcb) pairs of FibRgFcLcb97 the reader uses, by their number.
enum class FibPair : int {
    kStshf = 1,
    kPlcfBteChpx = 12,
    kPlcfBtePapx = 13,
    kSttbfFfn = 15,
    kPlcfFldMom = 16,
    kDop = 31,
    kClx = 33,
    kPlcSpaMom = 40,
    kDggInfo = 50,
    kPlfLst = 73,
    kPlfLfo = 74,
};

// The FIB fields the reader uses, read through the WordDocument stream.
struct WordFib
{
    static constexpr int kIdent = 0;
    static constexpr int kNFib = 2;
    static constexpr int kFlags = 10;
    static constexpr int kCsw = 32;
    static constexpr int kCslw = 62;
    static constexpr int kCcpText = 76;
    static constexpr int kCbRgFcLcb = 152;
    static constexpr int kRgFcLcb = 154;
    static constexpr int kPairsRead = int(FibPair::kPlfLfo) + 1;
    static constexpr int kBytes = kRgFcLcb + 8 * kPairsRead;

    static constexpr uint16_t kEncrypted = 0x0100;
    static constexpr uint16_t kWhichTableStream = 0x0200;
    static constexpr uint16_t kExtChar = 0x1000;

    uint16_t nFib = 0;
    uint16_t flags = 0;
    int32_t ccpText = 0;
    std::array<uint32_t, kPairsRead> fc{};
    std::array<uint32_t, kPairsRead> lcb{};

    uint32_t fcOf(FibPair pair) const { return fc[size_t(pair)]; }
    uint32_t lcbOf(FibPair pair) const { return lcb[size_t(pair)]; }
};

// A piece of the main text: where its characters are in the WordDocument stream.
struct WordPiece
{
    uint32_t fc;  // as stored: bit 30 set for 8-bit text
    uint16_t prm;

    bool compressed() const { return fc & 0x40000000u; }
    // The byte offset of the piece's first character.
    uint32_t offset() const { return compressed() ? (fc & 0x3FFFFFFFu) / 2 : fc & 0x3FFFFFFFu; }
    // The byte offset of a character cpOffset characters into the piece.
    uint64_t offsetOf(int32_t cpOffset) const
    {
        return uint64_t(offset()) + uint64_t(cpOffset) * (compressed() ? 1 : 2);
    }
};

// A formatted disk page cached by its page number.
struct WordFkpCache
{
    int64_t page = -1;
    std::array<uint8_t, 512> bytes{};
};

// One Word style as the reader keeps it, by istd.
struct WordStyle
{
    QString name;
    uint32_t builtinId = 0;    // engine built-in id; kUserStyleId own; 0 empty
    uint32_t kind = 255;       // 1 paragraph, 0 character, 4 table, 255 empty or numbering
    uint32_t base = 32767;     // istd; 32767 none
    uint32_t next = 0;         // istd
    uint32_t engineStyle = 0xFFFFFFFF;     // -1 until made
    uint32_t properties = 0xFFFFFFFF;      // property-table index of its own record
    uint32_t charProperties = 0xFFFFFFFF;  // a paragraph style's character record
    // The STD as stored, and whether its properties were read.
    QByteArray descriptor;
    bool done = false;
};

struct WordImportContext
{
    LumaretDoc *document = nullptr;
    QByteArrayView file;
    QString *errorText = nullptr;
    CompoundFile streams;
    WordFib fib;
    int32_t firstCp = 0;
    int32_t insertCp = 0;
    DynamicCPArray pieces;  // WordPiece as 8 bytes: fc (u32), prm (u16), 2 unused
    std::vector<QByteArray> pieceProperties;  // the CLX's property lists (size word included)
    std::vector<uint32_t> fontMap;            // engine font index by Word font
    std::vector<WordStyle> styles;
    WordFkpCache paragraphFkp;
    WordFkpCache characterFkp;
    DisplayOptions savedOptions{};
    bool readingStyleSheet = false;
    bool listsPresent = false;
    // The property scratch record and the cp of the character run being read.
    PropertyRecord scratch;
    int32_t runCp = 0;
    // The current paragraph's style and its character properties, which
    // toggles and resets of character sprms refer to.
    uint32_t paragraphIstd = 0;
    PropertyRecord paragraphStyleCharacters;
    // Whether the sprms applied to a style's characters named a font.
    bool fontSet = false;
};

// A picture's place in the text (0x01 in the file) until its run's
// properties say which picture stands there.
inline constexpr char16_t kWordPicturePlaceholder = 0x001F;

// Stream reads: the bytes of a stream from an offset. A zero length logs 6122
// and answers nothing; a read past the stream or its sectors logs the
// assertion "Bad data location or length" and 6123.
std::optional<QByteArray> FetchWordData(WordImportContext &context, WordStream stream, uint64_t offset,
                                        uint64_t length);
bool FetchWordDataCore(WordImportContext &context, WordStream stream, uint64_t offset, uint64_t length,
                       uint8_t *buffer);
// The PLC an (fc, lcb) pair of the table stream locates, as a position list
// of entrySize-byte entries (its last cp the list's end); null on failure.
DynamicCPArray FetchWordCPArray(WordImportContext &context, uint32_t fc, uint32_t lcb, uint32_t entrySize);
// The same for PLC bytes already read.
DynamicCPArray _CreateCPArray(const uint8_t *bytes, uint32_t lcb, uint32_t entrySize);

// Little-endian reads from bytes the caller has checked.
inline uint16_t WordU16(const uint8_t *bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}
inline uint32_t WordU32(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Steps of the import, each in its own file.
bool ReadWordFonts(WordImportContext &context);
bool ReadWordPieces(WordImportContext &context);
bool InsertWordText(WordImportContext &context);
// Word's characters as the engine keeps them: a cell or row end (0x07)
// becomes a paragraph mark, after which the caller records a cell-end mark.
void _TranslateWordCharacters(char16_t *units, int32_t count);
