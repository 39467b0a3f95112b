#include "EngineTest.h"
#include "LayoutDocuments.h"

#include "draw/lineRuns.h"
#include "layout/formatLine.h"
#include "layout/lineSegment.h"
#include "properties/fontNames.h"

#include <QImage>
#include <QPainter>

#include <vector>

// Character expansion (condensed or expanded text) adds its spacing after
// every character of a stretch, the last one too: a line's width, where it
// breaks, its caret positions and its drawn glyphs all move by the expansion
// times the characters before them.
using LineSegmentExpandTest = EngineTest;

namespace {

constexpr int16_t kQuarto = 96;  // 24 pt: glyphs wide enough to see their ink move
constexpr float kTolerance = 0.05f;

CharProperties Expanded(double points)
{
    CharProperties properties{};
    properties.fontIndex = static_cast<uint16_t>(IndexOfFont(QStringLiteral("DejaVu Sans")));
    properties.quarto = kQuarto;
    properties.textKolor = kBlackKolor;
    properties.expand = Emu(points);
    return properties;
}

// The text laid out as one segment in the width; the run keeps it.
void LayOut(LineRun *run, const std::u16string &text, double expansion, float available = 10000)
{
    run->kind = kRunSegment;
    BeginLineSegment(run);
    AddRunToLineSegment(run, text.data(), static_cast<int32_t>(text.size()), 100,
                        100 + static_cast<int32_t>(text.size()), Expanded(expansion));
    EndLineSegment(available, run, 100);
}

std::vector<float> CaretPositions(const LineRun &run, int32_t count)
{
    std::vector<float> positions;
    for (int32_t i = 0; i <= count; ++i)
        positions.push_back(PositionOfLineSegmentIndex(*run.segment, i));
    return positions;
}

// The first inked column of every stroke along the middle of the glyphs,
// drawn at four device pixels to the point without antialiasing, in points.
std::vector<double> InkStarts(const LineRun &run)
{
    constexpr int kScale = 4;
    QImage image(500 * kScale, 40 * kScale, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.scale(kScale, kScale);
        FormatLineState state;
        DrawLineSegment(&painter, state, run, 10, 30);
    }
    std::vector<double> starts;
    bool inStroke = false;
    const int row = 22 * kScale;  // inside a capital I's stem, below its serif-free top
    for (int x = 0; x < image.width(); ++x) {
        const bool dark = qGray(image.pixel(x, row)) < 128;
        if (dark && !inStroke)
            starts.push_back(double(x) / kScale - 10);
        inStroke = dark;
    }
    return starts;
}

} // namespace

TEST_F(LineSegmentExpandTest, ExpansionWidensEveryCharacterInLayoutAndDrawing)
{
    const std::u16string text = u"IIIIIIIIII";
    const int32_t count = static_cast<int32_t>(text.size());
    LineRun plain;
    LayOut(&plain, text, 0);
    const std::vector<float> plainCarets = CaretPositions(plain, count);
    const std::vector<double> plainInk = InkStarts(plain);
    ASSERT_EQ(plainInk.size(), text.size());
    for (const double expansion : {0.0, 2.0, 5.0, -1.0, 0.5}) {
        SCOPED_TRACE(expansion);
        LineRun run;
        LayOut(&run, text, expansion);
        ASSERT_EQ(run.segment->fitCount, static_cast<uint32_t>(count));
        // The last character gets its spacing too.
        EXPECT_NEAR(run.width, plain.width + expansion * count, kTolerance);
        const std::vector<float> carets = CaretPositions(run, count);
        for (int32_t i = 0; i <= count; ++i)
            EXPECT_NEAR(carets[i], plainCarets[i] + expansion * i, kTolerance) << "caret " << i;
        const std::vector<double> ink = InkStarts(run);
        ASSERT_EQ(ink.size(), plainInk.size());
        for (std::size_t i = 0; i < ink.size(); ++i)
            EXPECT_NEAR(ink[i], plainInk[i] + expansion * double(i), 0.5) << "stroke " << i;
    }
}

TEST_F(LineSegmentExpandTest, ExpansionMovesTheBreak)
{
    // Words of five units with their space. One width holds two words
    // unexpanded with 3 pt to spare: 2 pt of expansion pushes the second word
    // off. Another falls 13 pt short of three words: condensing their 14
    // characters by 1 pt each brings the third in.
    const std::u16string text = u"IIII IIII IIII IIII";
    LineRun plain;
    LayOut(&plain, text, 0);
    const std::vector<float> carets = CaretPositions(plain, static_cast<int32_t>(text.size()));
    const float twoWords = carets[9] + 3;
    const float threeCondensed = carets[14] - 14 + 1;
    struct Case
    {
        double expansion;
        float available;
        uint32_t fit;
    };
    const Case cases[] = {
        {0, twoWords, 10},
        {2, twoWords, 5},
        {0, threeCondensed, 10},
        {-1, threeCondensed, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expansion);
        LineRun run;
        LayOut(&run, text, c.expansion, c.available);
        EXPECT_EQ(run.segment->fitCount, c.fit);
        EXPECT_LE(run.width - run.segment->trailingWhite, c.available);
    }
}
