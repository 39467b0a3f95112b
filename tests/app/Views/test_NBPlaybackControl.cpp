#include "GeneratedMedia.h"
#include "ImageCompare.h"
#include "Media/NBMovie.h"
#include "Model/NBNote.h"
#include "Views/NBVideoNoteView.h"
#include "Views/NBPlaybackControl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace test_NBPlaybackControlTests {

// A strip 200 points wide over the 3 s of bars.mov, whose player is ready:
// its track runs from x 35 to 167, the playhead's left edge from 37 (time 0)
// to 157 (the end); rewind lies at 173 to 180, unwind at 189 to 196.
class PlaybackControlTest : public GeneratedMediaTest
{
protected:
    void SetUp() override
    {
        GeneratedMediaTest::SetUp();
        if (IsSkipped())
            return;
        movie = NBMovie::initWithUrl(s_media->path("bars.mov"));
        ASSERT_TRUE(movie);
        ASSERT_TRUE(QTest::qWaitFor([&] { return movie->ready(); }, 20000));
        movie->createPlayer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return movie->readyToPlay(); }, 20000));
        strip = std::make_unique<NBPlaybackControl>(nullptr, movie);
        strip->resize(200, int(NBPlaybackControl::controlHeight()));
    }
    void TearDown() override
    {
        strip.reset();
        movie.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void send(QEvent::Type type, double x, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const QPointF point(x, 8);
        QMouseEvent event(type, point, strip->mapToGlobal(point), Qt::LeftButton, held, modifiers);
        QApplication::sendEvent(strip.get(), &event);
    }
    void click(double x, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, x, modifiers);
        send(QEvent::MouseButtonRelease, x, modifiers);
    }
    bool waitPlaying(bool playing)
    {
        return QTest::qWaitFor([&] { return movie->isPlaying() == playing; }, 20000);
    }

    std::shared_ptr<NBMovie> movie;
    std::unique_ptr<NBPlaybackControl> strip;
};

// Only the x of a point counts, and the parts are tried in their order: the
// playhead before the track, the volume bar before everything under it.
TEST_F(PlaybackControlTest, PartsAreFoundByColumnAlone)
{
    using Control = NBPlaybackControl;
    NBPlaybackControl::Rects rects = strip->getRectangles();
    EXPECT_EQ(rects[Control::kTrack], QRectF(35, 3, 132, 10));
    EXPECT_TRUE(rects[Control::kVolumeBar].isEmpty());
    const struct {
        QPointF point;
        Control::Part part;
    } cases[] = {
        {{4, -20}, Control::kVolumeButton},  {{13.9, 40}, Control::kVolumeButton}, {{14, 8}, Control::kNoPart},
        {{23, 0}, Control::kPlayButton},     {{30, 8}, Control::kNoPart},          {{38, 8}, Control::kPlayhead},
        {{100, 15}, Control::kTrack},        {{173, 8}, Control::kRewindButton},   {{185, 8}, Control::kNoPart},
        {{195.9, 8}, Control::kUnwindButton}, {{196, 8}, Control::kNoPart},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Control::buttonFromPoint(c.point, rects), c.part) << c.point.x() << ", " << c.point.y();
    click(8);
    ASSERT_TRUE(strip->volumeBarShowing());
    rects = strip->getRectangles();
    EXPECT_EQ(rects[Control::kVolumeBar], QRectF(21, 2, 160, 12));
    EXPECT_EQ(Control::buttonFromPoint({100, 8}, rects), Control::kVolumeBar);
}

// A click on the track jumps there (the pointer 4 points into the playhead)
// and the drag goes on; the release plays again what was playing.
TEST_F(PlaybackControlTest, TrackClickSeeksAndDragContinues)
{
    movie->play();
    ASSERT_TRUE(waitPlaying(true));
    // The player stops a moment after it is told: times are near.
    send(QEvent::MouseButtonPress, 101);
    EXPECT_FALSE(movie->isPlaying());
    EXPECT_NEAR(movie->currentTime(), 1.5, 0.05);
    EXPECT_EQ(strip->trackingButton(), NBPlaybackControl::kPlayhead);
    send(QEvent::MouseMove, 71);
    EXPECT_NEAR(movie->currentTime(), 0.75, 0.05);
    send(QEvent::MouseMove, 20);
    EXPECT_NEAR(movie->currentTime(), 0, 0.05);
    send(QEvent::MouseMove, 131);
    EXPECT_NEAR(movie->currentTime(), 2.25, 0.05);
    EXPECT_NEAR(strip->playheadPosition(strip->getRectangles()[NBPlaybackControl::kTrack]), 127, 2);
    send(QEvent::MouseButtonRelease, 131);
    EXPECT_TRUE(waitPlaying(true));
    EXPECT_EQ(strip->trackingButton(), NBPlaybackControl::kNoPart);

    // What was paused stays paused.
    movie->stop();
    ASSERT_TRUE(waitPlaying(false));
    click(101);
    EXPECT_NEAR(movie->currentTime(), 1.5, 0.05);
    EXPECT_FALSE(movie->isPlaying());
}

