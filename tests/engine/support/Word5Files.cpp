#include "Word5Files.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr uint32_t kFibBytes = 256;
constexpr uint32_t kWord3FibBytes = 128;
constexpr uint32_t kPageBytes = 512;

void AppendU16(QByteArray *bytes, uint16_t value)
{
    bytes->append(char(value >> 8));
    bytes->append(char(value & 0xFF));
}

void AppendU32(QByteArray *bytes, uint32_t value)
{
    AppendU16(bytes, uint16_t(value >> 16));
    AppendU16(bytes, uint16_t(value & 0xFFFF));
}

void PadTo(QByteArray *bytes, uint32_t multiple)
{
    while (bytes->size() % multiple != 0)
        bytes->append('\0');
}

// One FKP: crun + 1 positions, the word offsets, each run's grpprl with its
// length byte stored from the end of the page down.
QByteArray Fkp(uint32_t textFc, const std::vector<Word5Run> &runs, bool paragraphs)
{
    QByteArray page(kPageBytes, '\0');
    const uint32_t crun = uint32_t(runs.size());
    PutWord5U32(&page, 0, textFc);
    for (uint32_t k = 0; k < crun; ++k)
        PutWord5U32(&page, 4 * (k + 1), textFc + uint32_t(runs[k].limit));
    uint32_t free = kPageBytes - 1;
    const uint32_t offsetsEnd = 4 * (crun + 1) + crun;
    for (uint32_t k = 0; k < crun; ++k) {
        QByteArray grpprl = runs[k].grpprl;
        if (grpprl.isEmpty())
            continue;
        if (paragraphs && grpprl.size() % 2)
            grpprl.append('\0');
        const uint32_t stored = 1 + uint32_t(grpprl.size());
        const uint32_t at = (free - stored) & ~1u;
        if (at < offsetsEnd)
            throw std::length_error("the runs do not fit one FKP");
        page[at] = char(paragraphs ? grpprl.size() / 2 : grpprl.size());
        page.replace(at + 1, grpprl.size(), grpprl);
        page[4 * (crun + 1) + k] = char(at / 2);
        free = at;
    }
    page[kPageBytes - 1] = char(crun);
    return page;
}

QByteArray BinTable(uint32_t textFc, uint32_t textEnd, uint16_t page)
{
    QByteArray plc;
    AppendU32(&plc, textFc);
    AppendU32(&plc, textEnd);
    AppendU16(&plc, page);
    return plc;
}

std::vector<Word5StyleDef> StylesOf(const Word5Document &document)
{
    if (!document.styles.empty())
        return document.styles;
    return {Word5StyleDef{}};
}

QByteArray StyleSheet(const Word5Document &document)
{
    const std::vector<Word5StyleDef> styles = StylesOf(document);
    QByteArray sheet;
    AppendU16(&sheet, uint16_t(document.cstcStd));
    QByteArray names;
    for (const Word5StyleDef &style : styles) {
        if (style.nameMarker) {
            names.append(char(255));
            continue;
        }
        names.append(char(style.name.size()));
        names.append(style.name);
    }
    AppendU16(&sheet, uint16_t(names.size() + 2));
    sheet.append(names);
    for (const bool paragraphs : {false, true}) {
        AppendU16(&sheet, 0);
        for (const Word5StyleDef &style : styles) {
            const std::optional<QByteArray> &entry = paragraphs ? style.papx : style.chpx;
            if (!entry) {
                sheet.append(char(255));
                continue;
            }
            sheet.append(char(entry->size()));
            sheet.append(*entry);
        }
    }
    AppendU16(&sheet, uint16_t(styles.size()));
    for (const Word5StyleDef &style : styles) {
        sheet.append(char(style.next));
        sheet.append(char(style.base));
    }
    return sheet;
}

QByteArray FontTable(const std::vector<Word5FontDef> &fonts)
{
    QByteArray table;
    AppendU16(&table, uint16_t(fonts.size()));
    for (const Word5FontDef &font : fonts) {
        AppendU16(&table, 0);
        AppendU16(&table, font.ftc);
        table.append(char(font.name.size()));
        table.append(font.name);
    }
    return table;
}

std::vector<std::pair<int32_t, int32_t>> PieceRanges(const Word5Document &document)
{
    std::vector<std::pair<int32_t, int32_t>> ranges;
    int32_t cp = 0;
    for (const int32_t cut : document.pieceCuts) {
        ranges.emplace_back(cp, cut);
        cp = cut;
    }
    ranges.emplace_back(cp, int32_t(document.text.size()));
    return ranges;
}

// The text as stored, and each piece's offset in it.
QByteArray StoredText(const Word5Document &document, std::vector<uint32_t> *pieceOffsets)
{
    const auto ranges = PieceRanges(document);
    pieceOffsets->assign(ranges.size(), 0);
    if (!document.reversePieces) {
        for (size_t i = 0; i < ranges.size(); ++i)
            (*pieceOffsets)[i] = uint32_t(ranges[i].first);
        return document.text;
    }
    QByteArray stored;
    for (size_t i = ranges.size(); i-- > 0;) {
        (*pieceOffsets)[i] = uint32_t(stored.size());
        stored.append(document.text.mid(ranges[i].first, ranges[i].second - ranges[i].first));
    }
    return stored;
}

QByteArray Clx(const Word5Document &document, uint32_t textFc, const std::vector<uint32_t> &pieceOffsets)
{
    QByteArray clx;
    for (const QByteArray &list : document.propertyLists) {
        clx.append(char(1));
        AppendU16(&clx, uint16_t(list.size()));
        clx.append(list);
    }
    const auto ranges = PieceRanges(document);
    QByteArray plc;
    for (const auto &range : ranges)
        AppendU32(&plc, uint32_t(range.first));
    AppendU32(&plc, uint32_t(document.text.size()));
    for (size_t i = 0; i < ranges.size(); ++i) {
        AppendU16(&plc, 0);
        AppendU32(&plc, textFc + pieceOffsets[i]);
        AppendU16(&plc, i < document.piecePrms.size() ? document.piecePrms[i] : 0);
    }
    clx.append(char(2));
    AppendU16(&clx, uint16_t(plc.size()));
    clx.append(plc);
    return clx;
}

