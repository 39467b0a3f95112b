#include "WordFiles.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kMiniSector = 64;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kFatSectorMark = 0xFFFFFFFD;
constexpr uint32_t kDifatSectorMark = 0xFFFFFFFC;
constexpr uint32_t kHeaderFatEntries = 109;
constexpr uint32_t kDifatNeeded = kHeaderFatEntries * 128;

void Put16(QByteArray &bytes, qsizetype at, uint32_t value)
{
    if (bytes.size() < at + 2)
        bytes.resize(at + 2, '\0');
    bytes[at] = char(value);
    bytes[at + 1] = char(value >> 8);
}

void Put32(QByteArray &bytes, qsizetype at, uint32_t value)
{
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

QByteArray Padded(QByteArray bytes, uint32_t unit)
{
    bytes.resize((bytes.size() + unit - 1) / unit * unit, '\0');
    return bytes;
}

// A chain of payload sectors being laid out: its contents and where each
// of its sectors goes.
struct Chain
{
    QString name;
    QByteArray bytes;  // padded to whole sectors
    std::vector<uint32_t> sectors;
};

} // namespace

QByteArray BuildCompoundFile(const std::vector<CompoundStream> &streams, const CompoundLayout &layout)
{
    // Small streams go to the mini stream, one 64-byte sector after another.
    QByteArray miniStream;
    std::vector<uint32_t> miniFat;
    struct Entry
    {
        QString name;
        uint32_t start;
        uint32_t size;
        bool mini;
    };
    std::vector<Entry> entries;
    std::vector<Chain> chains;
    for (const CompoundStream &stream : streams) {
        const auto size = uint32_t(stream.bytes.size());
        if (size < 4096 && size > 0) {
            const auto first = uint32_t(miniStream.size() / kMiniSector);
            const QByteArray padded = Padded(stream.bytes, kMiniSector);
            const auto count = uint32_t(padded.size() / kMiniSector);
            for (uint32_t k = 0; k < count; ++k)
                miniFat.push_back(k + 1 < count ? first + k + 1 : kEndOfChain);
            miniStream += padded;
            entries.push_back({stream.name, first, size, true});
        } else {
            entries.push_back({stream.name, kEndOfChain, size, false});
            chains.push_back({stream.name, Padded(stream.bytes, kSector), {}});
        }
    }
    QByteArray miniFatBytes;
    for (size_t k = 0; k < miniFat.size(); ++k)
        Put32(miniFatBytes, qsizetype(4 * k), miniFat[k]);
    if (!miniFatBytes.isEmpty())
        chains.push_back({QStringLiteral("<minifat>"), Padded(miniFatBytes, kSector), {}});
    if (!miniStream.isEmpty())
        chains.push_back({QStringLiteral("<ministream>"), Padded(miniStream, kSector), {}});
    chains.push_back({QStringLiteral("<directory>"), QByteArray(), {}});

    // Number the sectors: the directory's size is known once the entries are.
    const uint32_t base = layout.needsDifat ? kDifatNeeded + 16 : 0;
    uint32_t next = base;
    auto place = [&](Chain &chain) {
        const auto count = uint32_t(chain.bytes.size() / kSector);
        for (uint32_t k = 0; k < count; ++k)
            chain.sectors.push_back(next + (layout.scatter ? count - 1 - k : k));
        next += count;
    };
    QByteArray directory(qsizetype(128 * (entries.size() + 1)), '\0');
    chains.back().bytes = Padded(directory, kSector);
    for (Chain &chain : chains)
        place(chain);
    auto chainOf = [&](const QString &name) -> Chain * {
        for (Chain &chain : chains)
            if (chain.name == name)
                return &chain;
        return nullptr;
    };
    auto writeEntry = [&](int index, const QString &name, uint8_t type, uint32_t start, uint32_t size) {
        const qsizetype at = 128 * index;
        for (qsizetype unit = 0; unit < name.size(); ++unit)
            Put16(directory, at + 2 * unit, name[unit].unicode());
        Put16(directory, at + 64, uint32_t(2 * (name.size() + 1)));
        directory[at + 66] = char(type);
        Put32(directory, at + 116, start);
        Put32(directory, at + 120, size);
    };
    const Chain *ministream = chainOf(QStringLiteral("<ministream>"));
    writeEntry(0, QStringLiteral("Root Entry"), 5, ministream ? ministream->sectors.front() : kEndOfChain,
               uint32_t(miniStream.size()));
    for (size_t k = 0; k < entries.size(); ++k) {
        const Chain *chain = chainOf(entries[k].name);
        const uint32_t start = entries[k].mini ? entries[k].start : chain && !chain->sectors.empty() ? chain->sectors.front() : kEndOfChain;
        writeEntry(int(k + 1), entries[k].name, 2, start, entries[k].size);
    }
    chains.back().bytes = Padded(directory, kSector);

    // The FAT after the payload, then the DIFAT sectors it needs.
    uint32_t payloadEnd = next;
    uint32_t fatSectors = 1;
    uint32_t difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > kHeaderFatEntries ? (fatSectors - kHeaderFatEntries + 126) / 127 : 0;
        const uint32_t total = payloadEnd + fatSectors + difatSectors;
        const uint32_t needed = (total + 127) / 128;
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    const uint32_t total = payloadEnd + fatSectors + difatSectors;
    std::vector<uint32_t> fat(size_t(fatSectors) * 128, kFree);
    for (const Chain &chain : chains) {
        for (size_t k = 0; k < chain.sectors.size(); ++k)
            fat[chain.sectors[k]] = k + 1 < chain.sectors.size() ? chain.sectors[k + 1] : kEndOfChain;
        if (chain.name == layout.loopingStream && chain.sectors.size() >= 2)
            fat[chain.sectors[1]] = chain.sectors[0];
        if (chain.name == layout.strayStream && !chain.sectors.empty())
            fat[chain.sectors.front()] = total + 1000;
    }
    for (uint32_t k = 0; k < fatSectors; ++k)
        fat[payloadEnd + k] = kFatSectorMark;
    for (uint32_t k = 0; k < difatSectors; ++k)
        fat[payloadEnd + fatSectors + k] = kDifatSectorMark;

    QByteArray file(qsizetype(kSector) * (qsizetype(total) + 1), '\0');
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), signature, 8);
    Put16(file, 24, 0x3E);
    Put16(file, 26, layout.majorVersion);
    Put16(file, 28, 0xFFFE);
    Put16(file, 30, layout.majorVersion == 4 ? 12 : 9);
    Put16(file, 32, 6);
    Put32(file, 44, fatSectors);
    Put32(file, 48, chainOf(QStringLiteral("<directory>"))->sectors.front());
    Put32(file, 56, 4096);
    const Chain *miniFatChain = chainOf(QStringLiteral("<minifat>"));
    Put32(file, 60, miniFatChain ? miniFatChain->sectors.front() : kEndOfChain);
    Put32(file, 64, miniFatChain ? uint32_t(miniFatChain->sectors.size()) : 0);
    Put32(file, 68, difatSectors ? payloadEnd + fatSectors : kEndOfChain);
    Put32(file, 72, difatSectors);
    for (uint32_t k = 0; k < kHeaderFatEntries; ++k)
        Put32(file, 76 + 4 * k, k < fatSectors ? payloadEnd + k : kFree);
    auto sectorAt = [&](uint32_t sector) { return qsizetype(kSector) * (qsizetype(sector) + 1); };
    for (const Chain &chain : chains) {
        for (size_t k = 0; k < chain.sectors.size(); ++k)
            std::memcpy(file.data() + sectorAt(chain.sectors[k]), chain.bytes.constData() + k * kSector, kSector);
    }
    for (uint32_t k = 0; k < fatSectors; ++k) {
        for (uint32_t entry = 0; entry < 128; ++entry)
            Put32(file, sectorAt(payloadEnd + k) + 4 * entry, fat[size_t(k) * 128 + entry]);
    }
    for (uint32_t d = 0; d < difatSectors; ++d) {
        const qsizetype at = sectorAt(payloadEnd + fatSectors + d);
        for (uint32_t entry = 0; entry < 127; ++entry) {
            const uint32_t fatIndex = kHeaderFatEntries + d * 127 + entry;
            Put32(file, at + 4 * entry, fatIndex < fatSectors ? payloadEnd + fatIndex : kFree);
        }
        Put32(file, at + 4 * 127, d + 1 < difatSectors ? payloadEnd + fatSectors + d + 1 : kEndOfChain);
    }
    return file;
}

