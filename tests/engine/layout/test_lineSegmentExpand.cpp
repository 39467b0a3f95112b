#include "EngineTest.h"
#include "LayoutDocuments.h"

#include "draw/lineRuns.h"
#include "layout/fonts.h"
#include "layout/formatLine.h"
#include "layout/lineSegment.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "properties/fontNames.h"

#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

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

// Two stretches, each in its own expansion, laid out as one segment.
struct Stretches
{
    std::u16string first;
    double firstExpansion;
    std::u16string second;
    double secondExpansion;
};

void LayOut(LineRun *run, const Stretches &stretches, float available)
{
    run->kind = kRunSegment;
    BeginLineSegment(run);
    const int32_t middle = 100 + static_cast<int32_t>(stretches.first.size());
    AddRunToLineSegment(run, stretches.first.data(), static_cast<int32_t>(stretches.first.size()), 100, middle,
                        Expanded(stretches.firstExpansion));
    AddRunToLineSegment(run, stretches.second.data(), static_cast<int32_t>(stretches.second.size()), middle,
                        middle + static_cast<int32_t>(stretches.second.size()), Expanded(stretches.secondExpansion));
    EndLineSegment(available, run, 100);
}

// The same stretches laid out by Qt where it applies letter spacing itself (a
// layout for the screen, in pixels as large as the segment's points), wrapped
// at the width: the reference for the segment's numbers.
std::unique_ptr<QTextLayout> ScreenLayout(const Stretches &stretches, float available)
{
    QFont font = FontForProperties(Expanded(0));
    font.setPixelSize(kQuarto / 4);
    const auto format = [&font](double expansion) {
        QFont spaced = font;
        if (expansion != 0)
            spaced.setLetterSpacing(QFont::AbsoluteSpacing, expansion);
        QTextCharFormat charFormat;
        charFormat.setFont(spaced, QTextCharFormat::FontPropertiesAll);
        return charFormat;
    };
    const int first = static_cast<int>(stretches.first.size());
    const int second = static_cast<int>(stretches.second.size());
    auto layout = std::make_unique<QTextLayout>(QString::fromStdU16String(stretches.first + stretches.second), font);
    layout->setFormats({{0, first, format(stretches.firstExpansion)},
                        {first, second, format(stretches.secondExpansion)}});
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    layout->createLine().setLineWidth(available);
    layout->endLayout();
    return layout;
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

TEST_F(LineSegmentExpandTest, ExpansionMatchesTheTypesettersLetterSpacingOnTheScreen)
{
    // Ligatures ("fi", "fl"), kerning ("AV", "Wo"), a combining accent, a
    // character of two units, and stretches in different expansions.
    const Stretches cases[] = {
        {u"fi flAV ", 3, u"Wo Wo", 3},
        {u"e\u0301 a\U0001F600b ", -1, u"fi Wo", -1},
        {u"IIII fi ", 2, u"Wo AV e\u0301", -1.5},
        {u"flAV ", 0, u"Wo fi", 4},
    };
    for (const Stretches &c : cases) {
        const int32_t length = static_cast<int32_t>(c.first.size() + c.second.size());
        SCOPED_TRACE(QString::fromStdU16String(c.first + c.second).toStdString());
        LineRun run;
        LayOut(&run, c, 10000);
        const std::unique_ptr<QTextLayout> screen = ScreenLayout(c, 10000);
        const QTextLine reference = screen->lineAt(0);
        ASSERT_EQ(run.segment->fitCount, static_cast<uint32_t>(length));
        EXPECT_NEAR(run.width, reference.cursorToX(length), kTolerance);
        for (int32_t i = 0; i <= length; ++i)
            EXPECT_NEAR(PositionOfLineSegmentIndex(*run.segment, i), reference.cursorToX(i), kTolerance) << i;
        // Every width breaks where the typesetter's greedy filling breaks
        // (where anything fits: else the segment's own rule places its first character).
        for (float available = 12; available < run.width + 12; available += 3.5f) {
            // A line reads its layout, which must outlive it.
            const std::unique_ptr<QTextLayout> wrapped = ScreenLayout(c, available);
            const QTextLine line = wrapped->lineAt(0);
            if (line.naturalTextWidth() > available)
                continue;
            LineRun narrow;
            LayOut(&narrow, c, available);
            EXPECT_EQ(narrow.segment->fitCount, static_cast<uint32_t>(line.textLength())) << "at " << available;
        }
    }
}

TEST_F(LineSegmentExpandTest, XMapsBackToTheIndexItCameFrom)
{
    const std::u16string text = u"Wave fi e\u0301 a\U0001F600b";
    const int32_t count = static_cast<int32_t>(text.size());
    for (const double expansion : {0.0, 3.0, -1.0}) {
        SCOPED_TRACE(expansion);
        LineRun run;
        LayOut(&run, text, expansion);
        const LineSegment &segment = *run.segment;
        const std::vector<float> carets = CaretPositions(run, count);
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, QString::fromStdU16String(text));
        int32_t previous = 0;
        for (int32_t i = 1; i <= count; ++i) {
            characters.setPosition(i);
            if (!characters.isAtBoundary())
                continue;  // inside a character: no caret of its own
            const float left = carets[previous];
            const float right = carets[i];
            const float quarter = (right - left) / 4;
            EXPECT_EQ(IndexOfLineSegmentX(segment, left, false), previous) << i;
            EXPECT_EQ(IndexOfLineSegmentX(segment, left + quarter, false), previous) << i;
            EXPECT_EQ(IndexOfLineSegmentX(segment, right - quarter, false), i) << i;
            // The character under x is the one that starts left of it.
            EXPECT_EQ(IndexOfLineSegmentX(segment, right - quarter, true), previous) << i;
            previous = i;
        }
        EXPECT_EQ(IndexOfLineSegmentX(segment, -5, false), 0);
        EXPECT_EQ(IndexOfLineSegmentX(segment, carets[count] + 5, true), count);
    }
}

