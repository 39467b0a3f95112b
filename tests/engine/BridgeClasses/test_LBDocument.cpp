/*
 * Tests an LBDocument's life from creation through the end of loading to closing, and then its
 * lock and its replace command. A test sets the find services' strings, calls the document, and
 * then reads back the body text, the undo count and the beeps. In the replace calls the second
 * argument asks for all matches, while the third goes on to find the next match after replacing
 * one.
 */
#include "BridgeTest.h"

#include "LogCapture.h"
#include "NotificationCenter.h"
#include "TestDocuments.h"
#include "host/lumaret.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "replaceCase.h"

class LBDocumentLifecycleTest : public BridgeTest
{
};
class LBDocumentStartTest : public EngineTest
{
};
class LBDocumentReplaceTest : public BridgeTest
{
};

// A document as the notebook makes it: loading until first shown.
TEST_F(LBDocumentLifecycleTest, NewDocumentLoadsUntilActive)
{
    document = LBDocument::create();
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->isLoading());
    EXPECT_FALSE(document->isDirty());
    EXPECT_EQ(document->userLength(), kBodyStart + 1);  // the body is one empty paragraph
    EXPECT_EQ(document->lumaretDoc()->bridgeContext, reinterpret_cast<uint64_t>(document.get()));
    // Creation may already have reported a selection change, so the test counts from here.
    const int before = undoHost.selectionChanges;
    document->setActive(true);
    EXPECT_FALSE(document->isLoading());
    EXPECT_EQ(undoHost.selectionChanges, before + 1);
    document->setActive(true);
    EXPECT_EQ(undoHost.selectionChanges, before + 1) << "only the end of loading is reported";
}

// Edits are recorded with the owner's notebook's manager, which the host names.
TEST_F(LBDocumentLifecycleTest, UndoManagerIsTheNotebooks)
{
    document = LBDocument::create();
    EXPECT_EQ(document->undoManager(), &undoHost.manager);
}

TEST_F(LBDocumentLifecycleTest, ClosingIsPostedOnce)
{
    document = LBDocument::create();
    int closings = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kDocClosingNotification, document.get(), [&](const platform::Notification &) { ++closings; });
    document->documentWillClose();
    EXPECT_TRUE(document->isClosing());
    // Destroying the document after documentWillClose must not post again, so closings still reads
    // 1 afterwards.
    document.reset();
    // The observer captures closings by reference, so it is removed before that local goes out of
    // scope.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(closings, 1);
}

TEST_F(LBDocumentStartTest, BeforeTheEngineStartsAssertsAndStillWorks)
{
    LogCapture capture;
    std::unique_ptr<LBDocument> document = LBDocument::create();
    EXPECT_TRUE(capture.hasAssertion("FinitLumaret not called"));
    EXPECT_TRUE(document);
}

TEST_F(LBDocumentLifecycleTest, LockBlocksFormatting)
{
    MakeDocument(u"bold me\n");
    Select(kBodyStart, kBodyStart + 4);
    document->setLocked(true);
    EXPECT_TRUE(document->lumaretDoc()->locked);
    document->applyCharacterFormat(pane(), "bold", true);
    // A refused format must leave no undo step behind, nor count as an edit.
    EXPECT_EQ(undoHost.manager.inUseCount(), 0u);
    EXPECT_FALSE(document->everEdited());
}

