#include "DraftViewTest.h"

#include "BWArrayCP.h"
#include "LBDocument.h"
#include "LayoutDocuments.h"
#include "bwFonts.h"
#include "layout/fonts.h"
#include "panes/paneRecords.h"
#include "properties/propertyFetch.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QPalette>
#include <QTest>
#include <QTextLayout>

#include <cmath>
#include <vector>

// Right-to-left and left-to-right text mixed on a line, and paragraphs that
// start with right-to-left text, as the view shows them: the highlight as
// the picture shows it, the caret as the view reports it.
class LBDraftViewBidiTest : public DraftViewTest
{
protected:
    // The body shown in the active document, whose selection is highlighted.
    void ShowActive(const std::u16string &body)
    {
        Show(body);
        document->setActive(true);
    }

    using Spans = std::vector<std::pair<double, double>>;

    // The stretches of a pixel row in the highlight colour, in view pixels.
    Spans HighlightedRow(int y) const
    {
        const QImage image = Picture();
        const QRgb highlight = view->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        Spans spans;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != highlight)
                continue;
            if (!spans.empty() && spans.back().second == x)
                spans.back().second = x + 1;
            else
                spans.emplace_back(x, x + 1);
        }
        return spans;
    }

    // The frame (view pixels) of the laid-out line that holds the body offset.
    QRectF LineFrame(int32_t offset) const
    {
        const BWArrayCP *lines = pane()->displayLines;
        const DisplayLine line = lines->valueAt<DisplayLine>(lines->indexOfCp(kBodyStart + offset));
        return view->toPixels(QRectF(line.frame[0], line.frame[1], line.frame[2], line.frame[3]));
    }

    // Spans in points from a left edge in pixels, in pixels.
    Spans InPixels(const Spans &points, double left) const
    {
        Spans pixels;
        for (const auto &span : points)
            pixels.emplace_back(left + span.first * view->pointScale(), left + span.second * view->pointScale());
        return pixels;
    }

    // The text laid out on its own in the body's font, as one line.
    std::unique_ptr<QTextLayout> OwnLayout(const std::u16string &text) const
    {
        PropertyRecord record;
        FetchCharProps(doc(), kBodyStart, nullptr, &record);
        auto layout = std::make_unique<QTextLayout>(QString::fromStdU16String(text),
                                                    FontForProperties(record.props.charProps), TypesettingDevice());
        layout->beginLayout();
        layout->createLine().setNumColumns(int(text.size()));
        layout->endLayout();
        return layout;
    }

    // The spans (points) the characters first..limit of the text cover when
    // it is laid out on its own, each character's by itself, joined where
    // they touch.
    static Spans CharacterSpans(const QTextLayout &layout, int first, int limit)
    {
        Spans spans;
        for (int i = first; i < limit; ++i) {
            for (const QGlyphRun &run : layout.lineAt(0).glyphRuns(i, 1))
                spans.emplace_back(run.boundingRect().left(), run.boundingRect().right());
        }
        std::sort(spans.begin(), spans.end());
        Spans joined;
        for (const auto &span : spans) {
            if (!joined.empty() && span.first <= joined.back().second + 0.01)
                joined.back().second = std::max(joined.back().second, span.second);
            else
                joined.push_back(span);
        }
        return joined;
    }

    static void ExpectSameSpans(const Spans &drawn, const Spans &expected)
    {
        ASSERT_EQ(drawn.size(), expected.size()) << "one highlight per visual run";
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_NEAR(drawn[i].first, expected[i].first, 1.0) << "span " << i;
            EXPECT_NEAR(drawn[i].second, expected[i].second, 1.0) << "span " << i;
        }
    }
};

namespace {

// A left-to-right paragraph with right-to-left text inside: the caret at an
// offset, then Shift+Left pressed a number of times.
struct MixedCase
{
    const char *name;
    std::u16string text;
    int32_t caret;
    int presses;
};

const MixedCase kMixedCases[] = {
    {"Hebrew inside Latin", u"abc \u05D0 \u05E9\u05E9\u05E9\u05E9\u05E9\u05E9 def", 16, 10},
    {"Hebrew words with digits", u"see \u05E9\u05DC\u05D5\u05DD 123 \u05E2\u05D5\u05DC\u05DD now", 16, 9},
    {"Arabic with digits and Latin", u"go \u0645\u0631\u062D\u0628\u0627 2024 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 ok",
     20, 12},
    {"Arabic only in the middle of the selection", u"a \u0645\u0631\u062D\u0628\u0627 b", 9, 8},
};

} // namespace