TEST_F(LineSegmentExpandTest, TheLocatorFindsEveryCpAtItsExpandedX)
{
    for (const double expansion : {2.5, -0.5}) {
        SCOPED_TRACE(expansion);
        LumaretDocPtr document = LayoutDocument(u"Wave after wave\n");
        EditCharacters(document.get(), kBodyStart, [expansion](CharProperties &c) { c.expand = Emu(expansion); });
        FormatLineState state;
        InitFormatLine(document.get(), CurrentPane(document.get()), &state, kFormatKeepRuns);
        FormatLine(kBodyStart, Emu(400), &state);
        PointLocator locator;
        locator.doc = document.get();
        locator.pane = CurrentPane(document.get());
        const int32_t last = kBodyStart + 14;
        for (int32_t cp = kBodyStart; cp <= last; ++cp) {
            float width = 0;
            const float x = LineXFromCpCore(state, cp, &width);
            ASSERT_GT(width, 0) << cp;
            EXPECT_EQ(LocateCpInLine(x + width / 4, &locator, state), cp) << cp;
            EXPECT_EQ(LocateCpInLine(x + width * 3 / 4, &locator, state), cp + 1) << cp;
        }
        _ReleaseLineRuns(&state);
    }
}

TEST_F(LineSegmentExpandTest, JustifiedExpandedLinesReachTheRightLimit)
{
    const std::u16string text = u"one two three four five six seven eight nine ten eleven twelve thirteen "
                                u"fourteen fifteen sixteen seventeen eighteen nineteen twenty\n";
    int32_t plainFirstLimit = 0;
    for (const double expansion : {0.0, 1.5, -1.0}) {
        SCOPED_TRACE(expansion);
        LumaretDocPtr document = LayoutDocument(text);
        EditCharacters(document.get(), kBodyStart, [expansion](CharProperties &c) { c.expand = Emu(expansion); });
        EditParagraph(document.get(), kBodyStart, [](ParaProperties &paragraph) { paragraph.horzAlign = 2; });
        const std::vector<LaidOutLine> lines = LayOutBody(document.get(), 150);
        ASSERT_GT(lines.size(), 3u);
        FormatLineState state;
        InitFormatLine(document.get(), CurrentPane(document.get()), &state, kFormatKeepRuns);
        for (const LaidOutLine &line : lines) {
            if (line.stopCode != kStopNoFit)
                continue;
            EXPECT_NEAR(line.contentRight, 150, 0.01) << "line at " << line.firstCp;
            // The last letter's expanded right edge stands on the limit.
            FormatLine(line.firstCp, Emu(150), &state);
            int32_t inkEnd = line.limitCp;
            while (inkEnd > line.firstCp && text[static_cast<std::size_t>(inkEnd - 1 - kBodyStart)] == u' ')
                --inkEnd;
            EXPECT_NEAR(state.leftEdge + LineXFromCpCore(state, inkEnd, nullptr), 150, 0.01)
                << "line at " << line.firstCp;
        }
        _ReleaseLineRuns(&state);
        // Expanded text holds fewer words on its first line, condensed text more.
        if (expansion == 0)
            plainFirstLimit = lines[0].limitCp;
        else if (expansion > 0)
            EXPECT_LT(lines[0].limitCp, plainFirstLimit);
        else
            EXPECT_GT(lines[0].limitCp, plainFirstLimit);
    }
}

