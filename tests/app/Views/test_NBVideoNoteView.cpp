#include "ControllerFixture.h"
#include "GeneratedMedia.h"
#include "Controllers/NBVideoController.h"
#include "Media/NBMovie.h"
#include "Media/NBMovieExport.h"
#include "Model/NBFileRef.h"
#include "Model/NBMediaNote.h"
#include "Model/NBUndo.h"
#include "PageViewFixture.h"
#include "Views/NBMovieView.h"
#include "Views/NBNoteTitleField.h"
#include "Views/NBNoteMovieMaker.h"
#include "Views/NBPlaybackControl.h"
#include "Workspace.h"
#include "Views/NBVideoNoteView.h"

#include <QClipboard>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QGuiApplication>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace test_NBVideoNoteViewTests {

// A video note of bars.mov (3 s, 320 x 240) on the page, shown by its own
// view with the application's movie maker, sized from its movie.
class VideoNoteOnPageTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        maker.custom = [](const std::shared_ptr<NBNote> &note) -> NBNoteView * {
            if (note->noteType() == kNoteTypeAudio)
                return new NBAudioNoteView(note);
            return new NBVideoNoteView(note);
        };
        FocusedPageViewTest::SetUp();
        if (!media.make(&skip))
            GTEST_SKIP() << skip;
        SetMovieMaker(&movieMaker);
        note = std::dynamic_pointer_cast<NBVideoNote>(addNote(page, QRectF(100, 100, 0, 0), kNoteTypeVideo));
        ASSERT_TRUE(note);
        note->setFileRef(NBFileRef::fileRefWithPath(media.path("bars.mov"), *notebook, QString(), QString()));
    }
    void TearDown() override
    {
        FocusedPageViewTest::TearDown();
        SetMovieMaker(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Shows the page at the zoom; the note's view, its movie ready to play.
    NBVideoNoteView *show(double zoom)
    {
        pageView->setZoomValue(zoom);
        showFocused(page);
        auto *view = qobject_cast<NBVideoNoteView *>(pageView->noteView(note.get()));
        if (!view || !view->movie() || !QTest::qWaitFor([&] { return view->movie()->readyToPlay(); }, 20000))
            return nullptr;
        return view;
    }
    // Whether the widget lies at the rectangle in page points, give or take
    // the pixel that placing on the pixel grid may round away.
    static bool liesAt(const QWidget &widget, const NBPageView &pageView, const QRectF &expected)
    {
        const double zoom = pageView.zoomValue();
        const QPoint origin = pageView.mapFromGlobal(widget.mapToGlobal(QPoint(0, 0)));
        const QRectF actual(QPointF(origin) / zoom, QSizeF(widget.size()) / zoom);
        const double pixel = 1 / zoom + 1e-9;
        return std::abs(actual.left() - expected.left()) <= pixel && std::abs(actual.top() - expected.top()) <= pixel &&
               std::abs(actual.right() - expected.right()) <= pixel &&
               std::abs(actual.bottom() - expected.bottom()) <= pixel;
    }

    GeneratedMedia media;
    std::string skip;
    NBNoteMovieMaker movieMaker;
    std::shared_ptr<NBVideoNote> note;
};

// The note takes the picture's size and the strip's height; the strip lies
// under the picture, and the page hands it its clicks at any zoom: a click
// on the track seeks (the grab 4 points into the playhead, which runs from
// 37 to 277 over 3 s), a drag goes on, an Alt-click on rewind goes to the
// start instead of moving the note.
TEST_F(VideoNoteOnPageTest, StripUnderThePictureTakesItsClicks)
{
    for (const double zoom : {1.0, 0.75}) {
        SCOPED_TRACE(zoom);
        NBVideoNoteView *view = show(zoom);
        ASSERT_TRUE(view);
        EXPECT_EQ(note->frame(), QRectF(100, 100, 320, 256));
        NBPlaybackControl *strip = view->playbackControl();
        ASSERT_TRUE(strip);
        EXPECT_TRUE(liesAt(*strip, *pageView, QRectF(100, 340, 320, 16)));
        EXPECT_TRUE(liesAt(*view->innerView(), *pageView, QRectF(100, 100, 320, 240)));

        const std::shared_ptr<NBMovie> &movie = view->movie();
        const QPointF track(100 + 37 + 4, 348);
        sendMouse(QEvent::MouseButtonPress, track + QPointF(120, 0));
        EXPECT_NEAR(movie->currentTime(), 1.5, 0.03);
        sendMouse(QEvent::MouseMove, track + QPointF(180, 0));
        EXPECT_NEAR(movie->currentTime(), 2.25, 0.03);
        sendMouse(QEvent::MouseButtonRelease, track + QPointF(180, 0));
        EXPECT_EQ(strip->trackingButton(), NBPlaybackControl::kNoPart);

        const QPointF rewind(100 + 320 - 24, 348);
        sendMouse(QEvent::MouseButtonPress, rewind, Qt::AltModifier);
        sendMouse(QEvent::MouseMove, rewind + QPointF(30, 30), Qt::AltModifier);
        sendMouse(QEvent::MouseButtonRelease, rewind + QPointF(30, 30), Qt::AltModifier);
        EXPECT_EQ(movie->currentTime(), 0);
        EXPECT_EQ(note->frame(), QRectF(100, 100, 320, 256));
        pageView->setPage(nullptr);
    }
}

// A followed link with a play position plays the note's movie from there.
TEST_F(VideoNoteOnPageTest, LinkWithAPlayPositionPlaysFromIt)
{
    NBVideoNoteView *view = show(1.0);
    ASSERT_TRUE(view);
    pageView->selectTextNote({{QStringLiteral("text_note"), note->guid()}, {QStringLiteral("play_pos"), 2.0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->movie()->isPlaying(); }, 20000));
    EXPECT_GE(view->movie()->currentTime(), 2.0);
    EXPECT_TRUE(note->isSelected());
}

// The tooltip names the file and its length; the menu offers the picture
// and the size for video only, and saving a copy once the movie is ready.
TEST_F(VideoNoteOnPageTest, TooltipAndMenuOfAVideo)
{
    NBVideoNoteView *view = show(1.0);
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->movie()->ready(); }, 20000));
    EXPECT_EQ(view->toolTipText(QPointF()), media.path("bars.mov") + QStringLiteral("\nDuration: 0:00:03"));
    for (const char *action : {"play", "pause", "rewind", "revert", "copyStillImage", "saveNoteFile"})
        EXPECT_TRUE(view->validateMenuItem(QString::fromLatin1(action), nullptr)) << action;

    // Back to its best size after a resize, as one undo step.
    pageView->setFrameForNote(QRectF(100, 100, 200, 100), note.get());
    view->revert();
    EXPECT_EQ(note->frame(), QRectF(100, 100, 320, 256));
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(note->frame(), QRectF(100, 100, 200, 100));
}

