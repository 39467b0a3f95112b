/*
 * Checks the snapshot dialog twice over: its size calculations as plain functions, and the whole
 * sheet as driven from a notebook window with a fake camera. A run starts with takeSnapshot on the
 * window controller, passes through live preview, countdown and taken picture, and ends with OK,
 * Cancel or the loss of the window. These endings must leave the dialog without a page view and
 * the recorder without a session. Dialog and recorder are shared instances that outlive a test, so
 * state left by one test would reach the next. Pictures arrive asynchronously, so the tests
 * process events while they wait.
 */
#include "DialogControllers/NBSnapshotDialog.h"

#include "Controllers/NBVideoController.h"
#include "DialogControllers/NBSnapshotCell.h"
#include "Model/NBFileRef.h"
#include "Model/NBImageNote.h"
#include "Views/NBMoviePreview.h"
#include "Views/NBPageView.h"

#include "../Controllers/WindowControllerFixture.h"
#include "FakeCaptureDevices.h"

#include <QBuffer>
#include <QDialog>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace test_NBSnapshotDialogTests {

// The area keeps the camera's proportions because it changes by factors of two only: 320 x 240
// doubles to 640 x 480, while 1920 x 1080 goes through 960 x 540 to 480 x 270. In the odd case
// 1001 / 2 = 500.5 becomes 500 and 701 / 2 = 350.5 becomes 350. A camera size with a zero side
// gives the invalid default QSizeF.
TEST(SnapshotSizes, PreviewAreaIsDoubledOrHalvedIntoItsBounds)
{
    const std::pair<QSizeF, QSizeF> cases[] = {
        {QSizeF(320, 240), QSizeF(640, 480)},
        {QSizeF(1920, 1080), QSizeF(480, 270)},  // halved twice, never doubled again
        {QSizeF(640, 480), QSizeF(640, 480)},
        {QSizeF(1600, 1200), QSizeF(800, 600)},
        {QSizeF(1001, 701), QSizeF(500, 350)},  // halves floored to whole points
        {QSizeF(0, 480), QSizeF()},
    };
    for (const auto &[camera, area] : cases) {
        // Names the camera size in a failure message, since the cases share one expectation line.
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(camera.width()).arg(camera.height()).toStdString());
        EXPECT_EQ(SnapshotPreviewArea(camera), area);
    }
}

TEST(SnapshotSizes, StoredPictureFitsIn900Points)
{
    // The longer side sets the scale: 900 / 1600 = 0.5625, and 1200 x 0.5625 = 675. The upright
    // picture gets the same factor from its height, and a picture that already fits is not
    // enlarged.
    EXPECT_EQ(SnapshotStoredSize(QSizeF(1600, 1200)), QSizeF(900, 675));
    EXPECT_EQ(SnapshotStoredSize(QSizeF(1200, 1600)), QSizeF(675, 900));
    EXPECT_EQ(SnapshotStoredSize(QSizeF(640, 480)), QSizeF(640, 480));
}

// A notebook window with the fake camera; the sheet ends with each test.
class SnapshotTest : public WindowControllerTest
{
protected:
    void SetUp() override
    {
        WindowControllerTest::SetUp();
        // One camera size for every test: the preview area is worked out once a run.
        devices.sizes = {QSizeF(1600, 1200)};
        notebook = makeNotebookWithPages(QStringLiteral("Photos"), {1});
        ASSERT_TRUE(notebook);
        controller = show(*notebook);
        controller->window()->show();
        page = pageAt(*notebook, 0, 0);
        ASSERT_TRUE(manager.selectPage(page));
        // Set anew for each test because the dialog is shared and the countdown test shortens the
        // interval to 300.
        dialog.setCountdownInterval(1000);
        // The live picture comes through the coordinator, as in the program.
        SetCameraPreviewSource(&NBVideoController::sharedInstance());
    }
    void TearDown() override
    {
        // Cancelling comes first: it ends a sheet that a test left open, so that the session check
        // below holds however the test ended.
        dialog.handleCancel();
        SetCameraPreviewSource(nullptr);
        EXPECT_FALSE(NBRecorder::sharedInstance().hasSession());
        // Objects given to deleteLater wait for the event loop, which no longer runs here, so
        // their deletion is forced before the base fixture takes its own things down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowControllerTest::TearDown();
    }
    bool waitLivePreview()
    {
        // Tab 0 holds the live picture and tab 1 the taken one. Without a tab view the condition
        // stays false, and the wait gives up after ten seconds.
        return QTest::qWaitFor([&] { return dialog.tabView() && dialog.tabView()->currentIndex() == 0; }, 10000);
    }
    std::vector<std::shared_ptr<NBImageNote>> imageNotes() const
    {
        std::vector<std::shared_ptr<NBImageNote>> images;
        for (const std::shared_ptr<NBNote> &note : page->notes())
            if (auto image = std::dynamic_pointer_cast<NBImageNote>(note))
                images.push_back(image);
        return images;
    }

    FakeCaptureDevices devices;
    NBSnapshotDialog &dialog = NBSnapshotDialog::sharedInstance();
    std::shared_ptr<NBNotebook> notebook;
    NBWindowController *controller = nullptr;
    std::shared_ptr<NBPage> page;
};

