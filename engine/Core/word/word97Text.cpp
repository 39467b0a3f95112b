#include "word/word97Context.h"

#include "bwLog.h"
#include "bwTextEncoding.h"
#include "edit/replaceRange.h"
#include "word/wordImportState.h"

#include <vector>

// The main text: the piece table of the CLX says where each stretch of cps
// is in the WordDocument stream and whether it is 8-bit or UTF-16; the
// pieces are inserted in order, each unit translated to what the engine keeps.

namespace {

constexpr uint8_t kClxPropertyList = 1;
constexpr uint8_t kClxPieceTable = 2;
constexpr uint32_t kPieceDescriptorBytes = 8;

// The translated units go in at the insert cp; the cell ends the translation
// found then leave their marks after them.
bool InsertUnits(WordImportContext &context, std::u16string &units, int32_t failureCode)
{
    std::vector<int32_t> cellEnds;
    for (size_t index = 0; index < units.size(); ++index) {
        if (units[index] == 0x0007)
            cellEnds.push_back(int32_t(index));
    }
    _TranslateWordCharacters(units.data(), int32_t(units.size()));
    const DocRange at{context.document, context.insertCp, context.insertCp};
    if (!ReplaceRangeSimple(at, nullptr, units.data(), int32_t(units.size())))
        return FailWordImport(failureCode);
    UpdateWordCpArrays();
    for (const int32_t index : cellEnds) {
        if (!RecordWordTableMark(context.insertCp + index + 1, kWordMarkCellEnd))
            return FailWordImport(kWord97TableMark);
    }
    context.insertCp += int32_t(units.size());
    return true;
}

bool InsertEightBitText(WordImportContext &context, const QByteArray &bytes)
{
    std::u16string units(size_t(bytes.size()), u'\0');
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        const uint8_t byte = uint8_t(bytes[index]);
        if (byte < 0x80 || byte > 0x9F) {
            units[size_t(index)] = byte;
            continue;
        }
        char16_t unit = 0;
        int32_t capacity = 1;
        const char raw = char(byte);
        if (ConvertRawTextToUnicode(&raw, 1, TextEncoding::WindowsLatin1, &unit, &capacity) != 1)
            return FailWordImport(kWord97ConvertByte);
        units[size_t(index)] = unit;
    }
    return InsertUnits(context, units, kWord97InsertBytes);
}

bool InsertUnicodeText(WordImportContext &context, const QByteArray &bytes)
{
    std::u16string units(size_t(bytes.size() / 2), u'\0');
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    for (size_t index = 0; index < units.size(); ++index)
        units[index] = WordU16(data + 2 * index);
    return InsertUnits(context, units, kWord97InsertUnicode);
}

} // namespace

void _TranslateWordCharacters(char16_t *units, int32_t count)
{
    for (int32_t index = 0; index < count; ++index) {
        char16_t &unit = units[index];
        switch (unit) {
        case 0x0000: unit = u' '; break;
        case 0x0001: unit = kWordPicturePlaceholder; break;  // a picture's place, until the formatting says what it is
        case 0x0007:
        case 0x000C:
        case 0x000D:
        case 0x000E: unit = u'\n'; break;
        case 0x0008: unit = 0x2022; break;
        case 0x000B: unit = 0x2028; break;
        case 0x001F: unit = 0x00AD; break;
        default: break;
        }
    }
}

bool ReadWordPieces(WordImportContext &context)
{
    const uint32_t length = context.fib.lcbOf(FibPair::kClx);
    const std::optional<QByteArray> clx = FetchWordData(context, WordStream::kTable0, context.fib.fcOf(FibPair::kClx), length);
    if (!clx)
        return false;
    const auto *bytes = reinterpret_cast<const uint8_t *>(clx->constData());
    uint64_t at = 0;
    if (length > 0 && bytes[0] != kClxPieceTable)
        BW_ASSERT_FAILED("Untested code");
    // Property lists (Prc) come first: a byte 1, a size word and the sprms.
    while (at < length && bytes[at] == kClxPropertyList) {
        if (at + 3 > length)
            return FailWordImport(kWord97BadClx);
        const uint32_t size = WordU16(bytes + at + 1);
        if (at + 3 + size > length)
            return FailWordImport(kWord97BadClx);
        context.pieceProperties.push_back(QByteArray(reinterpret_cast<const char *>(bytes + at + 1), qsizetype(size) + 2));
        at += 3 + size;
    }
    if (at + 5 > length || bytes[at] != kClxPieceTable) {
        BW_ASSERT_FAILED("Illegal object in text complex");
        return FailWordImport(kWord97BadClx);
    }
    const uint32_t plcLength = WordU32(bytes + at + 1);
    if (plcLength > length - at - 5)
        return FailWordImport(kWord97BadClx);
    context.pieces = _CreateCPArray(bytes + at + 5, plcLength, kPieceDescriptorBytes);
    return context.pieces != nullptr;
}

bool InsertWordText(WordImportContext &context)
{
    BWArrayCP &pieces = *context.pieces;
    int32_t start = 0;
    for (uint64_t index = 0; index < pieces.count(); ++index) {
        uint8_t descriptor[kPieceDescriptorBytes];
        pieces.getEntry(descriptor, index);
        const WordPiece piece{WordU32(descriptor + 2), WordU16(descriptor + 6)};
        const int32_t end = std::min(pieces.cpAtIndex(index + 1), context.fib.ccpText);
        const uint64_t characters = uint64_t(std::max(0, end - start));
        const std::optional<QByteArray> bytes =
            FetchWordData(context, WordStream::kWordDocument, piece.offset(), characters * (piece.compressed() ? 1 : 2));
        // Text that cannot be read ends the text; only without any text does the import fail.
        if (!bytes)
            return index > 0;
        if (!(piece.compressed() ? InsertEightBitText(context, *bytes) : InsertUnicodeText(context, *bytes)))
            return false;
        start = end;
    }
    return true;
}