TEST_F(LBDraftViewBidiTest, HighlightAndCaretFollowTheVisualOrderOfMixedText)
{
    for (const MixedCase &c : kMixedCases) {
        SCOPED_TRACE(c.name);
        ShowActive(c.text + u"\n");
        ASSERT_LE(size_t(c.caret), c.text.size());
        Select(c.caret, c.caret);
        for (int i = 0; i < c.presses; ++i)
            QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
        const int32_t first = c.caret - c.presses;
        EXPECT_EQ(Selection(), std::make_pair(first, c.caret));

        const QRectF line = LineFrame(0);
        const std::unique_ptr<QTextLayout> own = OwnLayout(c.text);
        ExpectSameSpans(HighlightedRow(int(line.top()) + 1), InPixels(CharacterSpans(*own, first, c.caret), line.left()));

        // Typing replaces exactly the characters the highlight covered.
        QTest::keyClicks(view.get(), QStringLiteral("X"));
        EXPECT_EQ(Body(), c.text.substr(0, size_t(first)) + u"X" + c.text.substr(size_t(c.caret)) + u"\n");

        // The caret stands where the typesetter puts its logical position.
        for (const int32_t at : {0, first, first + 1, int32_t(c.text.size())}) {
            Select(at, at);
            const std::unique_ptr<QTextLayout> typed = OwnLayout(Body().substr(0, Body().size() - 1));
            EXPECT_NEAR(view->caretRect().left(), line.left() + typed->lineAt(0).cursorToX(at) * view->pointScale(), 1.0)
                << "caret at " << at;
        }
    }
}

TEST_F(LBDraftViewBidiTest, MixedSelectionMatchesTheReferencePicture)
{
    const MixedCase &c = kMixedCases[0];
    ShowActive(c.text + u"\n");
    Select(c.caret, c.caret);
    for (int i = 0; i < c.presses; ++i)
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    ExpectLikeReference(QStringLiteral("draft-view-bidi-selection.png"));
}

namespace {

// Paragraphs of one right-to-left text in the alignments and indents given
// (points), and a Latin one aligned to the right as the measure of the
// column's right edge.
constexpr char16_t kHebrew[] = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD 12 ab";

struct RtlCase
{
    const char *name;
    int32_t alignment;
    double startIndent;
    double firstIndent;
    double endIndent;
};

const RtlCase kRtlCases[] = {
    {"left means the start: the right", 0, 0, 0, 0},
    {"right means the end: the left", 3, 0, 0, 0},
    {"the start indent at the right", 0, 36, 0, 0},
    {"the first-line indent at the right", 0, 18, 18, 0},
    {"the end indent at the left", 3, 0, 0, 24},
};

} // namespace

TEST_F(LBDraftViewBidiTest, RightToLeftParagraphsStartAtTheRight)
{
    // Paragraph 0: the measure, "abc" flush right; paragraph 1: the case.
    const std::u16string measure = u"abc";
    const std::u16string hebrew = kHebrew;
    const int32_t second = int32_t(measure.size()) + 1;
    for (const RtlCase &c : kRtlCases) {
        SCOPED_TRACE(c.name);
        ShowActive(measure + u"\n" + hebrew + u"\n");
        EditParagraph(doc(), kBodyStart, [](ParaProperties &p) { p.horzAlign = 3; });
        EditParagraph(doc(), kBodyStart + second, [&c](ParaProperties &p) {
            p.horzAlign = c.alignment;
            p.leftIndent = Emu(c.startIndent);
            p.firstIndent = Emu(c.firstIndent);
            p.rightIndent = Emu(c.endIndent);
        });
        document->trashDisplay(view.get());

        Select(0, int32_t(measure.size()));
        const QRectF first = LineFrame(0);
        const Spans measured = HighlightedRow(int(first.top()) + 1);
        ASSERT_EQ(measured.size(), 1u);
        const double columnRight = measured[0].second;

        Select(second, second + int32_t(hebrew.size()));
        const QRectF line = LineFrame(second);
        const Spans drawn = HighlightedRow(int(line.top()) + 1);
        ASSERT_EQ(drawn.size(), 1u);
        const double scale = view->pointScale();
        const double width = OwnLayout(hebrew)->lineAt(0).naturalTextWidth() * scale;
        if (c.alignment == 0)
            EXPECT_NEAR(drawn[0].second, columnRight - (c.startIndent + c.firstIndent) * scale, 1.0);
        else
            EXPECT_NEAR(drawn[0].first, line.left() + c.endIndent * scale, 1.0);
        EXPECT_NEAR(drawn[0].second - drawn[0].first, width, 1.0);

        // The caret at the paragraph's start shows at the right end of its text.
        Select(second, second);
        EXPECT_NEAR(view->caretRect().left(), drawn[0].second, 1.0);
    }
}

TEST_F(LBDraftViewBidiTest, RightToLeftParagraphsMatchTheReferencePicture)
{
    const std::u16string hebrew = kHebrew;
    ShowActive(hebrew + u"\n" + hebrew + u"\n" + hebrew + u"\nabc\n");
    const int32_t length = int32_t(hebrew.size()) + 1;
    // Each edit reaches to the end of the text: the next paragraph sets its own.
    EditParagraph(doc(), kBodyStart + length, [](ParaProperties &p) { p.horzAlign = 1; });
    EditParagraph(doc(), kBodyStart + 2 * length, [](ParaProperties &p) { p.horzAlign = 0, p.leftIndent = Emu(36); });
    EditParagraph(doc(), kBodyStart + 3 * length, [](ParaProperties &p) { p.leftIndent = 0; });
    document->trashDisplay(view.get());
    Select(length + 2, length + 2);
    ExpectLikeReference(QStringLiteral("draft-view-rtl-paragraphs.png"));
}