// Copy Still Image puts the picture at the current time on the clipboard.
TEST_F(VideoNoteOnPageTest, CopyStillImageGivesThePicture)
{
    NBVideoNoteView *view = show(1.0);
    ASSERT_TRUE(view);
    view->movie()->seekToTime(1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->movie()->currentFrame().size().isEmpty(); }, 20000));
    QGuiApplication::clipboard()->clear();
    view->copyStillImage();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(320, 240));
}

// An audio note of the same file: its icon over its name and the strip; a
// double click on the icon plays, another stops; the name, edited with a
// paste of two lines, keeps the first line and undoes in one step.
TEST_F(VideoNoteOnPageTest, AudioNoteShowsItsIconNameAndStrip)
{
    const auto audio = std::dynamic_pointer_cast<NBAudioNote>(
        addNote(page, QRectF(100, 100, 0, 0), kNoteTypeAudio));
    ASSERT_TRUE(audio);
    page->deleteNote(note);
    audio->setFileRef(NBFileRef::fileRefWithPath(media.path("bars.mov"), *notebook, QString(), QString()));
    showFocused(page);
    auto *view = qobject_cast<NBAudioNoteView *>(pageView->noteView(audio.get()));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->movie() && QTest::qWaitFor([&] { return view->movie()->readyToPlay(); }, 20000));
    ASSERT_TRUE(view->playbackControl());
    ASSERT_TRUE(view->titleField());
    EXPECT_EQ(view->titleField()->text(), QStringLiteral("bars"));
    EXPECT_FALSE(view->levelMeter());
    EXPECT_FALSE(view->validateMenuItem(QStringLiteral("copyStillImage"), nullptr));

    // The window delivers a double click as a click, then the second press
    // as a double click and its release.
    const QPoint icon = view->iconRect().center().toPoint();
    const auto doubleClick = [&] {
        QTest::mouseClick(view, Qt::LeftButton, {}, icon);
        QTest::mouseDClick(view, Qt::LeftButton, {}, icon);
        QTest::mouseRelease(view, Qt::LeftButton, {}, icon);
    };
    doubleClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->movie()->isPlaying(); }, 10000));
    doubleClick();
    EXPECT_FALSE(view->movie()->isPlaying());

    NBNoteTitleField *field = view->titleField();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Minutes "));
    QGuiApplication::clipboard()->setText(QStringLiteral("one\ntwo"));
    field->paste();
    QTest::keyClicks(field, QStringLiteral("!"));
    EXPECT_EQ(audio->displayText(), QStringLiteral("Minutes one!"));
    EXPECT_EQ(field->text(), QStringLiteral("Minutes one!"));
    pageView->setFocus();
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(audio->displayText(), QString());
}

