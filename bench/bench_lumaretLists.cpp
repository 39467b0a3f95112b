// Numbering a long list: the marker text of every paragraph of a list of
// 5,000 paragraphs at levels 0, 1 and 2 in turn, after the middle paragraph
// moved one level deeper or back, by the engine's list markers and by QTextList
// (one list per level, as QTextDocument nests lists) on the same paragraphs.
// Each marker is its level's number and a full stop, as QTextList gives it:
// the engine shows one level only.
#include "BWArrayCP.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "knots/knotEdit.h"
#include "lists/list.h"
#include "layout/formatLine.h"
#include "lists/listMarker.h"
#include "panes/display.h"
#include "properties/property.h"
#include "edit/replaceRange.h"
#include "styles/style.h"
#include "styles/styleApply.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace LumaretListsBench {

namespace {

constexpr int32_t kParagraphs = 5000;
constexpr int32_t kLevels = 3;
constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot
// The paragraph that changes level before each count, and its two levels.
constexpr int32_t kMoved = kParagraphs / 2;
constexpr int32_t kMovedLevels[2] = {kMoved % kLevels, kMoved % kLevels + 1};
static_assert(kMoved % kLevels + 1 < kLevels);

// The paragraph's level in an iteration: the moved one alternates.
int32_t LevelOf(int32_t paragraph, int64_t iteration)
{
    return paragraph == kMoved ? kMovedLevels[iteration % 2] : paragraph % kLevels;
}

uint32_t ListStyleIndex(LumaretDoc *doc, int32_t level)
{
    return StyleIndexForStyleId(doc, kFirstListStyleId + uint32_t(level), true);
}

// A document holding the list; its paragraphs are "item\n" (5 units).
LumaretDocPtr ListDocument(const ListProperties &list, int32_t paragraphs = kParagraphs)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    std::u16string text(1, kKinkInLine);
    for (int32_t i = 0; i < paragraphs; ++i)
        text += u"item\n";
    text += kKinkParaEnd;
    const QString string = QString::fromStdU16String(text);
    ReplaceRangeSimpleWithString({doc, kBody, kBody}, nullptr, string);
    PropertyRecord record;
    SetBaseProperties(kPropList, &record);
    record.props.listProps = list;
    const KinkEntry start{kKnotList, kKinkStart, IndexForProperties(doc, record), 0, 0, 0, 0};
    const KinkEntry end{kKnotList, kKinkEnd, kNoPropertyIndex, 0, 0, 0, 0};
    const int32_t endCp = kBody + int32_t(text.size()) - 1;
    doc->knots->insertEntry(&start, doc->knots->indexOfCpAfter(kBody), kBody);
    doc->knots->insertEntry(&end, doc->knots->indexOfCpAfter(endCp), endCp);
    doc->listKnots->insertEntry(nullptr, 0, kBody);
    for (int32_t i = 0; i < paragraphs; ++i) {
        const uint32_t styleIndex = ListStyleIndex(doc, i % kLevels);
        PropertyRecord paragraph = StoredRecordAt(doc, StyleEntryAt(doc, styleIndex).firstFormatting);
        paragraph.props.paraProps.styleIndex = uint16_t(styleIndex);
        DocRange range{doc, kBody + 1 + 5 * i, kBody + 6 + 5 * i};
        ApplyPropsToRange(&range, CurrentPane(range.lumaretDoc), paragraph);
    }
    return document;
}

void BM_LumaretListMarkers(benchmark::State &state)
{
    const ListProperties list{};
    LumaretDocPtr document = ListDocument(list);
    LumaretDoc *doc = document.get();
    const int32_t movedCp = kBody + 1 + 5 * kMoved;
    int64_t iteration = 0;
    for (auto _ : state) {
        // Restyling the paragraph flags the list for a recount.
        ApplyParaStyle({doc, movedCp, movedCp + 5}, CurrentPane(doc), ListStyleIndex(doc, LevelOf(kMoved, ++iteration)));
        for (int32_t i = 0; i < kParagraphs; ++i) {
            const QString marker = ListEntryMarker(doc, CurrentPane(doc), doc->listLevelCache, kBody + 1 + 5 * i,
                                                   kBody, uint32_t(LevelOf(i, iteration)), list);
            benchmark::DoNotOptimize(marker.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * kParagraphs);
}

// Laying out a numbered list of n items line by line, as a pane's layout pass
// does: the time per item stays flat as the list grows.
void BM_LumaretListLayout(benchmark::State &state)
{
    const auto items = static_cast<int32_t>(state.range(0));
    ListProperties list{};
    list.showAllLevels = 1;
    LumaretDocPtr document = ListDocument(list, items);
    LumaretDoc *doc = document.get();
    FormatLineState line;
    InitFormatLine(doc, CurrentPane(doc), &line, 0);
    for (auto _ : state) {
        SetListRecountFlag(doc, kBody, true);
        const ListCountPass pass;
        for (int32_t cp = kBody; cp < doc->userLength;) {
            FormatLine(cp, 500 * kEmuPerPoint, &line);
            cp = std::max(line.limitCp, cp + 1);
        }
    }
    _ReleaseLineRuns(&line);
    state.counters["per_item"] = benchmark::Counter(double(state.iterations() * items),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_QTextListItemText(benchmark::State &state)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    std::vector<QTextList *> lists(kLevels, nullptr);
    for (int32_t i = 0; i < kParagraphs; ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("item"));
        const int level = i % kLevels;
        if (!lists[level]) {
            QTextListFormat format;
            format.setIndent(level + 1);
            format.setStyle(QTextListFormat::ListDecimal);
            lists[level] = cursor.createList(format);
        } else {
            lists[level]->add(cursor.block());
        }
    }
    const QTextBlock moved = document.findBlockByNumber(kMoved);
    int64_t iteration = 0;
    for (auto _ : state) {
        lists[LevelOf(kMoved, ++iteration)]->add(moved);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QString marker = block.textList()->itemText(block);
            benchmark::DoNotOptimize(marker.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * kParagraphs);
}

}  // namespace

BENCHMARK(BM_LumaretListMarkers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextListItemText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumaretListLayout)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace LumaretListsBench
