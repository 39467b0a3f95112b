#include "UndoEditTest.h"
#include "edit/deleteText.h"
#include "host/engineState.h"
#include "panes/display.h"
#include "edit/insertText.h"
#include "host/lumaretConfig.h"
#include "text/textReplacements.h"
#include "text/typingHistory.h"
#include "edit/undoRecord.h"

class TypingHistoryTest : public UndoEditTest
{
public:
    void SetUp() override
    {
        UndoEditTest::SetUp();
        SetUserTextReplacements({{QStringLiteral("teh"), QStringLiteral("the")},
                                 {QStringLiteral("sig"), QStringLiteral("Best,\nAnn")},
                                 {QStringLiteral("zap"), QString()}});
    }
};

TEST_F(TypingHistoryTest, AReplacedWordKeepsWhatWasTypedAfterTheSpace)
{
    struct Case {
        const char *name;
        std::u16string body;
        int32_t at;
        std::vector<std::u16string> typing;  // one insertion each
        bool substitution;
        std::u16string expected;
        int32_t caret;
    };
    const Case cases[] = {
        {"unit by unit", u"\n", 0, {u"t", u"e", u"h", u" "}, true, u"the \n", 4},
        {"units after the space", u"\n", 0, {u"teh xy"}, true, u"the xy\n", 6},
        {"a capital first letter", u"I \n", 2, {u"T", u"e", u"h", u" "}, true, u"I The \n", 6},
        {"paragraphs in the replacement", u"\n", 0, {u"sig", u" "}, true, u"Best,\nAnn \n", 10},
        {"an empty replacement", u"a \n", 2, {u"zap", u" "}, true, u"a \n", 2},
        {"part of a longer word", u"a\n", 1, {u"teh", u" "}, true, u"ateh \n", 5},
        {"substitution off", u"\n", 0, {u"teh", u" "}, false, u"teh \n", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_lumaretConfig.textSubstitution = c.substitution;
        g_lumaretConfig.keepTypingHistory = 1;
        MakeDocument(c.body);
        Select(kBodyStart + c.at, kBodyStart + c.at);
        for (const std::u16string &piece : c.typing)
            ASSERT_TRUE(InsertTextOverSel(document.get(), CurrentPane(document.get()), piece.data(),
                                          int32_t(piece.size()),
                                          kUndoNameTyping, true));
        EXPECT_EQ(Body(), c.expected);
        EXPECT_EQ(CurrentPane(document.get())->selectState.firstCp, kBodyStart + c.caret);
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}

TEST_F(TypingHistoryTest, TheReplacementIsAStepOfItsOwn)
{
    g_lumaretConfig.textSubstitution = 1;
    MakeDocument(u"\n");
    Type(u"teh ");
    ASSERT_EQ(Body(), u"the \n");
    EXPECT_EQ(undoHost.undoTitle(), "Undo Insert");
    undoHost.manager.undo();
    EXPECT_EQ(Body(), u"teh \n");
    undoHost.manager.undo();
    EXPECT_EQ(Body(), u"\n");
}

TEST_F(TypingHistoryTest, ADeletionRestartsTheHistory)
{
    // Without the restart the units typed before the Backspace would still
    // make the word "teh".
    g_lumaretConfig.textSubstitution = 1;
    MakeDocument(u"\n");
    Type(u"tex");
    ASSERT_TRUE(DeleteText(document.get(), CurrentPane(document.get()), false, false, kUndoNameDeleteBackward));
    Type(u"h ");
    EXPECT_EQ(Body(), u"teh \n");
}

TEST_F(TypingHistoryTest, AWordThatFillsTheHistoryIsWholeAfterAUnitThatOpensAWord)
{
    // The word and its space fill the kept units; the unit typed before the
    // word has left the history.
    const std::u16string key = u"abcdefghijklmnopqrstuvwxyzabcd";
    SetUserTextReplacements({{QString::fromStdU16String(key), QStringLiteral("long")}});
    struct Case {
        const char *name;
        std::u16string before;
        bool replaced;
    };
    const Case cases[] = {
        {"an opening bracket", u"(", true},
        {"a dash", u"\u2014", true},
        {"a tab", u"\t", true},
        {"a letter", u"x", false},
        {"a full stop", u".", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_lumaretConfig.textSubstitution = 1;
        MakeDocument(u"\n");
        RestartTypingHistory();
        const std::u16string typed = c.before + key + u" ";
        ASSERT_TRUE(InsertTextOverSel(document.get(), CurrentPane(document.get()), typed.data(),
                                      int32_t(typed.size()), kUndoNameTyping, true));
        EXPECT_EQ(Body(), (c.replaced ? c.before + u"long " : typed) + u"\n");
    }
}