TEST_F(PlaybackControlTest, RewindStepsJumpsAndScans)
{
    movie->seekToTime(1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->currentFrame().isValid(); }, 20000));
    // A short click steps one picture back; on unwind, forward.
    click(175);
    EXPECT_NEAR(movie->currentTime(), 0.96, 0.001);
    click(190);
    EXPECT_NEAR(movie->currentTime(), 1.0, 0.001);
    // It pauses what played.
    movie->play();
    ASSERT_TRUE(waitPlaying(true));
    click(175);
    EXPECT_FALSE(movie->isPlaying());
    // Alt goes to the start or the end.
    click(175, Qt::AltModifier);
    EXPECT_EQ(movie->currentTime(), 0);
    click(190, Qt::AltModifier);
    EXPECT_NEAR(movie->currentTime(), movie->duration(), 0.05);

    // Held at the very end, rewind first steps back, then scans backward,
    // and goes on after the release.
    send(QEvent::MouseButtonPress, 175);
    EXPECT_TRUE(QTest::qWaitFor([&] { return movie->isPlaying(); }, 2000));
    EXPECT_EQ(strip->trackingButton(), NBPlaybackControl::kNoPart);
    send(QEvent::MouseButtonRelease, 175);
    EXPECT_TRUE(movie->isPlaying());
    EXPECT_TRUE(QTest::qWaitFor([&] { return movie->currentTime() < 2.0; }, 20000));
    click(25);
    EXPECT_FALSE(movie->isPlaying());
}

// The knob is 7 points wide: 0 and 1 come 5.5 points inside the bar's ends
// (21 and 181).
TEST_F(PlaybackControlTest, VolumeBarSetsTheVolumeAndClosesOnTheNextClick)
{
    click(8);
    ASSERT_TRUE(strip->volumeBarShowing());
    const struct {
        double x;
        double volume;
    } cases[] = {{22, 0}, {26.5, 0}, {100, (96.5 - 23) / 149}, {175.5, 1}, {180, 1}};
    for (const auto &c : cases) {
        click(c.x);
        EXPECT_NEAR(movie->volume(), c.volume, 1e-6) << c.x;
    }
    // A click beside the bar closes it; pressing the button and dragging
    // onto the bar sets the volume too.
    click(8);
    EXPECT_FALSE(strip->volumeBarShowing());
    send(QEvent::MouseButtonPress, 8);
    send(QEvent::MouseMove, 24);
    EXPECT_EQ(movie->volume(), 0);
    send(QEvent::MouseButtonRelease, 24);

    // A click elsewhere only closes the bar: unwind does not step.
    movie->seekToTime(1.0);
    click(190);
    EXPECT_FALSE(strip->volumeBarShowing());
    EXPECT_DOUBLE_EQ(movie->currentTime(), 1.0);
    EXPECT_FALSE(movie->isPlaying());
}

// The strips of a video and an audio note at full size and at 0.75, where
// the buttons cast no shadow; the audio strip's round ends show the page.
TEST_F(PlaybackControlTest, StripIsDrawnAtTheZoom)
{
    std::shared_ptr<NBNote> audioNote = NBNote::createNote(QString(), kNoteTypeAudio);
    NBAudioNoteView audioView(audioNote);
    NBPlaybackControl audio(&audioView, movie);
    for (const double zoom : {1.0, 0.75}) {
        for (NBPlaybackControl *control : {strip.get(), &audio}) {
            const bool round = control == &audio;
            QImage picture(QSize(int(200 * zoom), int(16 * zoom)), QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            control->drawControl(painter, zoom);
            painter.end();
            const QString name = QStringLiteral("playback-strip-%1-%2.png")
                                     .arg(round ? QStringLiteral("audio") : QStringLiteral("video"))
                                     .arg(int(zoom * 100));
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(picture.pixelColor(0, 0) == Qt::white, round);
            ExpectLikeReference(picture, QStringLiteral(QUILO_FIXTURES_DIR "/ui/") + name,
                                QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + name);
        }
    }
}

} // namespace test_NBPlaybackControlTests