namespace {

constexpr qsizetype kTextAt = kTestFibBytes;

QByteArray StyleSheet(const QByteArray &normalCharacters)
{
    QByteArray sheet;
    Put16(sheet, 0, 18);  // cbStshi
    Put16(sheet, 2, 1);   // cstd
    Put16(sheet, 4, 10);  // cbSTDBaseInFile
    Put16(sheet, 14, 0);  // rgftcStandardChpStsh[0]
    sheet.resize(2 + 18, '\0');
    QByteArray std;
    Put16(std, 0, 0);                 // sti Normal
    Put16(std, 2, 1 | 0xFFF << 4);    // paragraph style, no base
    Put16(std, 4, 2 | 0 << 4);        // two UPXs, next Normal
    Put16(std, 10, 6);
    const char16_t name[] = u"Normal";
    for (int k = 0; k < 6; ++k)
        Put16(std, 12 + 2 * k, name[k]);
    Put16(std, 24, 0);
    Put16(std, 26, 2);  // PAPX: its istd
    Put16(std, 28, 0);
    Put16(std, 30, uint32_t(normalCharacters.size()));  // CHPX
    std += normalCharacters;
    Put16(sheet, sheet.size(), uint32_t(std.size()));
    return sheet + std;
}

QByteArray FontTable()
{
    QByteArray table;
    Put16(table, 0, 1);
    Put16(table, 2, 0);
    QByteArray ffn(40, '\0');
    const char16_t name[] = u"Times New Roman";
    for (int k = 0; name[k]; ++k)
        Put16(ffn, 40 + 2 * k, name[k]);
    Put16(ffn, ffn.size(), 0);
    ffn[0] = char(ffn.size() - 1);
    return table + ffn;
}

// A PLC of one entry of four bytes.
QByteArray OneEntryPlc(uint32_t first, uint32_t limit, uint32_t value)
{
    QByteArray plc;
    Put32(plc, 0, first);
    Put32(plc, 4, limit);
    Put32(plc, 8, value);
    return plc;
}

// A formatted disk page of runs {limit fc, property}, the first from first.
QByteArray Fkp(uint32_t first, const std::vector<std::pair<uint32_t, QByteArray>> &runs, bool paragraph)
{
    QByteArray page(512, '\0');
    const auto count = qsizetype(runs.size());
    Put32(page, 0, first);
    for (qsizetype k = 0; k < count; ++k)
        Put32(page, 4 * (k + 1), runs[size_t(k)].first);
    const qsizetype offsets = 4 * (count + 1);
    qsizetype at = 256;
    for (qsizetype k = 0; k < count; ++k) {
        const QByteArray &property = runs[size_t(k)].second;
        page[paragraph ? offsets + 13 * k : offsets + k] = char(at / 2);
        if (paragraph) {
            QByteArray papx;
            Put16(papx, 0, 0);  // istd Normal
            papx += property;
            if (papx.size() % 2)
                papx += '\0';
            page[at] = 0;
            page[at + 1] = char(papx.size() / 2);
            std::memcpy(page.data() + at + 2, papx.constData(), size_t(papx.size()));
            at += 2 + papx.size();
        } else {
            page[at] = char(property.size());
            std::memcpy(page.data() + at + 1, property.constData(), size_t(property.size()));
            at += 2 + property.size() / 2 * 2;
        }
    }
    Q_ASSERT(at <= 511);
    page[511] = char(count);
    return page;
}

// The runs as the page keeps them: limits in file offsets of 16-bit text.
std::vector<std::pair<uint32_t, QByteArray>> PageRuns(const std::vector<WordRunPlan> &runs, const QByteArray &whole,
                                                     uint32_t textEnd)
{
    if (runs.empty())
        return {{textEnd, whole}};
    std::vector<std::pair<uint32_t, QByteArray>> page;
    for (const WordRunPlan &run : runs)
        page.emplace_back(uint32_t(kTextAt) + 2 * run.limitCp, run.sprms);
    return page;
}

struct Pair
{
    int index;
    uint32_t fc;
    uint32_t lcb;
};

} // namespace

