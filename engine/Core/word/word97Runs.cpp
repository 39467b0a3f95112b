#include "word/word97Formatting.h"

#include "bwLog.h"
#include "edit/replaceRange.h"
#include "panes/paneRecords.h"
#include "properties/property.h"
#include "styles/style.h"
#include "word/wordImportState.h"

// Paragraph and character runs. The bin tables map file positions to
// formatted disk pages (FKPs) of 512 bytes: their run boundaries are file
// positions too, so each cp is taken through its piece to a file position,
// and back. Every offset a page gives is checked against the page.

namespace {

constexpr uint32_t kPageNumberMask = 0x3FFFFF;
constexpr uint32_t kFkpBytes = 512;
constexpr uint32_t kRunCountByte = 511;
constexpr uint32_t kParagraphBxBytes = 13;

bool FpNotFound()
{
    BW_ASSERT_FAILED("fp not found in fkp");
    return FailWordImport(kWord97FpNotInFkp);
}

// The piece that holds a cp: its start and limit cps and its descriptor.
struct PieceAt
{
    int32_t first;
    int32_t limit;
    WordPiece piece;
};

bool FindPiece(const WordImportContext &context, int32_t cp, PieceAt *out)
{
    const BWArrayCP &pieces = *context.pieces;
    const uint64_t index = pieces.indexOfCpSafe(cp);
    if (index == kBWNotFound || index >= pieces.count())
        return false;
    uint8_t descriptor[8];
    pieces.getEntry(descriptor, index);
    *out = {pieces.cpAtIndex(index), pieces.cpAtIndex(index + 1), WordPiece{WordU32(descriptor + 2), WordU16(descriptor + 6)}};
    return true;
}

// A page of runs and the run that holds a file position.
struct FkpRun
{
    const uint8_t *page;
    uint32_t runs;
    uint32_t index;
    uint32_t limitFc;  // where the run ends
};

uint32_t RunFc(const uint8_t *page, uint32_t index)
{
    return WordU32(page + 4 * index);
}

// The run of the FKP that bins give for the file position; 0 when no bin
// entry holds it, -1 (logged) on a damaged page or position.
int FindRun(WordImportContext &context, const BWArrayCP &bins, WordFkpCache &cache, uint32_t fc, uint32_t maxRuns,
            FkpRun *run)
{
    if (fc > uint32_t(INT32_MAX))
        return 0;
    const uint64_t index = bins.indexOfCpSafe(int32_t(fc));
    if (index == kBWNotFound || index >= bins.count())
        return 0;
    uint32_t entry = 0;
    bins.getEntry(&entry, index);
    const int64_t page = entry & kPageNumberMask;
    if (cache.page != page) {
        cache.page = -1;
        if (!FetchWordDataCore(context, WordStream::kWordDocument, uint64_t(page) * kFkpBytes, kFkpBytes, cache.bytes.data()))
            return -1;
        cache.page = page;
    }
    const uint8_t *bytes = cache.bytes.data();
    const uint32_t runs = bytes[kRunCountByte];
    if (runs == 0 || runs > maxRuns) {
        FpNotFound();
        return -1;
    }
    uint32_t k = 0;
    if (fc >= RunFc(bytes, 1)) {
        // A position at the last boundary belongs to the last run.
        if (fc > RunFc(bytes, runs)) {
            FpNotFound();
            return -1;
        }
        k = runs - 1;
        for (uint32_t candidate = 1; candidate < runs; ++candidate) {
            if (fc < RunFc(bytes, candidate + 1)) {
                k = candidate;
                break;
            }
        }
    }
    *run = {bytes, runs, k, RunFc(bytes, k + 1)};
    return 1;
}

// The cp in the piece of a file position (at most the piece's limit).
int32_t CpOfFc(const PieceAt &at, uint32_t fc)
{
    const uint64_t start = at.piece.offset();
    if (fc <= start)
        return at.first;
    const uint64_t characters = (fc - start) / (at.piece.compressed() ? 1 : 2);
    return int32_t(std::min<uint64_t>(uint64_t(at.first) + characters, uint64_t(at.limit)));
}

// What looking a cp up in a bin table found.
enum class RunSearch { kNoPiece, kNoPage, kFound, kFailed };

// The piece that holds the cp and the run of the page that the bins give
// for its file position.
RunSearch FindRunAt(WordImportContext &context, int32_t cp, const BWArrayCP &bins, WordFkpCache &cache,
                    uint32_t maxRuns, PieceAt *at, FkpRun *run)
{
    if (!FindPiece(context, cp, at))
        return RunSearch::kNoPiece;
    switch (FindRun(context, bins, cache, uint32_t(at->piece.offsetOf(cp - at->first)), maxRuns, run)) {
    case 0: return RunSearch::kNoPage;
    case 1: return RunSearch::kFound;
    default: return RunSearch::kFailed;
    }
}

bool ApplyToText(WordImportContext &context, int32_t first, int32_t limit)
{
    DocRange range{context.document, context.firstCp + first, context.firstCp + limit};
    return ApplyPropsToRange(&range, CurrentPane(context.document), context.scratch);
}

bool IsFormBoundaryStyle(const WordImportContext &context, uint32_t istd)
{
    if (istd >= context.styles.size())
        return false;
    const QString &name = context.styles[istd].name;
    return name == QLatin1String("z-Top of Form") || name == QLatin1String("z-Bottom of Form");
}

class RunReader
{
public:
    RunReader(WordImportContext &context, BWArrayCP &paragraphBins, BWArrayCP &characterBins, int32_t textLimit)
        : m_context(context), m_paragraphBins(paragraphBins), m_characterBins(characterBins), m_textLimit(textLimit)
    {
    }
    bool run();

private:
    bool formatParagraph(int32_t first, int32_t limit, const FkpRun &papx, uint16_t prm);
    bool formatCharacters(int32_t first, int32_t limit, bool hidden);
    bool recordTableMarks(int32_t first);

