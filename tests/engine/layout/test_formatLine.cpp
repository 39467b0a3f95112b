#include "EngineTest.h"
#include "LayoutDocuments.h"
#include "LogCapture.h"

#include "bwFonts.h"
#include "layout/lineSegment.h"
#include "panes/display.h"

#include <QFile>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>

using FormatLineTest = EngineTest;

namespace {

// Qt's own width of a text in DejaVu Sans 12 pt on the typesetting device.
double QtWidth(const QString &text)
{
    const std::optional<QFont> font = InstalledFont(QStringLiteral("DejaVu Sans"), 12);
    return QFontMetricsF(*font, TypesettingDevice()).horizontalAdvance(text);
}

FormatLineState FormatFirstLine(LumaretDoc *document, float width, uint32_t flags = kFormatKeepRuns)
{
    FormatLineState state;
    InitFormatLine(document, CurrentPane(document), &state, flags);
    FormatLine(kBodyStart, Emu(width), &state);
    return state;
}

const LineRun *FirstRunOfKind(const FormatLineState &state, uint32_t kind)
{
    for (const LineRun &run : state.runs) {
        if (run.kind == kind)
            return &run;
    }
    return nullptr;
}

std::vector<float> TabEnds(const FormatLineState &state)
{
    std::vector<float> ends;
    for (const LineRun &run : state.runs) {
        if (run.kind == kRunTab)
            ends.push_back(run.x + run.width + state.leftEdge);
    }
    return ends;
}

} // namespace

TEST_F(FormatLineTest, AnEmptyParagraphIsOneUnitWithItsEndMark)
{
    LumaretDocPtr document = LayoutDocument(u"\n");
    const FormatLineState state = FormatFirstLine(document.get(), 300);
    EXPECT_EQ(state.limitCp, kBodyStart + 1);
    EXPECT_EQ(state.runCount, 1u);
    EXPECT_EQ(state.endMarkWidth, kEndMarkWidth);
    const std::optional<QFont> font = InstalledFont(QStringLiteral("DejaVu Sans"), 12);
    const QFontMetricsF metrics(*font, TypesettingDevice());
    EXPECT_GE(state.height, metrics.ascent() + metrics.descent());
    EXPECT_EQ(state.height, std::ceil(state.height)) << "heights are whole points";
}

TEST_F(FormatLineTest, TextWrapsAtWordsAndEveryLineAdvances)
{
    LumaretDocPtr document = LayoutDocument(u"The quick brown fox jumps over the lazy dog again and again.\n");
    const std::vector<LaidOutLine> lines = LayOutBody(document.get(), 120);
    ASSERT_GT(lines.size(), 2u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].stopCode, kStopNoFit);
        EXPECT_LE(lines[i].contentRight, 120.0f + 0.01f);
        EXPECT_EQ(lines[i + 1].firstCp, lines[i].limitCp);
    }
    EXPECT_EQ(lines.back().stopCode, kStopParagraphEnd);
    EXPECT_EQ(lines.back().limitCp, document->userLength);
}
