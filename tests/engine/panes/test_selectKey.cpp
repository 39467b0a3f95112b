#include "DraftDocuments.h"

#include "BWArrayCP.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "layout/draftLayout.h"
#include "panes/display.h"
#include "panes/select.h"
#include "panes/selectKey.h"

namespace {

class SelectKeyTest : public DraftTest
{
protected:
    LumaretDoc *ShowLines(const std::u16string &body, double width = 400)
    {
        host.viewRect = QRectF(0, 0, width, 300);
        LumaretDoc *doc = Show(body, false);
        pane()->displayStart = kBodyStart;
        EXPECT_TRUE(CalculateLines(doc, pane(), nullptr));
        return doc;
    }
    void Select(int32_t first, int32_t limit) { SelectCpsCore(document.get(), CurrentPane(document.get()), first, limit, false, false); }
    void Key(int32_t key, uint32_t modifiers = 0) { SelectKeyDraft(document.get(), CurrentPane(document.get()), key, modifiers, false); }
    std::pair<int32_t, int32_t> Range() const
    {
        return {pane()->selectState.firstCp, pane()->selectState.limitCp};
    }
};

std::pair<int32_t, int32_t> At(int32_t cp)
{
    return {cp, cp};
}

} // namespace

TEST_F(SelectKeyTest, CharacterAndWordMoves)
{
    // "abc def" then the paragraph mark at 21, the pane's last caret position.
    LumaretDoc *doc = ShowLines(u"abc def\n");
    const int32_t end = doc->userLength - 1;
    ASSERT_EQ(end, kBodyStart + 7);
    const struct
    {
        const char *name;
        std::pair<int32_t, int32_t> from;
        int32_t key;
        uint32_t modifiers;
        std::pair<int32_t, int32_t> to;
    } cases[] = {
        {"left at the first visible cp stays", At(kBodyStart), kMoveLeft, 0, At(kBodyStart)},
        {"left collapses a range to its start", {kBodyStart + 1, kBodyStart + 5}, kMoveLeft, 0, At(kBodyStart + 1)},
        {"left", At(kBodyStart + 2), kMoveLeft, 0, At(kBodyStart + 1)},
        {"right at the pane end stays", At(end), kMoveRight, 0, At(end)},
        {"right collapses a range to its end", {kBodyStart + 1, kBodyStart + 5}, kMoveRight, 0, At(kBodyStart + 5)},
        {"a range reaching the end collapses there", {kBodyStart + 1, end}, kMoveRight, 0, At(end)},
        {"right", At(kBodyStart + 2), kMoveRight, 0, At(kBodyStart + 3)},
        {"command-right to the word's end", At(kBodyStart), kMoveRight, kModCommand, At(kBodyStart + 3)},
        {"command-right past the space", At(kBodyStart + 3), kMoveRight, kModCommand, At(kBodyStart + 7)},
        {"command-left to the word's start", At(kBodyStart + 6), kMoveLeft, kModCommand, At(kBodyStart + 4)},
        {"shift-right extends", At(kBodyStart + 1), kMoveRight, kModShift, {kBodyStart + 1, kBodyStart + 2}},
        {"shift-left extends back", At(kBodyStart + 3), kMoveLeft, kModShift, {kBodyStart + 2, kBodyStart + 3}},
        {"command-shift-right widens to words first", {kBodyStart + 1, kBodyStart + 2}, kMoveRight,
         kModCommand | kModShift, {kBodyStart, kBodyStart + 3}},
        {"end of the document", At(kBodyStart + 1), kMoveDocumentEnd, 0, At(end)},
        {"start of the document", At(kBodyStart + 5), kMoveDocumentStart, 0, At(kBodyStart)},
        {"shift-end extends to the end", At(kBodyStart + 2), kMoveDocumentEnd, kModShift, {kBodyStart + 2, end}},
    };
    for (const auto &c : cases) {
        Select(c.from.first, c.from.second);
        Key(c.key, c.modifiers);
        EXPECT_EQ(Range(), c.to) << c.name;
    }
    EXPECT_EQ(SelectKeyTest::Range(), std::make_pair(kBodyStart + 2, end));
    EXPECT_EQ(pane()->selectState.endIsActive, 1) << "shift-end moves the limit end";
}

TEST_F(SelectKeyTest, ASurrogatePairIsSteppedOverWhole)
{
    ShowLines(u"a\U0001F600b\n");
    Select(kBodyStart + 1, kBodyStart + 1);
    Key(kMoveRight);
    EXPECT_EQ(Range(), At(kBodyStart + 3));
    Key(kMoveLeft);
    EXPECT_EQ(Range(), At(kBodyStart + 1));
}