std::vector<Word5Run> ParagraphsOf(const Word5Document &document)
{
    if (!document.paragraphs.empty())
        return document.paragraphs;
    std::vector<Word5Run> paragraphs;
    for (int32_t i = 0; i < document.text.size(); ++i)
        if (document.text[i] == '\r')
            paragraphs.push_back(Word5Run{i + 1, QByteArray()});
    if (paragraphs.empty() || paragraphs.back().limit != document.text.size())
        paragraphs.push_back(Word5Run{int32_t(document.text.size()), QByteArray()});
    return paragraphs;
}

} // namespace

void PutWord5U16(QByteArray *bytes, uint32_t offset, uint16_t value)
{
    (*bytes)[offset] = char(value >> 8);
    (*bytes)[offset + 1] = char(value & 0xFF);
}

void PutWord5U32(QByteArray *bytes, uint32_t offset, uint32_t value)
{
    PutWord5U16(bytes, offset, uint16_t(value >> 16));
    PutWord5U16(bytes, offset + 2, uint16_t(value & 0xFFFF));
}

QByteArray Word5ChpxDef::bytes() const
{
    QByteArray chpx;
    AppendU16(&chpx, flags);
    AppendU16(&chpx, ftc);
    chpx.append(char(halfPoints));
    chpx.append(char(position));
    AppendU16(&chpx, layout);
    AppendU32(&chpx, picture);
    AppendU16(&chpx, largeHalfPoints);
    AppendU16(&chpx, 0);
    return chpx.left(length);
}

QByteArray Word5Papx(uint8_t stc, const QByteArray &modifiers)
{
    QByteArray papx(7, '\0');
    papx[0] = char(stc);
    return papx + modifiers;
}

uint32_t Word5BlobOffset(const Word5Document &document, size_t index)
{
    uint32_t offset = kFibBytes;
    for (size_t i = 0; i < index; ++i)
        offset += uint32_t(document.blobs[i].size());
    return offset;
}

QByteArray BuildWord5(const Word5Document &document)
{
    QByteArray file(kFibBytes, '\0');
    for (const QByteArray &blob : document.blobs)
        file.append(blob);
    const uint32_t textFc = uint32_t(file.size());
    std::vector<uint32_t> pieceOffsets;
    file.append(StoredText(document, &pieceOffsets));
    const uint32_t textEnd = uint32_t(file.size());
    PadTo(&file, kPageBytes);
    const uint16_t charPage = uint16_t(file.size() / kPageBytes);
    std::vector<Word5Run> runs = document.runs;
    if (runs.empty())
        runs.push_back(Word5Run{int32_t(document.text.size()), QByteArray()});
    file.append(Fkp(textFc, runs, false));
    const uint16_t paraPage = uint16_t(file.size() / kPageBytes);
    file.append(Fkp(textFc, ParagraphsOf(document), true));

    const auto place = [&file](const QByteArray &part) {
        const uint32_t at = uint32_t(file.size());
        file.append(part);
        return at;
    };
    const QByteArray sheet = StyleSheet(document);
    const uint32_t fcStshf = place(sheet);
    const QByteArray fonts = FontTable(document.fonts);
    const uint32_t fcFonts = place(fonts);
    const QByteArray charBins = BinTable(textFc, textEnd, charPage);
    const uint32_t fcCharBins = place(charBins);
    const QByteArray paraBins = BinTable(textFc, textEnd, paraPage);
    const uint32_t fcParaBins = place(paraBins);
    QByteArray dop(document.dopBytes, '\0');
    if (dop.size() >= 16)
        PutWord5U16(&dop, 14, document.tabTwips);
    const uint32_t fcDop = place(dop);
    const QByteArray clx = document.complex ? Clx(document, textFc, pieceOffsets) : QByteArray();
    const uint32_t fcClx = place(clx);

    PutWord5U16(&file, 0, 0xFE37);
    PutWord5U16(&file, 2, document.nFib);
    PutWord5U16(&file, 10, document.complex ? 0x2000 : 0);
    PutWord5U32(&file, 20, textFc);
    PutWord5U32(&file, 36, uint32_t(document.text.size()));
    PutWord5U32(&file, 70, fcStshf);
    PutWord5U32(&file, 118, fcCharBins);
    PutWord5U16(&file, 122, uint16_t(charBins.size()));
    PutWord5U32(&file, 124, fcParaBins);
    PutWord5U16(&file, 128, uint16_t(paraBins.size()));
    PutWord5U32(&file, 154, fcDop);
    PutWord5U16(&file, 158, uint16_t(dop.size()));
    PutWord5U32(&file, 172, fcClx);
    PutWord5U16(&file, 176, uint16_t(clx.size()));
    PutWord5U16(&file, 184, 1);
    PutWord5U16(&file, 186, 1);
    PutWord5U32(&file, 194, fcFonts);
    PutWord5U16(&file, 198, uint16_t(document.fonts.empty() ? 0 : fonts.size()));
    return file;
}

QByteArray BuildWord3(const QByteArray &text)
{
    QByteArray file(kWord3FibBytes, '\0');
    PutWord5U16(&file, 0, 0xFE34);
    PutWord5U32(&file, 120, kWord3FibBytes);
    PutWord5U32(&file, 124, uint32_t(text.size() - 1));
    return file + text;
}