// Save a Copy: the file's own format copies it byte for byte over what was
// there; another converts it (the result shown in its folder); a failing
// conversion alerts with its stage; while anything plays nothing is saved.
TEST_F(VideoNoteOnPageTest, SavingACopyCopiesOrConverts)
{
    NBVideoNoteView *view = show(1.0);
    ASSERT_TRUE(view);
    QTemporaryDir folder;
    AlertRecorder alerts;
    BWAlertService::setSharedService(&alerts);
    QStringList shown;
    platform::SetDesktopOpener([&](const QUrl &url) {
        shown.append(url.toLocalFile());
        return true;
    });
    const auto restore = qScopeGuard([] {
        BWAlertService::setSharedService(nullptr);
        platform::SetDesktopOpener(nullptr);
        SetExportWriterFailureForTests(0);
    });

    const QString copy = folder.filePath(QStringLiteral("Copy.MOV"));
    ASSERT_TRUE(WriteTestFile(copy, "older"));
    ASSERT_TRUE(view->saveMovieAs(copy, 2));
    EXPECT_EQ(ReadTestFile(copy), ReadTestFile(media.path("bars.mov")));

    const QString converted = folder.filePath(QStringLiteral("Video.mp4"));
    ASSERT_TRUE(view->saveMovieAs(converted, 1));
    EXPECT_GT(QFileInfo(converted).size(), 0);
    EXPECT_EQ(shown, (QStringList{folder.path(), folder.path()}));
    EXPECT_TRUE(alerts.alerts.empty());

    SetExportWriterFailureForTests(2);
    EXPECT_FALSE(view->saveMovieAs(folder.filePath(QStringLiteral("Video.m4v")), 0));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Export failed."));
    EXPECT_EQ(alerts.alerts[0].moreInfo,
              QStringLiteral("The note's file cannot be saved to the requested format because the writer failed."));
    SetExportWriterFailureForTests(0);

    NBVideoController::sharedInstance().play(note.get());
    ASSERT_EQ(NBVideoController::sharedInstance().status(), NBVideoController::kPlaying);
    EXPECT_FALSE(view->saveMovieAs(folder.filePath(QStringLiteral("Later.mp4")), 1));
    NBVideoController::sharedInstance().stopVideoForNote(note->guid());
    ASSERT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(alerts.alerts[1].message, QStringLiteral("Can't save recording while playing or recording."));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Later.mp4"))));
}

} // namespace test_NBVideoNoteViewTests