std::vector<CompoundStream> BuildWordStreams(const WordDocumentPlan &plan)
{
    QByteArray document(kTextAt, '\0');
    QByteArray pieceTable;
    std::vector<uint32_t> cps{0};
    std::vector<QByteArray> descriptors;
    for (const WordPiecePlan &piece : plan.pieces) {
        const auto at = uint32_t(document.size());
        QByteArray descriptor(8, '\0');
        Put32(descriptor, 2, piece.eightBit ? (at * 2) | 0x40000000u : at);
        Put16(descriptor, 6, piece.prm);
        descriptors.push_back(descriptor);
        for (const char16_t unit : piece.text) {
            if (piece.eightBit)
                document += char(unit);
            else
                Put16(document, document.size(), unit);
        }
        cps.push_back(cps.back() + uint32_t(piece.text.size()));
    }
    const auto textEnd = uint32_t(document.size());
    for (size_t k = 0; k < cps.size(); ++k)
        Put32(pieceTable, qsizetype(4 * k), cps[k]);
    for (const QByteArray &descriptor : descriptors)
        pieceTable += descriptor;
    document = Padded(document, 512);
    const auto paragraphPage = uint32_t(document.size() / 512);
    document += Fkp(uint32_t(kTextAt), PageRuns(plan.paragraphs, plan.paragraphSprms, textEnd), true);
    const auto characterPage = paragraphPage + 1;
    document += Fkp(uint32_t(kTextAt), PageRuns(plan.runs, plan.characterSprms, textEnd), false);
    Q_ASSERT(document.size() <= qsizetype(kTestDocumentTailAt));
    document.resize(kTestDocumentTailAt, '\0');
    document += plan.documentTail;

    QByteArray table;
    std::vector<Pair> pairs;
    auto add = [&](int index, const QByteArray &bytes) {
        pairs.push_back({index, uint32_t(table.size()), uint32_t(bytes.size())});
        table += bytes;
        if (table.size() % 2)
            table += '\0';
    };
    add(1, StyleSheet(plan.normalCharacterSprms));
    add(12, OneEntryPlc(uint32_t(kTextAt), textEnd, characterPage));
    add(13, OneEntryPlc(uint32_t(kTextAt), textEnd, paragraphPage));
    add(15, FontTable());
    QByteArray dop(84, '\0');
    Put16(dop, 10, 720);
    add(31, dop);
    QByteArray clx(1, char(2));
    Put32(clx, 1, uint32_t(pieceTable.size()));
    add(33, clx + pieceTable);
    for (const WordTablePart &part : plan.tableParts)
        add(part.pair, part.bytes + part.after);
    // The pair counts only the part's own bytes.
    for (size_t k = pairs.size() - plan.tableParts.size(), p = 0; k < pairs.size(); ++k, ++p)
        pairs[k].lcb = uint32_t(plan.tableParts[p].bytes.size());

    Put16(document, 0, 0xA5EC);
    Put16(document, 2, plan.nFib);
    Put16(document, 10, plan.flags | (plan.tableIsOne ? 0x0200 : 0));
    Put16(document, 32, plan.csw);
    Put16(document, 62, 22);
    Put32(document, 76, uint32_t(plan.ccpText >= 0 ? plan.ccpText : int32_t(cps.back())));
    Put16(document, 152, 93);
    for (const Pair &pair : pairs) {
        Put32(document, 154 + 8 * pair.index, pair.fc);
        Put32(document, 154 + 8 * pair.index + 4, pair.lcb);
    }
    std::vector<CompoundStream> streams{{QStringLiteral("WordDocument"), document},
                                            {plan.tableIsOne ? QStringLiteral("1Table") : QStringLiteral("0Table"), table}};
    if (plan.tableIsOne)
        streams.push_back({QStringLiteral("0Table"), QByteArray(600, 'x')});
    if (!plan.data.isEmpty())
        streams.push_back({QStringLiteral("Data"), plan.data});
    else if (plan.dataBytes > 0) {
        QByteArray data(plan.dataBytes, '\0');
        for (qsizetype k = 0; k < data.size(); ++k)
            data[k] = char(k * 7 + k / 256);
        streams.push_back({QStringLiteral("Data"), data});
    }
    return streams;
}

QByteArray BuildWordFile(const WordDocumentPlan &plan, const CompoundLayout &layout)
{
    return BuildCompoundFile(BuildWordStreams(plan), layout);
}
