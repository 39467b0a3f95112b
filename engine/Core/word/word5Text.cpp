/*
 * Locates the text of the file, copies it into the document and later replaces the control
 * characters left in it. Either _ReadPieceTable or _MakeSinglePiece fills context->pieces, which
 * _CopyPiecesText then walks in order and pieceAt searches by cp. The copy leaves some control
 * characters, such as the cell end 7, standing in the document. _RemapSpecialChars exchanges those
 * one unit for one unit at the end, so cps recorded in between stay valid.
 */
#include "word/word5Steps.h"

#include "bwCharacters.h"
#include "bwLog.h"
#include "bwTextEncoding.h"
#include "document/textFetch.h"
#include "edit/replaceRangeCore.h"
#include "word/word5Plc.h"
#include "word/wordImportState.h"

#include <algorithm>

namespace {

constexpr uint8_t kClxPropertyList = 1;
constexpr uint8_t kClxPieceTable = 2;
constexpr uint32_t kPcdBytes = 8;
constexpr uint32_t kClxPartHeaderBytes = 3;

constexpr char16_t kParagraphMark = 0x000A;
constexpr char16_t kLineSeparator = 0x2028;

// What a control character of the text becomes once the formatting is done.
char16_t RemappedUnit(char16_t unit)
{
    // A 13 would fall to the default and become a blank here, so _CopyPiecesText has to make
    // paragraph marks of those bytes beforehand.
    switch (unit) {
    case 0:
    case 1:
    case 9:
    case 10: return unit;
    case 6: return kWord5Placeholder;
    case 7:
    case 12: return kParagraphMark;
    case 11: return kLineSeparator;
    case 31: return kSoftHyphen;
    default: return unit < 32 ? u' ' : unit;
    }
}

} // namespace

const Word5Piece *Word5ImportContext::pieceAt(int32_t cp) const
{
    // The binary search needs pieces in ascending cp order, which TakePieces provides by stopping
    // at the first range that does not run forward. With pieces 0 to 100 and 100 to 250, cp 100
    // finds the second piece, because a limit is exclusive, and cp 250 finds none.
    const auto after = std::upper_bound(pieces.begin(), pieces.end(), cp,
                                        [](int32_t value, const Word5Piece &piece) { return value < piece.cp; });
    if (after == pieces.begin())
        return nullptr;
    const Word5Piece &piece = *(after - 1);
    return cp < piece.limit ? &piece : nullptr;
}

void _MakeSinglePiece(Word5ImportContext *context, uint32_t fc, uint32_t limit)
{
    // Clipping to kMaxDocumentLength comes before the cast, so that a huge limit cannot turn into
    // a negative cp.
    context->pieces.assign(1, Word5Piece{0, int32_t(std::min<uint32_t>(limit, kMaxDocumentLength)), fc, 0});
}

// The pieces of a PLC in order, up to the first whose range is empty or reversed.
static void TakePieces(Word5ImportContext *context, const Word5Plc &plc)
{
    context->pieces.clear();
    for (uint32_t i = 0; i < plc.count(); ++i) {
        const uint32_t cp = plc.position(i);
        const uint32_t limit = plc.position(i + 1);
        // The positions are compared unsigned, so one with the top bit set counts as too large and
        // never reaches the int32_t casts below. Positions 0, 100, 100, 200 give the single piece
        // 0 to 100; the last range is dropped too, which keeps the pieces contiguous.
        if (limit <= cp || limit > uint32_t(kMaxDocumentLength))
            break;
        const uint32_t at = plc.entryOffset(i);
        context->pieces.push_back(
            Word5Piece{int32_t(cp), int32_t(limit), context->file.u32(at + 2), context->file.u16(at + 6)});
    }
}

