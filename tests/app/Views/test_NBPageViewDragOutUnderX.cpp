#include "HelperWindowProcess.h"
#include "PageViewFixture.h"

#include <QProcess>
#include <QStandardPaths>

// Zidir dragged out of the page by a held press on the move strip reach
// another program through the X server's drag and drop. The test command runs
// this under xvfb-run (QuiloDragOutUnderXvfb); without a window system it is
// skipped.
class PageDragOutUnderXTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run as QuiloDragOutUnderXvfb";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool comes with scripts/install-deps.sh";
        FocusedPageViewTest::SetUp();
    }
    void TearDown() override
    {
        for (QProcess *process : {&receiver, &pointer}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
        if (!IsSkipped())
            FocusedPageViewTest::TearDown();
    }
    QString xdotool;
    QProcess receiver;
    QProcess pointer;
};

TEST_F(PageDragOutUnderXTest, HoldingTheMoveStripDragsTheNoteToAnotherProgram)
{
    const auto note = addNote(page, {40, 60, 100, 50}, kNoteTypeImage);
    showFocused(page);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scrollView));
    const QRect target = StartHelperWindow(receiver, QStringLiteral(QUILO_DROP_RECEIVER));
    ASSERT_FALSE(target.isNull()) << receiver.readAllStandardError().toStdString();
    // The press is held still on the move strip past the drag's delay, then
    // the pointer goes over the other window and lets go; xdotool runs on
    // its own while the drag holds this process's event loop.
    const QPoint press = pageView->mapToGlobal(pixel({90, 52}));
    const QPoint drop = target.center();
    auto at = [](QPoint point) {
        return QStringList{QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())};
    };
    pointer.start(xdotool, at(press) + QStringList{"mousedown", "1", "sleep", "1.5"} + at(drop - QPoint(20, 20)) +
                               QStringList{"sleep", "0.5"} + at(drop) + QStringList{"sleep", "0.5", "mouseup", "1"});
    ASSERT_TRUE(QTest::qWaitFor([this] { return receiver.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(receiver.exitCode(), 0) << receiver.readAllStandardError().toStdString();
    const QString received = QString::fromUtf8(receiver.readAllStandardOutput());
    EXPECT_TRUE(received.contains(QStringLiteral("format hfquilo.clipboard.zidir3"))) << received.toStdString();
    // The zidir archive carries the note's record.
    EXPECT_TRUE(received.contains(QStringLiteral("data hfquilo.clipboard.zidir3"))) << received.toStdString();
    EXPECT_TRUE(received.contains(note->guid())) << received.toStdString();
    // The note stays where it was on the page, and the gesture is over.
    EXPECT_EQ(note->frame(), QRectF(40, 60, 100, 50));
    EXPECT_FALSE(pageView->mouseDownReceived());
    EXPECT_EQ(pageView->trackingNote(), nullptr);
}