    WordImportContext &m_context;
    BWArrayCP &m_paragraphBins;
    BWArrayCP &m_characterBins;
    int32_t m_textLimit;
};

bool RunReader::run()
{
    // A paragraph page holds rgfc (4 bytes a run, one more) and a 13-byte BX a run.
    constexpr uint32_t maxParagraphRuns = (kRunCountByte - 4) / (4 + kParagraphBxBytes);
    int32_t start = 0;
    int32_t cp = 0;
    while (cp < m_textLimit) {
        PieceAt at;
        FkpRun papx{};
        const RunSearch found = FindRunAt(m_context, cp, m_paragraphBins, m_context.paragraphFkp, maxParagraphRuns, &at, &papx);
        if (found == RunSearch::kNoPiece || found == RunSearch::kFailed)
            return found == RunSearch::kNoPiece;
        // No page describes this piece: its text keeps the formatting it has.
        if (found == RunSearch::kNoPage) {
            cp = start = at.limit;
            continue;
        }
        if (papx.limitFc > at.piece.offsetOf(at.limit - at.first)) {
            cp = at.limit;  // the paragraph goes on in the next piece
            continue;
        }
        const int32_t limit = std::min(std::max(CpOfFc(at, papx.limitFc), cp + 1), m_textLimit);
        if (!formatParagraph(start, limit, papx, at.piece.prm))
            return false;
        cp = start = limit;
    }
    return true;
}

bool RunReader::formatParagraph(int32_t first, int32_t limit, const FkpRun &papx, uint16_t prm)
{
    ResetWordParagraph();
    const uint32_t wordOffset = 2 * uint32_t(papx.page[4 * (papx.runs + 1) + kParagraphBxBytes * papx.index]);
    const uint8_t *sprms = nullptr;
    uint32_t length = 0;
    uint32_t istd = 0;
    if (wordOffset != 0) {
        if (wordOffset + 1 >= kRunCountByte)
            return FpNotFound();
        const uint32_t cb = papx.page[wordOffset];
        const uint32_t dataAt = cb != 0 ? wordOffset + 1 : wordOffset + 2;
        length = cb != 0 ? 2 * cb - 1 : 2 * uint32_t(papx.page[wordOffset + 1]);
        if (length < 2 || dataAt + length > kRunCountByte)
            return FpNotFound();
        istd = WordU16(papx.page + dataAt);
        sprms = papx.page + dataAt + 2;
        length -= 2;
    }
    m_context.paragraphIstd = istd;
    _StartPropertiesFromStyle(m_context, istd, true);
    SetOwnStyleIndex(&m_context.scratch, 0);
    m_context.paragraphStyleCharacters = m_context.scratch;
    _StartPropertiesFromStyle(m_context, istd, false);
    m_context.runCp = first;
    if (sprms)
        ApplyWordProperties(m_context, sprms, length);
    if (prm != 0)
        _ApplyPieceProperties(m_context, prm);
    ApplyToText(m_context, first, limit);
    if (!recordTableMarks(first))
        return false;
    return formatCharacters(first, limit, IsFormBoundaryStyle(m_context, istd));
}

bool RunReader::recordTableMarks(int32_t first)
{
    const WordImportState &state = CurrentWordImport();
    uint32_t flags = state.currentFlags;
    if (flags == 0)
        return true;
    // Rows of nested tables stay text: their paragraphs are only in a table.
    if (state.row.nestingDepth != 0)
        flags = kWordMarkInTable;
    const int32_t cp = m_context.firstCp + first;
    if (!RecordWordTableMark(cp, flags))
        return FailWordImport(kWord97TableMark);
    if ((flags & kWordMarkRowEnd) && !RecordWordRow(cp, state.row))
        return FailWordImport(kWord97TableRow);
    return true;
}

bool RunReader::formatCharacters(int32_t first, int32_t limit, bool hidden)
{
    // A character page holds rgfc (4 bytes a run, one more) and a byte a run.
    constexpr uint32_t maxCharacterRuns = (kRunCountByte - 4) / 5;
    for (int32_t cp = first; cp < limit;) {
        PieceAt at;
        FkpRun chpx{};
        const RunSearch found = FindRunAt(m_context, cp, m_characterBins, m_context.characterFkp, maxCharacterRuns, &at, &chpx);
        if (found == RunSearch::kNoPiece || found == RunSearch::kFailed)
            return found == RunSearch::kNoPiece;
        if (found == RunSearch::kNoPage)
            return FailWordImport(kWord97NoCharBin);
        const int32_t end = std::min({std::max(CpOfFc(at, chpx.limitFc), cp + 1), limit, at.limit});
        m_context.scratch = m_context.paragraphStyleCharacters;
        if (m_context.scratch.propType != kPropChar)
            BW_ASSERT_FAILED("Wrong property type");
        m_context.runCp = cp;
        const uint32_t wordOffset = 2 * uint32_t(chpx.page[4 * (chpx.runs + 1) + chpx.index]);
        if (wordOffset != 0) {
            if (wordOffset >= kRunCountByte || wordOffset + 1 + chpx.page[wordOffset] > kRunCountByte)
                return FpNotFound();
            ApplyWordProperties(m_context, chpx.page + wordOffset + 1, chpx.page[wordOffset]);
        }
        if (at.piece.prm != 0)
            _ApplyPieceProperties(m_context, at.piece.prm);
        if (hidden)
            m_context.scratch.props.charProps.hidden = 1;
        ApplyToText(m_context, cp, end);
        cp = end;
    }
    return true;
}

// The short sprms a piece's modifier may name by number.
struct ShortSprm
{
    uint8_t number;
    uint16_t sprm;
};
constexpr ShortSprm kShortSprms[] = {
    {5, 0x2461},  {7, 0x2405},  {8, 0x2406},  {9, 0x2407},  {12, 0x260A}, {24, 0x2416},
    {25, 0x2417}, {29, 0x261B}, {37, 0x2423}, {77, 0x2A0C}, {83, 0x2A33}, {85, 0x0835},
    {86, 0x0836}, {87, 0x0837}, {88, 0x0838}, {89, 0x0839}, {90, 0x083A}, {91, 0x083B},
    {92, 0x083C}, {94, 0x2A3E}, {98, 0x2A42}, {104, 0x2A48}, {115, 0x0837}, {117, 0x0855},
};

} // namespace

