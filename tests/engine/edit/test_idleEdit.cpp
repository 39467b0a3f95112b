/*
 * Checks the chores IdleEdit does between edits: it tells the user about an edit refused for
 * length, and closes display deferrals left open. A second call finds nothing left to do, and a
 * call from another thread changes nothing. Alerts go to a recorder and assertions to a log
 * capture, so both can be counted.
 */
#include "AlertRecorder.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "edit/deferDisplay.h"
#include "edit/idleEdit.h"
#include "edit/replaceRange.h"

#include <thread>

namespace {

class IdleEditTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        BWAlertService::setSharedService(&alerts);
    }
    // Unregisters the recorder before it is destroyed with the fixture.
    void TearDown() override { BWAlertService::setSharedService(nullptr); }

    AlertRecorder alerts;
};

} // namespace

// An edit refused at the length limit is told once, by the next idle step.
TEST_F(IdleEditTest, ARefusedEditIsToldOnce)
{
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
    LumaretDoc *doc = document.get();
    {
        // The limit holds only inside this block, but maxCpExceeded stays set until IdleEdit has
        // told the user.
        AtLengthLimit full(doc);
        ASSERT_FALSE(ReplaceRangeSimple({doc, kBodyStart, kBodyStart}, nullptr, u"xy", 2));
    }
    ASSERT_TRUE(doc->maxCpExceeded);
    IdleEdit(doc);
    EXPECT_FALSE(doc->maxCpExceeded);
    EXPECT_EQ(alerts.alerts,
              QStringList(QStringLiteral("Document change failed.|I can't perform the action you requested because it "
                                         "would make the document too large. The limit is 2 billion characters.")));
    IdleEdit(doc);
    EXPECT_EQ(alerts.alerts.size(), 1);
}

TEST_F(IdleEditTest, ADeferredDisplayLeftOpenIsClosed)
{
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
    LogCapture capture;
    DeferDisplay();
    DeferDisplay();
    // One call closes both deferrals and logs a single assertion.
    IdleEdit(document.get());
    EXPECT_FALSE(IsDisplayDeferred());
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Missing UndeferDisplay")));
    IdleEdit(document.get());
    EXPECT_EQ(capture.assertions().size(), 1);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(IdleEditTest, AnotherThreadIsRefused)
{
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
    document->maxCpExceeded = 1;
    LogCapture capture;
    std::thread([&] { IdleEdit(document.get()); }).join();
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Not legal for child threads")));
    // The flag is still set, so the alert is not lost.
    EXPECT_TRUE(document->maxCpExceeded);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}
