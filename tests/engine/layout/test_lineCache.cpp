#include "DraftDocuments.h"

#include "BWArrayCP.h"
#include "draw/displayLine.h"
#include "edit/editChange.h"
#include "edit/replaceRangeCore.h"
#include "layout/draftLayout.h"
#include "layout/draftScroll.h"
#include "layout/lineCache.h"
#include "properties/propertyFetch.h"

#include <QImage>
#include <QPainter>

#include <optional>
#include <random>

namespace {

constexpr QRectF kView{0, 0, 400, 300};

}  // namespace

// A windowed pane of licence paragraphs, its lines in view laid out.
class LineCacheTest : public DraftTest
{
protected:
    LumaretDoc *ShowInView(int paragraphs)
    {
        LumaretDoc *doc = Show(LicenceParagraphs(paragraphs), false);
        host.viewRect = kView;
        EXPECT_TRUE(CalculateLines(doc, pane(), nullptr));
        return doc;
    }
};

namespace {

// The paragraph's own indent: the paragraphs after it keep theirs.
void SetIndent(LumaretDoc *document, int32_t cp, int32_t indent)
{
    DocRange paragraph{document, cp, cp};
    PropertyRecord record;
    FetchParaProps(document, CurrentPane(document), cp, &paragraph, &record);
    if (paragraph.limitCp < document->userLength) {
        DocRange next{document, paragraph.limitCp, paragraph.limitCp};
        FetchParaProps(document, CurrentPane(document), paragraph.limitCp, &next, &record);
        SetParaRun(document, paragraph.limitCp, record);
    }
    EditParagraph(document, cp, [indent](ParaProperties &properties) { properties.leftIndent = indent; });
    FollowEdit(RelayChange(paragraph, true));
    InvalAfterEdit(document);
}

std::shared_ptr<FormatLineState> FreshLine(LumaretDoc *document, Pane *pane, int32_t cp)
{
    auto line = std::make_shared<FormatLineState>();
    InitFormatLine(document, pane, line.get(), kFormatDraft | kFormatKeepRuns);
    FormatLine(cp, DraftWidth(document, pane), line.get());
    return line;
}

// Paints the pane's display lines as the view does, each line formatted by format.
template <typename Format>
QImage PaintPane(Pane *pane, Format format)
{
    QImage image(kView.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const DisplayLines lines = pane->displayLines;
    for (uint64_t i = 0; i < lines->count(); ++i) {
        const DisplayLine line = lines.valueAt(i);
        const QRectF frame(line.frame[0], line.frame[1], line.frame[2], line.frame[3]);
        const std::shared_ptr<FormatLineState> formatted = format(lines->cpAtIndex(i));
        DrawFormattedLine(&painter, *formatted, kNoKolor, nullptr, 0, frame, QRectF());
    }
    return image;
}

void SetFindMatch(LumaretDoc *document, int32_t cp, uint32_t length)
{
    MakeMarkTables(document);
    BWArrayCP *finds = document->findLocations;
    finds->setCount(0, finds->maxCp());
    finds->insertEntry(&length, 0, cp);
}

} // namespace

// After every step of a random sequence of edits, property changes, scrolls,
// selections, find matches and mark toggles, the lines the pane keeps paint
// the same pixels and locate the same cps as lines formatted afresh.
TEST_F(LineCacheTest, KeptLinesPaintAndLocateAsFreshlyFormattedOnes)
{
    for (const uint32_t chunk : {0u, 3u}) {
        SCOPED_TRACE(chunk);
        std::optional<ChunkSize> tiny;
        if (chunk)
            tiny.emplace(chunk);
        LumaretDoc *doc = ShowInView(60);
        doc->active = 1;
        std::mt19937 random(chunk + 11);
        const std::u16string words[] = {u"a", u"lorem ", u" ipsum dolor", u"Wide WWWW words ", u"\n", u"x\ny"};
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(step);
            Pane *shown = pane();
            const int32_t length = doc->userLength - kBodyStart;
            const DisplayLines lines = shown->displayLines;
            // Most changes land in view, where they meet kept lines.
            const int32_t viewFirst = lines->count() > 0 ? lines->cpAtIndex(0) : kBodyStart;
            const int32_t viewSpan = std::max(lines->cpAtIndex(lines->count()) - viewFirst, 1);
            const int32_t at = std::clamp(viewFirst + static_cast<int32_t>(random() % viewSpan), kBodyStart,
                                          std::max(kBodyStart, doc->userLength - 1));
            const int32_t span = std::min<int32_t>(1 + random() % 30, doc->userLength - at);
            const unsigned action = random() % 10;
            SCOPED_TRACE(action);
            switch (action) {
            case 0:
            case 1:
                ASSERT_TRUE(DraftReplace(doc, at, at, words[random() % std::size(words)]));
                break;
            case 2:
                if (length > 300) {
                    ASSERT_TRUE(DraftReplace(doc, at, at + span, u""));
                }
                break;
            case 3:
                DraftSetSize(doc, at, at + span, static_cast<int16_t>(24 + 8 * (random() % 8)));
                break;
            case 4:
                SetIndent(doc, at, Emu(static_cast<double>(random() % 4) * 18));
                break;
            case 5:
                ScrollVertDraft(doc, pane(), random() % 2 ? 1 : -1, random() % 3 ? kScrollLines : kScrollPages);
                break;
            case 6:
                shown->selectState.firstCp = at;
                shown->selectState.limitCp = at + static_cast<int32_t>(random() % 2) * span;
                break;
            case 7:
                SetFindMatch(doc, at, static_cast<uint32_t>(span));
                break;
            case 8:
                shown->displayOptions.showMarks ^= 1;
                break;
            default:
                // Lines above the view: they leave the table but may stay kept.
                ScrollVertDraft(doc, pane(), -1, kScrollPages);
                break;
            }
            if (shown->displayLines->count() == 0) {
                ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
            }

            std::vector<QPointF> points;
            for (int i = 0; i < 12; ++i)
                points.emplace_back(random() % 420, random() % 320);
            const QImage kept = PaintPane(shown, [&](int32_t cp) {
                return CachedFormattedLine(doc, shown, cp, DraftWidth(doc, shown));
            });
            const std::vector<LocatedPoint> keptPlaces = LocatePoints(doc, points);
            const QImage fresh = PaintPane(shown, [&](int32_t cp) { return FreshLine(doc, shown, cp); });
            ForgetCachedLines(shown);
            ASSERT_EQ(keptPlaces, LocatePoints(doc, points));
            ASSERT_TRUE(kept == fresh);
            // Keep the lines again for the next step.
            PaintPane(shown, [&](int32_t cp) { return CachedFormattedLine(doc, shown, cp, DraftWidth(doc, shown)); });
        }
    }
}

