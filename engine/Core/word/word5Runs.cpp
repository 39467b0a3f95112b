/*
 * Walks the copied text paragraph by paragraph and, inside each, run by run, applying properties
 * to document ranges. A paragraph's record starts from its style, then takes the PAPX modifiers
 * and those of its piece; a run does the same with the style's characters and its own CHPX.
 * Positions pass between text, file and document: pieces map text to file, and firstCp is added to
 * reach the document. Special characters are replaced one for one and their knots only recorded,
 * so no position moves during the walk.
 */
#include "word/word5Steps.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "edit/replaceRange.h"
#include "import/imageServices.h"
#include "knots/knotRecords.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "word/word5Fkp.h"
#include "word/wordImportState.h"

#include <algorithm>

// The formatting of a Word 4-5 document: paragraphs end where the FKP run of
// their text ends (the paragraph bin table names the page), and each
// paragraph's text is cut into the character runs of the character bin
// table, within its pieces. Every step moves forward by at least one
// character, so the walk ends on any file.

namespace {

constexpr uint32_t kPicHeaderBytes = 14;
constexpr uint32_t kPicObjectHeaderBytes = 16;
constexpr uint8_t kPicImageObject = 8;
// Scales are in thousandths, so these bounds stand for 0.001 and 16 times the image's width.
constexpr uint32_t kMinPictureScale = 1;
constexpr uint32_t kMaxPictureScale = 16000;

// Variables: kind and format of the special characters that stand for one.
struct VariableOfSpecial
{
    char16_t character;
    uint32_t kind;  // 4 date, 10 page number, 2 chapter number, 13 time
    uint32_t format;
};
constexpr VariableOfSpecial kVariables[] = {
    {2, 10, 0}, {3, 4, 2}, {29, 4, 2}, {4, 13, 2}, {9, 4, 0}, {10, 4, 1}, {11, 13, 3}, {28, 13, 3}, {12, 2, 0},
};

class RunFormatter
{
public:
    explicit RunFormatter(Word5ImportContext *context) : m_context(context), m_file(context->file) {}

    Word5Result run();

private:
    Word5Result findParagraphLimit(int32_t start, int32_t *limit, Word5FkpRun *papx);
    Word5Result formatParagraph(int32_t start, int32_t limit, const Word5FkpRun &papx);
    Word5Result formatCharacters(int32_t start, int32_t limit, const Word5Style &style);
    Word5Result special(int32_t cp, uint32_t picturePosition);
    Word5Result picture(int32_t documentCp, uint32_t picturePosition);
    Word5Result recordTableFlags(int32_t documentCp);