TEST(ReplaceCaseTest, MatchesFollowTheFoundText)
{
    // The forms are made once from the replacement and then chosen for each match. "Cat"
    // capitalises both words, and a lone "C" gives full capitals, not the title form.
    const ReplacementForms forms = MakeReplacementForms("dog house");
    struct Case
    {
        const char *match;
        const char *expected;
    };
    for (const Case &c : {Case{"cat", "dog house"}, Case{"CAT", "DOG HOUSE"}, Case{"Cat", "Dog House"},
                          Case{"cAT", "DOG HOUSE"}, Case{"C", "DOG HOUSE"}}) {
        EXPECT_EQ(ReplacementForMatch(forms, c.match), QString(c.expected)) << c.match;
    }
    struct Follow
    {
        const char *replacement;
        bool follows;
    };
    // A capital, a full stop or a line break keeps the replacement from following the match's
    // case, while a space between lower-case words does not.
    for (const Follow &f : {Follow{"dog", true}, Follow{"Dog", false}, Follow{"dog.", false},
                            Follow{"dog\n", false}, Follow{"two dogs", true}}) {
        EXPECT_EQ(ReplacementFollowsCase(f.replacement), f.follows) << f.replacement;
    }
}

TEST_F(LBDocumentReplaceTest, ReplaceAllMatchesCaseInOneStep)
{
    MakeDocument(u"Cat CAT cat\n");
    services.find = "cat";
    services.replacement = "dog";
    services.options = kFindIgnoreCase;
    EXPECT_TRUE(document->replace(pane(), true, false, true, true));
    EXPECT_EQ(Body(), u"Dog DOG dog\n");
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    EXPECT_EQ(undoHost.undoTitle(), "Undo Replace");
    undoHost.manager.undo();
    EXPECT_EQ(Body(), u"Cat CAT cat\n");
}

TEST_F(LBDocumentReplaceTest, EmptyReplacementDeletesEveryMatchInOneStep)
{
    MakeDocument(u"a-b-c-\n");
    services.find = "-";
    EXPECT_TRUE(document->replace(pane(), true, false, true, true));
    EXPECT_EQ(Body(), u"abc\n");
    // Three deletions share one undo step, and the last match sits right before the paragraph's
    // end.
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    EXPECT_EQ(undoHost.undoTitle(), "Undo Replace");
}

TEST_F(LBDocumentReplaceTest, LongReplacementArrivesWhole)
{
    MakeDocument(u"one x two\n");
    services.find = "x";
    services.replacement = QString(1000, QChar(u'y'));
    Select(kBodyStart + 4, kBodyStart + 5);
    EXPECT_TRUE(document->replace(pane(), false, false, true, true));
    EXPECT_EQ(Body(), u"one " + std::u16string(1000, u'y') + u" two\n");
    EXPECT_EQ(undoHost.undoTitle(), "Undo Replace");
}

TEST_F(LBDocumentReplaceTest, FindAgainAnswersTheNextFind)
{
    MakeDocument(u"x x\n");
    services.find = "x";
    services.replacement = "z";
    g_lumaretConfig.beepOnFailedFind = 1;
    Select(kBodyStart, kBodyStart + 1);
    EXPECT_TRUE(document->replace(pane(), false, true, true, true));
    // The first call turns the x at offset 0 into z and selects the one at offset 2. The second
    // call replaces that one too, finds nothing more, beeps and returns false.
    EXPECT_EQ(pane()->selectState.firstCp, kBodyStart + 2);
    EXPECT_FALSE(document->replace(pane(), false, true, true, true));
    EXPECT_EQ(Body(), u"z z\n");
    EXPECT_EQ(services.beeps, 1);
}

TEST_F(LBDocumentReplaceTest, NothingFoundOrNotATextFindChangesNothing)
{
    MakeDocument(u"abc\n");
    g_lumaretConfig.beepOnFailedFind = 1;
    services.find = "q";
    services.replacement = "z";
    EXPECT_TRUE(document->replace(pane(), true, false, true, true));
    // The letter a does stand in the body, so only the find kind can stop this second replace.
    // Each of the two calls adds one beep, and both return true although nothing was replaced.
    services.kind = LBFindKind::kKnot;
    services.find = "a";
    EXPECT_TRUE(document->replace(pane(), true, false, true, true));
    EXPECT_EQ(Body(), u"abc\n");
    EXPECT_EQ(services.beeps, 2);
    EXPECT_EQ(undoHost.manager.inUseCount(), 0u);
}