TEST_F(SnapshotTest, CountdownTakesThePictureAndOKPutsAJpegNoteOnThePage)
{
    // Read before the snapshot is taken, to be compared with the new note's frame at the end.
    const QPointF insertionPoint = controller->pageView()->insertionPoint(kNoteTypeImage);
    controller->takeSnapshot();
    ASSERT_TRUE(dialog.window());
    EXPECT_TRUE(dialog.window()->isVisible());
    EXPECT_EQ(dialog.window()->parentWidget(), controller->window());
    EXPECT_EQ(dialog.pageView(), controller->pageView());
    ASSERT_TRUE(waitLivePreview());
    EXPECT_EQ(dialog.tabView()->size(), QSize(800, 600));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.preview()->currentFrameSize() == QSize(1600, 1200); }, 10000));

    // Start pressed twice runs one countdown: 3, 2, 1 a step apart, four ticks.
    dialog.setCountdownInterval(300);
    // The shared dialog keeps counting ticks across countdowns, so only the difference is
    // meaningful.
    const int ticksBefore = dialog.ticksPlayed();
    QTest::mouseClick(dialog.startButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.startButton(), Qt::LeftButton);
    // The first text is read right after the clicks, so "3" must be shown at once and not one
    // interval later.
    QStringList shown{dialog.countdownField()->text()};
    // Events are pumped by hand so that each change of the text is recorded; the 5 ms sleep is far
    // shorter than the 300 ms step, so no number is missed. The text is compared after the events
    // and before countingDown is asked again, which also catches the empty text of the last step.
    while (dialog.countingDown()) {
        QCoreApplication::processEvents();
        if (dialog.countdownField()->text() != shown.last())
            shown << dialog.countdownField()->text();
        QThread::msleep(5);
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"), QString()}));
    EXPECT_EQ(dialog.ticksPlayed() - ticksBefore, 4);

    // The picture arrives some time after the countdown has ended; OK becoming enabled is the sign
    // that it is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.okButton()->isEnabled(); }, 10000));
    // The dialog holds the picture at full camera size. It is reduced to 900 x 675 only for the
    // note.
    EXPECT_EQ(dialog.snapshot().size(), QSize(1600, 1200));
    EXPECT_TRUE(dialog.previewButton()->isEnabled());
    EXPECT_EQ(dialog.tabView()->currentIndex(), 1);

    ASSERT_TRUE(imageNotes().empty());
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.window());
    EXPECT_FALSE(dialog.pageView());
    EXPECT_FALSE(NBRecorder::sharedInstance().hasSession());
    const std::vector<std::shared_ptr<NBImageNote>> images = imageNotes();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images.front()->frame(), QRectF(insertionPoint, QSizeF(900, 675)));
    const auto fileRef = std::dynamic_pointer_cast<NBFileRef>(images.front()->fileRef());
    ASSERT_TRUE(fileRef);
    BWError error;
    // The file's contents may not be available at once, so they are asked for until they come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileRef->copyFileContents(&error).has_value(); }, 10000));
    // QBuffer works on this very array without copying it, so the array must outlive both the
    // buffer and the reader.
    QByteArray bytes = *fileRef->copyFileContents(&error);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(900, 675));
}

TEST_F(SnapshotTest, OneNotebookAtATimeAndALostPictureRestartsThePreview)
{
    std::shared_ptr<NBNotebook> other = makeNotebookWithPages(QStringLiteral("Other"), {1});
    ASSERT_TRUE(other);
    NBWindowController *otherController = show(*other);
    controller->takeSnapshot();
    ASSERT_TRUE(waitLivePreview());
    alerts.alerts.clear();
    // The refusal must leave the first notebook's sheet as it was, which the page view check below
    // shows.
    otherController->takeSnapshot();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("Can't take a snapshot."));
    EXPECT_EQ(alerts.alerts.front().moreInfo,
              QStringLiteral("Another notebook is taking a snapshot. You can only do this in one notebook at a time."));
    EXPECT_EQ(dialog.pageView(), controller->pageView());

    // A picture that never came: the user is told and sees the camera again.
    alerts.alerts.clear();
    // A null image stands for the failed picture and is handed straight to the dialog, without a
    // countdown.
    dialog.snapshotReady(QImage());
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("Snapshot failed."));
    EXPECT_EQ(dialog.tabView()->currentIndex(), 0);
    EXPECT_FALSE(dialog.okButton()->isEnabled());

    dialog.handleCancel();
    EXPECT_FALSE(dialog.pageView());
    EXPECT_FALSE(NBRecorder::sharedInstance().hasSession());
    alerts.alerts.clear();
    // Once the first notebook has let go of the dialog, the same request succeeds without an
    // alert.
    otherController->takeSnapshot();
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(dialog.pageView(), otherController->pageView());
}

TEST_F(SnapshotTest, WithoutACameraNothingShowsButTheRecordersAlert)
{
    // A default source means that no camera is found. It must be set before takeSnapshot, which
    // then fails before a sheet is made.
    devices.camera = NBCaptureSource();
    controller->takeSnapshot();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("Snapshot recording failed."));
    EXPECT_TRUE(alerts.alerts.front().moreInfo.contains(QStringLiteral("find a camera")));
    EXPECT_FALSE(dialog.window());
    EXPECT_FALSE(dialog.pageView());
}

// Closing the notebook window with the sheet up stops the camera.
TEST_F(SnapshotTest, ClosingTheWindowEndsTheSnapshot)
{
    controller->takeSnapshot();
    ASSERT_TRUE(waitLivePreview());
    // The pointer dangles from here on; TearDown gets by without it because it cancels through the
    // shared dialog.
    delete controller;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog.pageView());
    EXPECT_FALSE(NBRecorder::sharedInstance().hasSession());
}

} // namespace test_NBSnapshotDialogTests
