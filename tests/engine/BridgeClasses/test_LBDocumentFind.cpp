/*
 * Runs the document's find commands with no text services installed and checks where they land:
 * the selection after a stepwise find, the replaced text, and the highlights a page find records.
 * Stepwise finds and replaces are checked as soon as they return, while a page find runs as an
 * operation, so those tests start it, pump the event loop until it is gone and then read the
 * highlight table. Find strings and options are set through free functions and outlast a document,
 * so teardown clears them. One fixture works on the document alone, the other on a document shown
 * in a recorded view.
 */
#include "BridgeTest.h"
#include "ShownBridgeTest.h"

#include "BWArrayCP.h"
#include "LBBackgroundOperation.h"
#include "LBEngineTextServices.h"
#include "LBFindOperation.h"
#include "NotificationCenter.h"
#include "TestDocuments.h"
#include "edit/editChange.h"
#include "find/find.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Pumps the event loop in slices of up to 10 ms until the condition holds or 20 seconds have
// passed, so a find that hangs fails its test instead of blocking the run.
bool WaitUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, because the last slice may have met the condition just as the deadline ran
    // out.
    return condition();
}

// The found-text highlights as body offsets and lengths.
std::vector<std::pair<int32_t, int32_t>> Highlights(LumaretDoc *document)
{
    std::vector<std::pair<int32_t, int32_t>> ranges;
    // The table may be null, which counts as no highlights.
    const BWArrayCP *finds = document->findLocations;
    for (uint64_t i = 0; finds && i < finds->count(); ++i)
        ranges.emplace_back(finds->cpAtIndex(i) - kBodyStart, int32_t(finds->valueAt<uint32_t>(i)));
    return ranges;
}

} // namespace

// The document's find commands with no services installed: the engine's own.
class LBDocumentFindTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // With null installed the current services are the engine's own, as the first test
        // confirms.
        SetLBTextServices(nullptr);
    }
    void TearDown() override
    {
        // Reset while the base fixture is still up, so the next test does not inherit these
        // strings and options.
        SetFindStrings(QString(), QString());
        SetFindOptions(0);
        BridgeTest::TearDown();
    }

    // Also true when no page find was ever started, so a test first asserts that startPageFind
    // succeeded.
    bool PageFindDone() { return document->runningOperation(LBOperationKind::Find) == nullptr; }
};

TEST_F(LBDocumentFindTest, CommandsReachTheEnginesFind)
{
    EXPECT_EQ(CurrentLBTextServices(), EngineTextServices());
    MakeDocument(u"a cat, a Cat, a dog\n");
    SetFindStrings(QStringLiteral("cat"), QStringLiteral("^^"));
    SetFindOptions(kFindIgnoreCase);
    ASSERT_TRUE(editor().performFind(false, true));
    // In "a cat, a Cat, a dog" the matches start at offsets 2 and 9; the second is found only
    // because case is ignored.
    EXPECT_EQ(editor().selectionRange(), std::make_pair(kBodyStart + 2, 3));
    ASSERT_TRUE(editor().performFind(false, true));
    EXPECT_EQ(editor().selectionRange(), std::make_pair(kBodyStart + 9, 3));
    // Without kFindWrap the search stops at the end of the text, and the backward find that
    // follows still starts from the second match.
    EXPECT_FALSE(editor().performFind(false, true));
    ASSERT_TRUE(editor().performFind(false, false));
    EXPECT_EQ(editor().selectionRange(), std::make_pair(kBodyStart + 2, 3));

    // Replaces both matches in one call; the replacement "^^" is a caret code that yields a single
    // "^".
    EXPECT_TRUE(document->replace(pane(), true, false, true, true));
    EXPECT_EQ(Body(), u"a ^, a ^, a dog\n") << "the replacement's codes are translated";
}

// A replacement longer than any find string goes in whole.
TEST_F(LBDocumentFindTest, ALongReplacementKeepsAllItsUnits)
{
    MakeDocument(u"x and x\n");
    // 300 units, so a buffer sized for find strings would cut it short.
    const QString replacement(300, u'r');
    SetFindStrings(QStringLiteral("x"), replacement);
    ASSERT_TRUE(editor().performFind(false, true));
    document->replace(pane(), false, true, true, true);
    ASSERT_TRUE(document->replace(pane(), false, false, true, true));
    EXPECT_EQ(QString::fromStdU16String(Body()),
              replacement + QStringLiteral(" and ") + replacement + QStringLiteral("\n"));
}

TEST_F(LBDocumentFindTest, APageFindHighlightsEveryMatchWithoutMovingTheSelection)
{
    MakeDocument(u"one two one three one\n");
    // Selects "two", which is no match, so a find that moved the selection would show in the last
    // check.
    Select(kBodyStart + 4, kBodyStart + 7);
    SetFindStrings(QStringLiteral("one"), QString());
    SetFindOptions(kFindWrap);
    ASSERT_TRUE(document->startPageFind());
    ASSERT_TRUE(WaitUntil([&] { return PageFindDone(); }));
    // "one" stands at offsets 0, 8 and 18 of "one two one three one".
    EXPECT_EQ(Highlights(document->lumaretDoc()),
              (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {8, 3}, {18, 3}}));
    EXPECT_EQ(editor().selectionRange(), std::make_pair(kBodyStart + 4, 3));

    // The next page find starts from no highlights.
    SetFindStrings(QStringLiteral("^c"), QString());
    ASSERT_TRUE(document->startPageFind());
    ASSERT_TRUE(WaitUntil([&] { return PageFindDone(); }));
    EXPECT_TRUE(Highlights(document->lumaretDoc()).empty());
}

