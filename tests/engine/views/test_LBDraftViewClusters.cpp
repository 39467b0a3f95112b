/*
 * Sends real key presses to a draft view and checks where the caret lands and what text remains
 * when one visible character spans several code units. The three tests walk the same case table: a
 * case's text is shown with a closing newline, the caret is placed, and keys are sent. The results
 * are read back as selection offsets, as the caret's rectangle or as the body text.
 */
#include "DraftViewTest.h"

#include <QTest>

#include <vector>

// The caret, Backspace and Delete over what readers take for one character.
class LBDraftViewClustersTest : public DraftViewTest
{
};

namespace {

// A text, the caret stops Right makes from its start to its end (the stops
// Left makes back), what Backspace at its end leaves and what Delete at its
// start leaves.
struct ClusterCase
{
    const char *name;
    std::u16string text;
    // Offsets count UTF-16 units, not characters. In "a", thumb, skin tone, "b" the two emoji code
    // points take two units apiece, so the stops are 0, 1, 1 + 4 = 5 and 6. The list starts at 0,
    // ends at the text's length and needs at least two entries, because stop 1 is read directly.
    std::vector<int32_t> stops;
    // Backspace may take less than Right steps over: the Devanagari cluster is one step of four
    // units but loses only its vowel sign, while an emoji sequence or an accented e goes whole.
    std::u16string afterBackspace;
    std::u16string afterDelete;
};

const ClusterCase kClusterCases[] = {
    {"thumb with a skin tone", u"a\U0001F44D\U0001F3FDb", {0, 1, 5, 6}, u"a\U0001F44D\U0001F3FD", u"\U0001F44D\U0001F3FDb"},
    {"skin tone at the end", u"\U0001F44D\U0001F3FD", {0, 4}, u"", u""},
    {"family joined by zero-width joiners", u"\U0001F468\u200D\U0001F469\u200D\U0001F467", {0, 8}, u"", u""},
    {"two flags", u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", {0, 4, 8}, u"\U0001F1EB\U0001F1F7",
     u"\U0001F1E9\U0001F1EA"},
    {"keycap", u"1\uFE0F\u20E3#", {0, 3, 4}, u"1\uFE0F\u20E3", u"#"},
    {"e and a combining accent", u"e\u0301", {0, 2}, u"", u""},
    {"Devanagari conjunct with a vowel sign", u"\u0915\u094D\u0937\u093F", {0, 4}, u"\u0915\u094D\u0937",
     u""},
    {"Thai consonant with vowel and tone mark", u"\u0E17\u0E35\u0E48\u0E01\u0E33", {0, 3, 5},
     u"\u0E17\u0E35\u0E48\u0E01", u"\u0E01\u0E33"},
    {"Hangul jamo syllable", u"\u1100\u1161\u11A8", {0, 3}, u"\u1100\u1161", u""},
    {"Hebrew letter with points", u"\u05E9\u05B8\u05C1\u05DC", {0, 3, 4}, u"\u05E9\u05B8\u05C1", u"\u05DC"},
    {"Arabic letters with vowel marks", u"\u0645\u064E\u0631\u0652", {0, 2, 4}, u"\u0645\u064E\u0631",
     u"\u0631\u0652"},
    {"Latin with digits", u"ab 12", {0, 1, 2, 3, 4, 5}, u"ab 1", u"b 12"},
};

} // namespace

TEST_F(LBDraftViewClustersTest, ArrowsStepOverWholeClustersBothWays)
{
    for (const ClusterCase &c : kClusterCases) {
        SCOPED_TRACE(c.name);
        Show(c.text + u"\n");
        Select(0, 0);
        for (size_t i = 1; i < c.stops.size(); ++i) {
            QTest::keyClick(view.get(), Qt::Key_Right);
            EXPECT_EQ(Selection(), std::make_pair(c.stops[i], c.stops[i])) << "right to stop " << i;
        }
        // The index is unsigned, so it is tested before it is decremented. With three stops the
        // body runs for 1 and then 0, and ends there without wrapping round.
        for (size_t i = c.stops.size() - 1; i-- > 0;) {
            QTest::keyClick(view.get(), Qt::Key_Left);
            EXPECT_EQ(Selection(), std::make_pair(c.stops[i], c.stops[i])) << "left to stop " << i;
        }
        // Shift+Right selects the first cluster whole.
        QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(Selection(), std::make_pair(0, c.stops[1]));
    }
}

TEST_F(LBDraftViewClustersTest, CaretMovesOnScreenAtEveryStop)
{
    for (const ClusterCase &c : kClusterCases) {
        SCOPED_TRACE(c.name);
        Show(c.text + u"\n");
        Select(0, 0);
        double before = view->caretRect().left();
        for (size_t i = 1; i < c.stops.size(); ++i) {
            QTest::keyClick(view.get(), Qt::Key_Right);
            const double now = view->caretRect().left();
            // Only a difference is asked for, not a direction, since the caret moves leftwards
            // through the Hebrew and Arabic cases.
            EXPECT_NE(now, before) << "a press that moves the caret moves it on screen, stop " << i;
            before = now;
        }
    }
}

TEST_F(LBDraftViewClustersTest, BackspaceAndDeleteTakeAClusterOrItsLastMark)
{
    for (const ClusterCase &c : kClusterCases) {
        SCOPED_TRACE(c.name);
        Show(c.text + u"\n");
        const int32_t end = int32_t(c.text.size());
        Select(end, end);
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        EXPECT_EQ(Body(), c.afterBackspace + u"\n");
        EXPECT_EQ(Selection().first, int32_t(c.afterBackspace.size()));
        // The undo also restores the full text that the Delete half starts from.
        viewHost.manager.undo();
        EXPECT_EQ(Body(), c.text + u"\n") << "undo brings the whole cluster back";
        Select(0, 0);
        QTest::keyClick(view.get(), Qt::Key_Delete);
        EXPECT_EQ(Body(), c.afterDelete + u"\n");
        EXPECT_EQ(Selection(), std::make_pair(0, 0));
    }
}
