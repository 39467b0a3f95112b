#include "GeneratedMedia.h"
#include "Media/NBMovie.h"
#include "PageViewFixture.h"
#include "Views/NBMoviePreview.h"
#include "Views/NBMovieView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gtest/gtest.h>

namespace test_NBMovieViewTests {

class MovieViewTest : public GeneratedMediaTest
{
protected:
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static bool isRed(const QColor &color) { return color.red() > 200 && color.green() < 50 && color.blue() < 50; }

};

// The view is placed before the movie has loaded: the movie's readiness
// makes the player, the player's readiness shows its first picture, which
// fills the view keeping its proportions.
TEST_F(MovieViewTest, PlacedBeforeReadyShowsTheFirstPicture)
{
    std::shared_ptr<NBMovie> movie = NBMovie::initWithUrl(s_media->path("red.mov"));
    ASSERT_TRUE(movie);
    QWidget holder;
    holder.resize(200, 200);
    auto *view = new NBMovieView(QRect(0, 0, 128, 128), movie, &holder);
    EXPECT_FALSE(movie->player());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->showsPlayer(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->currentFrame().isValid(); }, 20000));
    EXPECT_EQ(view->naturalSize(), QSizeF(64, 48));
    const QImage shot = view->grab().toImage();
    // 64 x 48 fitted into 128 x 128: 128 x 96, black bands of 16 above and below.
    EXPECT_TRUE(isRed(shot.pixelColor(64, 64)));
    EXPECT_EQ(shot.pixelColor(64, 8), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(64, 120), QColor(Qt::black));
}

// Only a movie whose note is on the page shown shows its pictures.
TEST_F(MovieViewTest, MovieOfANoteElsewhereStaysBlack)
{
    std::shared_ptr<NBMovie> movie = NBMovie::initWithUrl(s_media->path("red.mov"));
    ASSERT_TRUE(movie);
    movie->noteIsShown = [](const NBMovie &) { return false; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->ready(); }, 20000));
    QWidget holder;
    auto *view = new NBMovieView(QRect(0, 0, 64, 48), movie, &holder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->readyToPlay(); }, 20000));
    QTest::qWait(50);
    EXPECT_FALSE(view->showsPlayer());
    EXPECT_EQ(view->grab().toImage().pixelColor(32, 24), QColor(Qt::black));
}

// A double click stops a playing movie and plays a stopped one from the start.
TEST_F(MovieViewTest, DoubleClickPlaysFromTheStartOrStops)
{
    std::shared_ptr<NBMovie> movie = NBMovie::initWithUrl(s_media->path("bars.mov"));
    ASSERT_TRUE(movie);
    QWidget holder;
    auto *view = new NBMovieView(QRect(0, 0, 160, 120), movie, &holder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->readyToPlay(); }, 20000));
    movie->seekToTime(2.0);
    const auto doubleClick = [&] {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), Qt::LeftButton, held,
                              Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        }
    };
    doubleClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->isPlaying(); }, 20000));
    EXPECT_LT(movie->currentTime(), 1.0);
    doubleClick();
    EXPECT_FALSE(movie->isPlaying());
}

// A video note of bars.mov on a page view, its movie's picture inside a box.
class MovieOnPageTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        maker.custom = [this](const std::shared_ptr<NBNote> &note) -> NBNoteView * {
            auto *view = new BoxNoteView(note);
            if (note->noteType() == kNoteTypeVideo)
                view->setView(new NBMovieView(QRect(), movie));
            return view;
        };
        FocusedPageViewTest::SetUp();
        if (!media.make(&skip))
            GTEST_SKIP() << skip;
        movie = NBMovie::initWithUrl(media.path("bars.mov"));
        ASSERT_TRUE(movie);
    }
    void TearDown() override
    {
        FocusedPageViewTest::TearDown();
        movie.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void doubleClick(QPointF at)
    {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
            sendMouse(type, at);
    }

    GeneratedMedia media;
    std::string skip;
    std::shared_ptr<NBMovie> movie;
};

// The page takes the clicks of its notes, and hands a double click on a
// movie's picture on to it: a stopped movie plays from the start, a playing
// one stops. A double click on another note leaves the movie alone.
TEST_F(MovieOnPageTest, DoubleClickOnThePicturePlaysOrStops)
{
    addNote(page, QRectF(100, 100, 160, 120), kNoteTypeVideo);
    addNote(page, QRectF(300, 100, 60, 60), kNoteTypeImage);
    showFocused(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->readyToPlay(); }, 20000));
    movie->seekToTime(2.0);
    doubleClick({330, 130});
    EXPECT_FALSE(movie->isPlaying());
    EXPECT_EQ(movie->currentTime(), 2.0);
    doubleClick({180, 160});
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->isPlaying(); }, 20000));
    EXPECT_LT(movie->currentTime(), 1.0);
    doubleClick({180, 160});
    EXPECT_FALSE(movie->isPlaying());
}

// Shows the picture it is given as the camera's.
class FakeCamera : public NBCameraPreviewSource
{
public:
    FakeCamera() { SetCameraPreviewSource(this); }
    ~FakeCamera() override { SetCameraPreviewSource(nullptr); }
    bool attachPreview(QVideoSink &sink) override
    {
        ++attached;
        if (!running)
            return false;
        QVideoFrame frame(QVideoFrameFormat(QSize(8, 8), QVideoFrameFormat::Format_BGRX8888));
        if (!frame.map(QVideoFrame::WriteOnly))
            return false;
        for (int y = 0; y < 8; ++y)
            std::fill_n(reinterpret_cast<uint32_t *>(frame.bits(0) + y * frame.bytesPerLine(0)), 8, 0xFFFF0000u);
        frame.unmap();
        sink.setVideoFrame(frame);
        return true;
    }

    bool running = false;
    int attached = 0;
};

// Black until the recorder has a camera picture; then the picture, taken once.
TEST_F(MovieViewTest, PreviewStaysBlackUntilTheCameraRuns)
{
    FakeCamera camera;
    QWidget holder;
    auto *preview = new NBMoviePreview;
    preview->resize(40, 30);
    preview->setParent(&holder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.attached > 0; }, 5000));
    EXPECT_FALSE(preview->showsPreview());
    EXPECT_EQ(preview->grab().toImage().pixelColor(20, 15), QColor(Qt::black));
    camera.running = true;
    preview->addPreviewLayer();
    ASSERT_TRUE(preview->showsPreview());
    EXPECT_TRUE(isRed(preview->grab().toImage().pixelColor(20, 15)));
    preview->addPreviewLayer();
    EXPECT_EQ(camera.attached, 2);
}

} // namespace test_NBMovieViewTests