// The cache must also keep lines, not only give right ones: lines an edit or a
// selection does not meet come back as the same formatting, moved with the text.
TEST_F(LineCacheTest, LinesAreKeptUntilWhatTheyShowChanges)
{
    LumaretDoc *doc = ShowInView(30);
    Pane *shown = pane();
    const int32_t width = DraftWidth(doc, shown);
    const std::vector<TableLine> before = DisplayTable(shown);
    ASSERT_GT(before.size(), 8u);
    std::vector<std::shared_ptr<FormatLineState>> kept;
    for (const TableLine &line : before)
        kept.push_back(CachedFormattedLine(doc, shown, line.cp, width));
    const auto same = [&](std::size_t i, int32_t shift) {
        return CachedFormattedLine(doc, shown, before[i].cp + shift, width) == kept[i];
    };
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(same(i, 0)) << "line " << i;

    // Typing in line 4: lines 3 to 5 may change, the others stay, moved by one.
    ASSERT_TRUE(DraftReplace(doc, before[4].cp + 2, before[4].cp + 2, u"x"));
    EXPECT_TRUE(same(1, 0));
    EXPECT_FALSE(same(4, 0));
    EXPECT_TRUE(same(7, 1));
    const std::shared_ptr<FormatLineState> moved = CachedFormattedLine(doc, shown, before[7].cp + 1, width);
    EXPECT_EQ(moved->firstCp, before[7].cp + 1);
    EXPECT_EQ(moved->limitCp, before[8].cp + 1);
    for (const LineRun &run : moved->runs) {
        if (run.kind == kRunSegment && run.segment) {
            for (const SegmentEntry &entry : run.segment->entries)
                EXPECT_GE(entry.firstCp, before[7].cp + 1);
        }
    }

    // A selection inside line 1 changes line 1 only.
    const std::shared_ptr<FormatLineState> second = CachedFormattedLine(doc, shown, before[2].cp, width);
    shown->selectState.firstCp = before[1].cp + 1;
    shown->selectState.limitCp = before[1].cp + 4;
    EXPECT_FALSE(same(1, 0));
    EXPECT_EQ(CachedFormattedLine(doc, shown, before[2].cp, width), second);

    // Showing marks, another width or zoom: every line is formatted again.
    const std::shared_ptr<FormatLineState> third = CachedFormattedLine(doc, shown, before[2].cp, width);
    shown->displayOptions.showMarks = 1;
    EXPECT_NE(CachedFormattedLine(doc, shown, before[2].cp, width), third);
    const std::shared_ptr<FormatLineState> marked = CachedFormattedLine(doc, shown, before[2].cp, width);
    EXPECT_NE(CachedFormattedLine(doc, shown, before[2].cp, width - Emu(20)), marked);
    const std::shared_ptr<FormatLineState> narrow = CachedFormattedLine(doc, shown, before[2].cp, width);
    shown->zoomValue = 2.0f;
    EXPECT_NE(CachedFormattedLine(doc, shown, before[2].cp, width), narrow);
}

// A pane keeps its display lines and some more, not every line it was ever asked for.
TEST_F(LineCacheTest, APaneKeepsABoundedNumberOfLines)
{
    LumaretDoc *doc = ShowInView(400);
    Pane *shown = pane();
    const int32_t width = DraftWidth(doc, shown);
    std::vector<int32_t> starts;
    std::vector<std::shared_ptr<FormatLineState>> first;
    for (int32_t cp = kBodyStart; cp < doc->userLength && starts.size() < 600;) {
        first.push_back(CachedFormattedLine(doc, shown, cp, width));
        starts.push_back(cp);
        cp = std::max(first.back()->limitCp, cp + 1);
    }
    ASSERT_EQ(starts.size(), 600u);
    // The most recent lines are still kept, the oldest are not.
    EXPECT_EQ(CachedFormattedLine(doc, shown, starts.back(), width), first.back());
    EXPECT_NE(CachedFormattedLine(doc, shown, starts.front(), width), first.front());
}

// Without a window nothing invalidates lines, so nothing is kept.
TEST_F(LineCacheTest, ADocumentWithoutAWindowKeepsNoLines)
{
    LumaretDoc *doc = Show(LicenceParagraphs(3), false);
    doc->window = nullptr;
    Pane *shown = pane();
    const int32_t width = DraftWidth(doc, shown);
    const std::shared_ptr<FormatLineState> line = CachedFormattedLine(doc, shown, kBodyStart, width);
    EXPECT_NE(CachedFormattedLine(doc, shown, kBodyStart, width), line);
    EXPECT_EQ(shown->lineCache, nullptr);
}