// A page find of its own string (a search across notebooks marking its
// word) reads its caret codes and options, and leaves the find state of the
// find commands as it was.
TEST_F(LBDocumentFindTest, APageFindOfItsOwnStringLeavesTheFindStateAlone)
{
    MakeDocument(u"Cat\tcat catalogue\n");
    SetFindStrings(QStringLiteral("dog"), QString());
    SetFindOptions(kFindWrap);
    struct Case {
        const char *string;
        uint32_t options;
        std::vector<std::pair<int32_t, int32_t>> marks;
    } cases[] = {
        {"cat", kFindIgnoreCase | kFindWholeWords, {{0, 3}, {4, 3}}},
        {"cat", kFindIgnoreCase, {{0, 3}, {4, 3}, {8, 3}}},
        {"cat", 0, {{4, 3}, {8, 3}}},
        {"Cat^tcat", 0, {{0, 7}}},
    };
    // "Cat", a tab, "cat" and "catalogue" start at offsets 0, 3, 4 and 8. Whole words drops the
    // match at 8, matching case drops the one at 0, and "Cat^tcat" is one match of 7 units across
    // the tab.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.string);
        ASSERT_TRUE(document->startPageFind(
            std::make_unique<LBFindOperation>(document->lumaretDoc(), QString::fromLatin1(c.string), c.options)));
        ASSERT_TRUE(WaitUntil([&] { return PageFindDone(); }));
        // Gives events still queued after the operation has gone a turn before the highlights are
        // read.
        QCoreApplication::processEvents();
        EXPECT_EQ(Highlights(document->lumaretDoc()), c.marks);
    }
    EXPECT_EQ(CurrentFindString(), QStringLiteral("dog"));
    EXPECT_EQ(CurrentFindOptions(), kFindWrap);
}

TEST_F(LBDocumentFindTest, ASupersededPageFindRecordsNothing)
{
    MakeDocument(u"one two one two\n");
    SetFindStrings(QStringLiteral("one"), QString());
    ASSERT_TRUE(document->startPageFind());
    SetFindStrings(QStringLiteral("two"), QString());
    // Started before the event loop has run for the first find, so the first one's matches at 0
    // and 8 must not appear among those of "two" at 4 and 12.
    ASSERT_TRUE(document->startPageFind());
    ASSERT_TRUE(WaitUntil([&] { return PageFindDone(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Highlights(document->lumaretDoc()), (std::vector<std::pair<int32_t, int32_t>>{{4, 3}, {12, 3}}));

    // A page find whose number is no longer the document's records nothing.
    SetFindStrings(QStringLiteral("one"), QString());
    ASSERT_TRUE(document->startPageFind());
    // Changed after the start but before any events are pumped, so the find finishes under a
    // number that no longer matches.
    document->setFindSequenceID(document->findSequenceID() + 1);
    ASSERT_TRUE(WaitUntil([&] { return PageFindDone(); }));
    EXPECT_TRUE(Highlights(document->lumaretDoc()).empty());
}

// The same setup for a document shown in a view; its tests leave the find options alone, so only
// the strings are reset.
class LBDocumentShownFindTest : public ShownBridgeTest
{
protected:
    void SetUp() override
    {
        ShownBridgeTest::SetUp();
        SetLBTextServices(nullptr);
    }
    void TearDown() override
    {
        SetFindStrings(QString(), QString());
        ShownBridgeTest::TearDown();
    }
};

// In a window a match is selected and flashed.
TEST_F(LBDocumentShownFindTest, AMatchIsFlashedInItsView)
{
    Show(u"first line\nsecond line\n");
    SetFindStrings(QStringLiteral("second"), QString());
    ASSERT_TRUE(editor().performFind(false, true));
    // "first line" and its line end take 11 units, so "second" starts at offset 11.
    EXPECT_EQ(editor().selectionRange(), std::make_pair(kBodyStart + 11, 6));
    EXPECT_EQ(recorder.flashes, std::vector<void *>{&view});
}

// "lmb.redraw" lays the flagged lines out again and redraws them.
TEST_F(LBDocumentShownFindTest, RedrawNoticesRedrawTheFlaggedLines)
{
    Show(u"first line\nsecond line\n");
    FollowEdit(RelayChange({doc(), kBodyStart + 11, kBodyStart + 17}, false));
    // Drops what the edit itself caused, so that only the calls made by the notification are
    // counted.
    recorder.ForgetViewCalls();
    platform::NotificationCenter::defaultCenter().postNotification(kRedrawNotification, document.get());
    // Passes on either a recorded repaint or a view invalidation, and fails only when there was
    // neither.
    EXPECT_FALSE(recorder.repaints.empty() && recorder.viewInvalidations == 0);
}
