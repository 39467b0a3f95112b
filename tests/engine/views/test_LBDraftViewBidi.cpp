#include "DraftViewTest.h"

#include "BWArrayCP.h"
#include "LBDocument.h"
#include "LayoutDocuments.h"
#include "bwFonts.h"
#include "layout/fonts.h"
#include "panes/paneRecords.h"
#include "properties/propertyFetch.h"

#include <QApplication>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPalette>
#include <QScopeGuard>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <string>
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
        document->trashDisplay(view->pane());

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
    document->trashDisplay(view->pane());
    Select(length + 2, length + 2);
    ExpectLikeReference(QStringLiteral("draft-view-rtl-paragraphs.png"));
}

namespace {

// A line whose runs are shaped apart: each run after the first is raised or
// lowered by a different amount, so that it is a segment of its own. The
// runs are named A, B, ... in logical order; visualOrder names them as they
// must show from left to right.
struct RunOrderCase
{
    const char *name;
    std::u16string text;
    std::vector<int32_t> runStarts;  // the offset of each run after A
    const char *visualOrder;
};

const RunOrderCase kRunOrderCases[] = {
    {"Hebrew words, the middle one raised", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D8\u05D5\u05D1",
     {5, 9}, "CBA"},
    {"a Latin word raised between Hebrew words", u"\u05E9\u05DC\u05D5\u05DD abc \u05E2\u05D5\u05DC\u05DD", {5, 8},
     "CBA"},
    {"two Latin runs in a row keep their order", u"\u05E9\u05DC\u05D5\u05DD abc def \u05E2\u05D5\u05DC\u05DD",
     {5, 9, 12}, "DBCA"},
    {"a number in two runs reads left to right", u"\u05E9\u05DC\u05D5\u05DD 1234 \u05E2\u05D5\u05DC\u05DD",
     {5, 7, 9}, "DBCA"},
    {"numbers apart follow the paragraph", u"\u05E9\u05DC\u05D5\u05DD 12 34 \u05E2\u05D5\u05DC\u05DD",
     {5, 8, 10}, "DCBA"},
    {"Arabic around a raised Latin word", u"\u0645\u0631\u062D\u0628\u0627 abc \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
     {6, 9}, "CBA"},
    {"Hebrew runs inside a left-to-right line", u"abc \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD def",
     {4, 9, 13}, "ACBD"},
};

// Letters of either direction and digits, apart; -1 for the rest.
int DirectionClass(char16_t unit)
{
    switch (QChar::direction(unit)) {
    case QChar::DirL:
        return 0;
    case QChar::DirR:
    case QChar::DirAL:
        return 1;
    case QChar::DirEN:
        return 2;
    default:
        return -1;
    }
}

// The runs' [first, limit) offsets.
std::vector<std::pair<int32_t, int32_t>> RunRanges(const RunOrderCase &c)
{
    std::vector<std::pair<int32_t, int32_t>> ranges;
    int32_t first = 0;
    for (const int32_t start : c.runStarts) {
        ranges.emplace_back(first, start);
        first = start;
    }
    ranges.emplace_back(first, int32_t(c.text.size()));
    return ranges;
}

} // namespace

class LBDraftViewRunOrderTest : public LBDraftViewBidiTest
{
protected:
    // Shows the case's text with each run after the first shifted apart.
    void ShowRuns(const RunOrderCase &c)
    {
        ShowActive(c.text + u"\n");
        for (size_t i = 0; i < c.runStarts.size(); ++i) {
            const int32_t shift = (i % 2 == 0 ? -1 : 1) * Emu(1.0 + double(i));
            EditCharacters(doc(), kBodyStart + c.runStarts[i], [shift](CharProperties &p) { p.subscript = shift; });
        }
        document->trashDisplay(view->pane());
    }

    // The highlight of a range on the line's top pixel row.
    Spans HighlightOf(int32_t first, int32_t limit)
    {
        Select(first, limit);
        return HighlightedRow(int(LineFrame(0).top()) + 1);
    }
};

TEST_F(LBDraftViewRunOrderTest, RunsShowInTheirBidirectionalOrder)
{
    for (const RunOrderCase &c : kRunOrderCases) {
        SCOPED_TRACE(c.name);
        ShowRuns(c);
        const auto ranges = RunRanges(c);
        std::vector<std::pair<double, char>> lefts;
        Spans all;
        for (size_t i = 0; i < ranges.size(); ++i) {
            const Spans spans = HighlightOf(ranges[i].first, ranges[i].second);
            ASSERT_EQ(spans.size(), 1u) << "run " << char('A' + i) << " shows in one piece";
            lefts.emplace_back(spans[0].first, char('A' + i));
            all.push_back(spans[0]);
        }
        std::sort(lefts.begin(), lefts.end());
        std::string order;
        for (const auto &left : lefts)
            order += left.second;
        EXPECT_EQ(order, c.visualOrder);
        std::sort(all.begin(), all.end());
        for (size_t i = 1; i < all.size(); ++i)
            EXPECT_GE(all[i].first, all[i - 1].second - 1.0) << "runs do not overlap";
    }
}

TEST_F(LBDraftViewRunOrderTest, CaretHighlightAndClicksAgreeAcrossRuns)
{
    // Every click here is a click of its own, never part of a double click.
    const int doubleClickInterval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    const auto restoreInterval =
        qScopeGuard([doubleClickInterval] { QApplication::setDoubleClickInterval(doubleClickInterval); });
    for (const RunOrderCase &c : kRunOrderCases) {
        SCOPED_TRACE(c.name);
        ShowRuns(c);
        const double middle = LineFrame(0).center().y();
        for (int32_t at = 0; at < int32_t(c.text.size()); ++at) {
            SCOPED_TRACE(at);
            const Spans character = HighlightOf(at, at + 1);
            ASSERT_EQ(character.size(), 1u);
            // The caret before a character stands at one edge of its highlight.
            Select(at, at);
            const double caret = view->caretRect().left();
            EXPECT_LE(std::min(std::abs(caret - character[0].first), std::abs(caret - character[0].second)), 1.0);
            // A click on the character puts the caret on one side of it.
            const QPointF inside((character[0].first + character[0].second) / 2, middle);
            QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, inside.toPoint());
            const int32_t clicked = Selection().first;
            EXPECT_TRUE(clicked == at || clicked == at + 1) << "clicked " << clicked;
            // A click where the caret stands between two characters of one
            // direction puts it there again (where the direction changes, one
            // place stands for two positions).
            if (at > 0 && DirectionClass(c.text[size_t(at - 1)]) >= 0
                && DirectionClass(c.text[size_t(at - 1)]) == DirectionClass(c.text[size_t(at)])) {
                QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPointF(caret, middle).toPoint());
                EXPECT_NEAR(view->caretRect().left(), caret, 1.0);
            }
        }
    }
}

TEST_F(LBDraftViewRunOrderTest, RunsMatchTheReferencePicture)
{
    ShowRuns(kRunOrderCases[3]);
    const auto ranges = RunRanges(kRunOrderCases[3]);
    Select(ranges[1].first, ranges[2].second);
    ExpectLikeReference(QStringLiteral("draft-view-rtl-runs.png"));
}