    Word5ImportContext *m_context;
    // Bound to the file inside the context, which must outlive the formatter.
    const Word5Bytes &m_file;
    std::optional<Word5Plc> m_charBins;
    std::optional<Word5Plc> m_paraBins;
    int32_t m_end = 0;
};

// Text is one byte per character, so both positions advance together: in a piece with cp 100 and
// fc 2000, cp 150 lies at 2050.
uint32_t FcOf(const Word5Piece &piece, int32_t cp)
{
    return piece.fc + uint32_t(cp - piece.cp);
}

// The text cp of a file position inside a piece.
int32_t CpOf(const Word5Piece &piece, uint32_t fc)
{
    // Capped at the piece's limit, because a run in the file may reach beyond the piece. With cp
    // 100, fc 2000 and limit 300, file position 2500 would be 600 and becomes 300. The 64-bit
    // arithmetic keeps large offsets from overflowing.
    return int32_t(std::min<int64_t>(int64_t(piece.cp) + (int64_t(fc) - piece.fc), piece.limit));
}

Word5Result RunFormatter::run()
{
    const Word5Fib &fib = m_context->fib;
    m_charBins = Word5Plc::Read(m_file, fib.fcPlcfbteChpx, fib.cbPlcfbteChpx, 2);
    m_paraBins = Word5Plc::Read(m_file, fib.fcPlcfbtePapx, fib.cbPlcfbtePapx, 2);
    if (!m_charBins || !m_paraBins)
        return Word5Failure(5068, Word5Result::kWrongStructure);
    // The tables may hold more entries than the FIB counts, but not fewer.
    if (m_charBins->count() < fib.cpnBteChp || m_paraBins->count() < fib.cpnBtePap)
        return Word5Failure(5028, Word5Result::kWrongStructure);
    // Pieces can reach past the main text, into footnotes for example, so the smaller limit
    // counts. Without pieces the end is 0 and the walk does nothing.
    m_end = m_context->pieces.empty() ? 0 : std::min(m_context->textLength, m_context->pieces.back().limit);
    for (int32_t start = 0; start < m_end;) {
        int32_t limit = 0;
        Word5FkpRun papx{};
        if (Word5Result result = findParagraphLimit(start, &limit, &papx); result != Word5Result::kDone)
            return result;
        limit = std::min(limit, m_end);
        if (Word5Result result = formatParagraph(start, limit, papx); result != Word5Result::kDone)
            return result;
        start = limit;
    }
    return Word5Result::kDone;
}

// Follows the text from piece to piece until a paragraph run ends within the piece at hand. The
// properties given back are those found in that last piece, not those found where the paragraph
// starts.
Word5Result RunFormatter::findParagraphLimit(int32_t start, int32_t *limit, Word5FkpRun *papx)
{
    int32_t cp = start;
    for (;;) {
        const Word5Piece *piece = m_context->pieceAt(cp);
        if (!piece)
            return Word5Failure(5020, Word5Result::kWrongStructure);
        bool binFound = false;
        const std::optional<Word5FkpRun> run =
            FindWord5FkpRun(m_file, *m_paraBins, FcOf(*piece, cp), Word5FkpKind::kParagraphs, &binFound);
        // A page was named for this position but has no run for it, which is damage. When no page
        // is named at all, the search goes on in the next piece.
        if (binFound && !run) {
            BW_ASSERT_FAILED("fp not found in fkp");
            return Word5Failure(5019, Word5Result::kWrongStructure);
        }
        // If a piece ends at file position 1050 and the run at 1080, the bytes from 1050 on are
        // not the text that follows. The paragraph's real end must then be sought from the next
        // piece's own file position.
        const uint32_t pieceEndFc = FcOf(*piece, piece->limit);
        if (run && run->limit <= pieceEndFc) {
            *limit = CpOf(*piece, run->limit);
            *papx = *run;
            return Word5Result::kDone;
        }
        // The paragraph goes on in the next piece.
        cp = piece->limit;
        // The text ran out before a paragraph end was found. The last run then formats up to
        // m_end; without one there are no properties to use.
        if (cp >= m_end) {
            if (!run)
                return Word5Failure(5020, Word5Result::kWrongStructure);
            *limit = m_end;
            *papx = *run;
            return Word5Result::kDone;
        }
    }
}

// Uses the flags and row that the paragraph's modifiers left in the import state, so it must run
// after both modifier lists and before the next paragraph resets them.
Word5Result RunFormatter::recordTableFlags(int32_t documentCp)
{
    WordImportState &state = CurrentWordImport();
    if (state.currentFlags == 0)
        return Word5Result::kDone;
    if (!RecordWordTableMark(documentCp, state.currentFlags))
        return Word5Failure(5022, Word5Result::kFailed);
    // The row description is recorded only at the paragraph that ends the row.
    if ((state.currentFlags & kWordMarkRowEnd) && !RecordWordRow(documentCp, state.row))
        return Word5Failure(5023, Word5Result::kFailed);
    return Word5Result::kDone;
}

Word5Result RunFormatter::formatParagraph(int32_t start, int32_t limit, const Word5FkpRun &papx)
{
    LumaretDoc *document = m_context->document;
    ResetWordParagraph();
    // A run without property bytes takes stc 0.
    const uint32_t stc = papx.grpprlLength >= 1 ? m_file.u8(papx.grpprlOffset) : 0;
    const uint32_t local = m_context->localIndexOfStc(stc);
    if (local >= m_context->styles.size())
        return Word5Failure(5024, Word5Result::kWrongStructure);
    const Word5Style &style = m_context->styles[local];
    PropertyRecord record = Word5Record(style.paragraph);
    // A length of 12 leaves 5 bytes of modifiers, starting 7 bytes in; a length of 7 or less has
    // none. The null style makes a style modifier change only the index and not reload that
    // style's properties.
    if (papx.grpprlLength > kWord5PapxHeaderBytes) {
        if (Word5Result result = _ApplyMolecule(m_context, &record, m_file.at(papx.grpprlOffset + kWord5PapxHeaderBytes),
                                                papx.grpprlLength - kWord5PapxHeaderBytes, nullptr);
            result != Word5Result::kDone)
            return result;
    }
    // The index is the file's stc again while the piece's modifiers run, since number 3 looks up
    // its replacement by it. The engine's own index takes its place only afterwards.
    record.props.paraProps.styleIndex = uint16_t(stc);
    const Word5Piece *piece = m_context->pieceAt(start);
    if (piece && piece->prm != 0) {
        if (Word5Result result = _ApplyPropModifier(m_context, &record, piece->prm, &style);
            result != Word5Result::kDone)
            return result;
    }
    uint32_t engineStyle = style.engineStyle;
    // A style that has no engine index yet is copied at this point, when a paragraph needs it. A
    // failed copy ends the import.
    if (engineStyle == kNoStyle && (engineStyle = _CopyStyle(m_context, local)) == kNoIndex)
        return Word5Result::kFailed;
    record.props.paraProps.styleIndex = uint16_t(engineStyle);
    const int32_t documentStart = m_context->firstCp + start;
    if (Word5Result result = recordTableFlags(documentStart); result != Word5Result::kDone)
        return result;
    DocRange range{document, documentStart, m_context->firstCp + limit};
    if (!ApplyPropsToRange(&range, m_context->pane, record))
        return Word5Failure(5024, Word5Result::kWrongStructure);
    // The characters come last, each run starting from the style of this paragraph.
    return formatCharacters(start, limit, m_context->styles[local]);
}

Word5Result RunFormatter::formatCharacters(int32_t start, int32_t limit, const Word5Style &style)
{
    LumaretDoc *document = m_context->document;
    for (int32_t cp = start; cp < limit;) {
        const Word5Piece *piece = m_context->pieceAt(cp);
        if (!piece)
            return Word5Failure(5025, Word5Result::kWrongStructure);
        bool binFound = false;
        const std::optional<Word5FkpRun> run =
            FindWord5FkpRun(m_file, *m_charBins, FcOf(*piece, cp), Word5FkpKind::kCharacters, &binFound);
        if (!run) {
            BW_ASSERT_FAILED(binFound ? "fp not found in fkp" : "fp not found in charProps bte");
            return Word5Failure(binFound ? 5026 : 5025, Word5Result::kWrongStructure);
        }
        // A run stops at the first of three ends. If the run reaches cp 120, the paragraph 110 and
        // the piece 200, this round formats up to 110 and the rest is found again later.
        int32_t runLimit = std::min({CpOf(*piece, run->limit), limit, piece->limit});
        // A fresh copy of the style's characters for every run, so nothing carries over from the
        // run before.
        PropertyRecord record = Word5Record(style.characters);
        Word5Special found;
        // An offset of 0 marks a run with no properties of its own; it keeps the style's.
        if (run->grpprlOffset != 0)
            _ApplyChpx(m_context, &record.props.charProps, m_file.at(run->grpprlOffset), run->grpprlLength, &found);
        // Only one character is handled per round. A special run from 40 to 43 is found three
        // times, so each of its characters gets its own replacement or knot.
        if (found.special) {
            if (Word5Result result = special(cp, found.picturePosition); result != Word5Result::kDone)
                return result;
            runLimit = cp + 1;
        }
        // Applied after the run's own properties, so the piece's modifiers win where both set the
        // same field.
        if (piece->prm != 0) {
            if (Word5Result result = _ApplyPropModifier(m_context, &record, piece->prm, &style);
                result != Word5Result::kDone)
                return result;
        }
        DocRange range{document, m_context->firstCp + cp, m_context->firstCp + runLimit};
        if (!ApplyPropsToRange(&range, m_context->pane, record))
            return Word5Failure(5027, Word5Result::kFailed);
        cp = runLimit;
    }
    return Word5Result::kDone;
}

Word5Result RunFormatter::special(int32_t cp, uint32_t picturePosition)
{
    LumaretDoc *document = m_context->document;
    const int32_t documentCp = m_context->firstCp + cp;
    const char16_t character = CharacterAtCp(document, documentCp);
    if (character == kWord5Placeholder)
        return picture(documentCp, picturePosition);
    // Both codes become a plain hyphen and need no knot.
    if (character == 6 || character == 7) {
        StoreCharacterAtCp(document, documentCp, u'-');
        return Word5Result::kDone;
    }
    // The placeholder keeps the text's length and marks where the knot will go. Code 3, for
    // example, records a variable of kind 4 and format 2; a code absent from the table stays a
    // bare placeholder.
    StoreCharacterAtCp(document, documentCp, kWord5Placeholder);
    for (const VariableOfSpecial &variable : kVariables) {
        if (variable.character != character)
            continue;
        if (!RecordWordPendingKnot(documentCp, WordPendingKnot{kKnotVariable, variable.format, variable.kind, 0}))
            return Word5Failure(5015, Word5Result::kFailed);
        break;
    }
    return Word5Result::kDone;
}

// The picture record (PIC) a special character names: a 14-byte header
// (byte 4 the count of objects), then objects of a 16-byte header (u32
// length, header included; byte 4 the type; i16 frame left at 10 and right
// at 14) and their data. The first image object (type 8) is the picture.
Word5Result RunFormatter::picture(int32_t documentCp, uint32_t picturePosition)
{
    // A missing or damaged picture does not fail the import: the placeholder stays in the text
    // without a knot.
    if (!m_file.has(picturePosition, kPicHeaderBytes))
        return Word5Result::kDone;
    const uint32_t objectCount = m_file.u8(picturePosition + 4);
    uint32_t at = picturePosition + kPicHeaderBytes;
    for (uint32_t i = 0; i < objectCount && m_file.has(at, kPicObjectHeaderBytes); ++i) {
        const uint32_t length = m_file.u32(at);
        // A length below 16 would leave a negative data size or stop the walk from advancing. The
        // range check also means that adding the length cannot wrap.
        if (length < kPicObjectHeaderBytes || !m_file.has(at, length))
            return Word5Result::kDone;
        if (m_file.u8(at + 4) != kPicImageObject) {
            at += length;
            continue;
        }
        // Both edges are signed, so a left edge of -20 and a right edge of 180 make a width of
        // 200.
        const int32_t frameWidth = int16_t(m_file.u16(at + 14)) - int16_t(m_file.u16(at + 10));
        const QByteArray data(reinterpret_cast<const char *>(m_file.at(at + kPicObjectHeaderBytes)),
                              qsizetype(length - kPicObjectHeaderBytes));
        QString convertedPath;
        LumaretObject *image = CreateImageFromData(data, &convertedPath);
        if (!image)
            return Word5Result::kDone;
        // Read before the reference is given up below; from there on the picture is named by its
        // index alone.
        const int32_t imageWidth = static_cast<LumaretImage *>(image)->image().width();
        LumaretDoc *document = m_context->document;
        const uint32_t index = StorePicture(document, image, QString());
        ReleaseObject(image);
        if (index == kNoIndex)
            return Word5Failure(5061, Word5Result::kFailed);
        if (!convertedPath.isEmpty())
            document->pictureInfos.entryAt(index)->path = NewTextObject(convertedPath);
        // A frame 150 wide around an image 300 wide gives 150 * 1000 / 300 = 500, half size. An
        // empty or reversed frame ends at the minimum of 1, and the divisor is at least 1 even if
        // the image has no width.
        uint32_t scale = 1000;
        if (frameWidth != imageWidth) {
            const int64_t thousandths = int64_t(frameWidth) * 1000 / std::max(1, imageWidth);
            scale = uint32_t(std::clamp<int64_t>(thousandths, kMinPictureScale, kMaxPictureScale));
        }
        if (!RecordWordPendingKnot(documentCp, WordPendingKnot{kKnotPicture, 0, index, scale}))
            return Word5Failure(5015, Word5Result::kFailed);
        return Word5Result::kDone;
    }
    return Word5Result::kDone;
}

} // namespace

Word5Result _AddRuns(Word5ImportContext *context)
{
    return RunFormatter(context).run();
}