TEST_F(LineSegmentExpandTest, AWordsOnlyUnderlineFollowsTheExpandedWords)
{
    const std::u16string text = u"IIII IIII";
    LineRun plain;
    LayOut(&plain, text, 0);
    const std::vector<float> plainCarets = CaretPositions(plain, static_cast<int32_t>(text.size()));
    LumaretDocPtr document = LayoutDocument(u"x\n");
    for (const double expansion : {3.0, -1.0}) {
        SCOPED_TRACE(expansion);
        LineRun run;
        LayOut(&run, text, expansion);
        QImage image(400, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            DrawWordUnderline(&painter, 10, 20, 2, DocRange{document.get(), 100, 109}, run, kBlackKolor);
        }
        // Each word's stroke runs from its first letter to after its last one's spacing.
        std::vector<std::pair<int, int>> strokes;
        for (int x = 0; x < image.width(); ++x) {
            const bool dark = qGray(image.pixel(x, 21)) < 128;
            if (dark && (strokes.empty() || strokes.back().second != x - 1))
                strokes.push_back({x, x});
            else if (dark)
                strokes.back().second = x;
        }
        ASSERT_EQ(strokes.size(), 2u);
        const auto expected = [&](int32_t index) { return 10 + plainCarets[index] + expansion * index; };
        EXPECT_NEAR(strokes[0].first, expected(0), 1.0);
        EXPECT_NEAR(strokes[0].second + 1, expected(4), 1.0);
        EXPECT_NEAR(strokes[1].first, expected(5), 1.0);
        EXPECT_NEAR(strokes[1].second + 1, expected(9), 1.0);
    }
}

TEST_F(LineSegmentExpandTest, MeasuringPassesBreakExpandedTextAsDrawingPassesDo)
{
    // Paragraphs each in one expansion, and one whose expansion changes every few words.
    const std::u16string sentence = u"The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. ";
    const double expansions[] = {2, -0.75, 1, 0};
    std::u16string text;
    for (std::size_t p = 0; p <= std::size(expansions); ++p) {
        for (int i = 0; i < 6; ++i)
            text += sentence;
        text += u"\n";
    }
    LumaretDocPtr document = LayoutDocument(text);
    const int32_t paragraph = static_cast<int32_t>(6 * sentence.size() + 1);
    for (std::size_t p = 0; p < std::size(expansions); ++p) {
        const double expansion = expansions[p];
        EditCharacters(document.get(), kBodyStart + static_cast<int32_t>(p) * paragraph,
                       [expansion](CharProperties &c) { c.expand = Emu(expansion); });
    }
    int k = 0;
    for (int32_t cp = kBodyStart + 4 * paragraph + 5; cp < document->userLength - 1; cp += 41, ++k) {
        const double expansion = expansions[k % 4];
        EditCharacters(document.get(), cp, [expansion](CharProperties &c) { c.expand = Emu(expansion); });
    }
    for (const float width : {500.0f, 137.5f, 31.0f}) {
        SCOPED_TRACE(width);
        const std::vector<LaidOutLine> measured = LayOutBody(document.get(), width, 0);
        const std::vector<LaidOutLine> drawn = LayOutBody(document.get(), width, kFormatKeepRuns);
        ASSERT_EQ(measured.size(), drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(measured[i].limitCp, drawn[i].limitCp) << "line " << i;
            EXPECT_EQ(measured[i].contentRight, drawn[i].contentRight) << "line " << i;
        }
    }
}

TEST_F(LineSegmentExpandTest, AMeasuredLineHoldsOnlyTheUnitsThatFit)
{
    // An accented letter or a ligature is one glyph for two units: laid out
    // by glyphs, the line would take in (and draw) units of the next line.
    struct Case
    {
        const char *name;
        std::u16string text;
        std::u16string fits;
    };
    const Case cases[] = {
        {"accent", u"e\u0301 abc def", u"e\u0301 "},
        {"ligature", u"fi fi abc", u"fi fi "},
        {"two units", u"\U0001F600 abc def", u"\U0001F600 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const double expansion : {0.0, 2.0}) {
            LineRun whole;
            LayOut(&whole, c.fits, expansion);
            LineRun run;
            LayOut(&run, c.text, expansion, whole.width - whole.segment->trailingWhite + 1);
            ASSERT_EQ(run.segment->fitCount, c.fits.size());
            ASSERT_TRUE(run.segment->line);
            EXPECT_EQ(run.segment->line->lineAt(0).textLength(), static_cast<int>(c.fits.size()));
        }
    }
}