TEST_F(SelectKeyTest, DownAndUpAtTheEdgesOfTheText)
{
    LumaretDoc *doc = ShowLines(u"one\ntwo\n");
    Select(kBodyStart + 1, kBodyStart + 1);
    Key(kMoveDown);
    EXPECT_EQ(Range(), At(kBodyStart + 5)) << "the same place on the next line";
    Key(kMoveDown);
    EXPECT_EQ(Range(), At(doc->userLength - 1)) << "down on the last line";
    Select(kBodyStart + 2, kBodyStart + 2);
    Key(kMoveUp);
    EXPECT_EQ(Range(), At(kBodyStart)) << "up on the first line";
}

TEST_F(SelectKeyTest, OptionRightStopsAtTheEndOfAWrappedLine)
{
    ShowLines(u"alpha beta gamma delta epsilon zeta eta theta iota kappa\n", 120);
    const std::vector<TableLine> lines = DisplayTable(pane());
    ASSERT_GE(lines.size(), 3u) << "the paragraph wraps";
    Select(kBodyStart, kBodyStart);
    Key(kMoveRight, kModOption);
    EXPECT_EQ(Range(), At(lines[1].cp)) << "the end of the first line";
    EXPECT_EQ(pane()->selectState.endOfLine, 1) << "shown at the end of that line";
    Key(kMoveRight, kModOption);
    EXPECT_EQ(Range(), At(lines[1].cp)) << "a second press stays at the end of that line";
    EXPECT_EQ(pane()->selectState.endOfLine, 1);
    Key(kMoveLeft, kModOption);
    EXPECT_EQ(Range(), At(lines[0].cp)) << "option-left: the start of the caret's line";
    Key(kMoveLeft, kModOption);
    EXPECT_EQ(Range(), At(lines[0].cp)) << "a second press stays at its start";
}

TEST_F(SelectKeyTest, ShiftUpAfterShiftDownShrinksFromTheLimitWhenAsked)
{
    // Each paragraph is one line: "one" at 14, "two" at 18, "three" at 22.
    ShowLines(u"one\ntwo\nthree\nfour\n");
    g_lumaretConfig.shrinkWithArrows = 1;
    Select(kBodyStart + 1, kBodyStart + 1);
    Key(kMoveDown, kModShift);
    Key(kMoveDown, kModShift);
    ASSERT_EQ(Range(), std::make_pair(kBodyStart + 1, kBodyStart + 9));
    EXPECT_EQ(pane()->selectState.endIsActive, 1);
    Key(kMoveUp, kModShift);
    EXPECT_EQ(Range(), std::make_pair(kBodyStart + 1, kBodyStart + 5)) << "the limit end comes back";

    g_lumaretConfig.shrinkWithArrows = 0;
    Select(kBodyStart + 5, kBodyStart + 5);
    Key(kMoveDown, kModShift);
    Key(kMoveUp, kModShift);
    EXPECT_EQ(Range(), std::make_pair(kBodyStart + 1, kBodyStart + 9)) << "the first end grows upward";
}

TEST_F(SelectKeyTest, PageDownScrollsWithoutMovingTheSelection)
{
    LumaretDoc *doc = ShowLines(u"one\ntwo\n");
    Select(kBodyStart + 1, kBodyStart + 1);
    host.ForgetViewCalls();
    Key(kMovePageDown);
    EXPECT_EQ(Range(), At(kBodyStart + 1));
    EXPECT_EQ(doc->pageScroll, 2);
    ASSERT_EQ(host.autoScrolls.size(), 1u);
    EXPECT_EQ(host.autoScrolls[0], std::make_pair(1, 4));
    Key(99);
    EXPECT_EQ(Range(), At(kBodyStart + 1)) << "keys outside 0 to 7 do nothing";
}

TEST_F(SelectKeyTest, MovingKeysClearFoundTextButPageKeysKeepIt)
{
    LumaretDoc *doc = ShowLines(u"one two\nthree four\nfive six\n");
    MakeMarkTables(doc);
    const auto find = [&](int32_t cp, uint32_t length) {
        doc->findLocations->insertEntry(&length, doc->findLocations->count(), cp);
    };
    const struct
    {
        int32_t key;
        bool kept;
    } cases[] = {
        {kMovePageDown, true}, {kMovePageUp, true}, {kMoveRight, false},
        {kMoveDown, false},    {kMoveLeft, false},  {kMoveDocumentStart, false},
    };
    for (const auto &c : cases) {
        doc->findLocations->setCount(0, doc->documentLength);
        find(kBodyStart + 4, 3);
        find(kBodyStart + 14, 4);
        Select(kBodyStart + 1, kBodyStart + 1);
        host.ForgetViewCalls();
        Key(c.key);
        EXPECT_EQ(doc->findLocations->count(), c.kept ? 2u : 0u) << c.key;
        EXPECT_EQ(doc->findLocations->maxCp(), doc->documentLength) << c.key;
        if (!c.kept)
            EXPECT_FALSE(host.repaints.empty() && host.viewInvalidations == 0) << "the highlights are redrawn";
    }
}