void _ApplyPieceProperties(WordImportContext &context, uint16_t prm)
{
    // Bit 0 says whether the rest indexes the CLX's property lists or
    // names one short sprm (bits 1-7) with its operand (the high byte).
    if (prm & 1) {
        const uint32_t index = prm >> 1;
        if (index >= context.pieceProperties.size()) {
            BW_ASSERT_FAILED("Bad PRM index");
            return;
        }
        const QByteArray &list = context.pieceProperties[index];
        ApplyWordProperties(context, reinterpret_cast<const uint8_t *>(list.constData()) + 2, size_t(list.size()) - 2);
        return;
    }
    const uint8_t number = (prm >> 1) & 0x7F;
    for (const ShortSprm &entry : kShortSprms) {
        if (entry.number != number)
            continue;
        const uint8_t sprm[3] = {uint8_t(entry.sprm), uint8_t(entry.sprm >> 8), uint8_t(prm >> 8)};
        ApplyWordProperties(context, sprm, sizeof sprm);
        return;
    }
}

bool AddWordRuns(WordImportContext &context)
{
    const WordFib &fib = context.fib;
    DynamicCPArray paragraphBins = FetchWordCPArray(context, fib.fcOf(FibPair::kPlcfBtePapx), fib.lcbOf(FibPair::kPlcfBtePapx), 4);
    DynamicCPArray characterBins = FetchWordCPArray(context, fib.fcOf(FibPair::kPlcfBteChpx), fib.lcbOf(FibPair::kPlcfBteChpx), 4);
    if (!paragraphBins || !characterBins)
        return false;
    context.paragraphFkp.page = -1;
    context.characterFkp.page = -1;
    // Only the text that went in is formatted.
    const int32_t limit = std::min({context.pieces->maxCp(), fib.ccpText, context.insertCp - context.firstCp});
    if (limit <= 0)
        return true;
    RunReader reader(context, *paragraphBins, *characterBins, limit);
    return reader.run();
}