Word5Result _ReadPieceTable(Word5ImportContext *context)
{
    const Word5Bytes &file = context->file;
    const Word5Fib &fib = context->fib;
    if (!file.has(fib.fcClx, fib.cbClx)) {
        BW_ASSERT_FAILED("Piece table not found");
        return Word5Failure(5008, Word5Result::kWrongStructure);
    }
    const bool keepPropertyLists = fib.ident == kWord45Ident;
    context->propertyLists.clear();
    uint32_t at = fib.fcClx;
    // Each part starts with a type byte and a 16-bit length. Property lists come before the piece
    // table, and every round moves on by at least the three header bytes, so the walk ends.
    while (file.has(at, kClxPartHeaderBytes) && file.u8(at) == kClxPropertyList) {
        const uint32_t length = file.u16(at + 1);
        if (!file.has(at + kClxPartHeaderBytes, length))
            return Word5Failure(5011, Word5Result::kWrongStructure);
        // Just the offset and length are kept, not the bytes, so the lists are of use as long as
        // the file's bytes are there. For other idents the lists are checked and stepped over, and
        // propertyLists stays empty.
        if (keepPropertyLists)
            context->propertyLists.push_back(Word5PropertyList{at + kClxPartHeaderBytes, length});
        at += kClxPartHeaderBytes + length;
    }
    if (!file.has(at, kClxPartHeaderBytes) || file.u8(at) != kClxPieceTable) {
        BW_ASSERT_FAILED("Unrecognized CLX part");
        return Word5Failure(5010, Word5Result::kWrongStructure);
    }
    const std::optional<Word5Plc> plc = Word5Plc::Read(file, at + kClxPartHeaderBytes, file.u16(at + 1), kPcdBytes);
    if (!plc)
        return Word5Failure(5068, Word5Result::kWrongStructure);
    TakePieces(context, *plc);
    return Word5Result::kDone;
}

Word5Result _CopyPiecesText(Word5ImportContext *context)
{
    const int32_t count = context->textLength;
    // Text the pieces leave out stays blank.
    QString text(count, u' ');
    std::vector<int32_t> cellEnds;  // marked once the text is in
    int32_t cp = 0;
    for (const Word5Piece &piece : context->pieces) {
        const int32_t limit = std::min(piece.limit, count);
        // Pieces are in order, so once one starts at or past the text length the later ones do
        // too.
        if (limit <= piece.cp || cp >= count)
            break;
        const int32_t length = std::min(limit - piece.cp, count - cp);
        // A failure in this loop returns before anything is inserted, so the document has not been
        // touched yet.
        if (!context->file.has(piece.fc, uint32_t(length)))
            return Word5Failure(5012, Word5Result::kWrongStructure);
        const uint8_t *bytes = context->file.at(piece.fc);
        const std::optional<QString> units =
            DecodeText(QByteArrayView(bytes, length), TextEncoding::MacRoman);
        if (!units)
            return Word5Failure(5012, Word5Result::kWrongStructure);
        // One unit per byte is required, since bytes[i] and units->at(i) are taken below as the
        // same character.
        if (units->size() != length)
            return Word5Failure(5013, Word5Result::kWrongStructure);
        for (int32_t i = 0; i < length; ++i) {
            char16_t unit = units->at(i).unicode();
            // The choice goes by the raw byte rather than the decoded unit.
            switch (bytes[i]) {
            case 0: unit = u' '; break;
            case 1: unit = kWord5Placeholder; break;
            case 13: unit = kParagraphMark; break;
            // The 7 itself stays in the text for now, and the cp noted is the one after it: with
            // firstCp 0, cp 10 and i 4 the character is at 14 and the cell end at 15.
            case 7: cellEnds.push_back(context->firstCp + cp + i + 1); break;
            default: break;
            }
            text[cp + i] = QChar(unit);
        }
        cp += length;
    }
    // Without this return the next line would write at index -1.
    if (count == 0)
        return Word5Result::kDone;
    // The inserted text has to end in a paragraph mark, so the last character is overwritten
    // whatever it was.
    text[count - 1] = QChar(kParagraphMark);
    DocRange range{context->document, context->firstCp, context->firstCp};
    if (!ReplaceRangeCore(&range, nullptr, nullptr, reinterpret_cast<const char16_t *>(text.constData()), count,
                          true))
        return Word5Failure(5016, Word5Result::kFailed);
    UpdateWordCpArrays();
    for (const int32_t cellEnd : cellEnds) {
        if (!RecordWordTableMark(cellEnd, kWordMarkCellEnd))
            return Word5Failure(5014, Word5Result::kFailed);
    }
    return Word5Result::kDone;
}

void _RemapSpecialChars(LumaretDoc *document, int32_t cp)
{
    for (int32_t at = std::max(cp, 0); at < document->documentLength; ++at) {
        const char16_t unit = CharacterAtCp(document, at);
        const char16_t remapped = RemappedUnit(unit);
        if (remapped != unit)
            StoreCharacterAtCp(document, at, remapped);
    }
    // The loop may have stored something else at the end of the user's text, so its closing
    // paragraph mark is put back last.
    if (document->userLength > 0)
        StoreCharacterAtCp(document, document->userLength - 1, kParagraphMark);
}
