#include "Media/NBGstPlayer.h"
#include "Media/NBMovie.h"
#include "Media/NBMovieTracks.h"

#include "BWImage.h"
#include "GeneratedMedia.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "TestFiles.h"

#include <QColor>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace test_NBMovieTests {

// Media made once for the suite.
class MovieTest : public GeneratedMediaTest
{
protected:
    void TearDown() override
    {
        platform::Center().removeObserver(this);
        // Players given up are deleted on a later turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QString path(const char *name) { return s_media->path(name); }
    // A loaded movie of the file; null when it did not load in time.
    static std::unique_ptr<NBMovie> loaded(const QString &file)
    {
        auto movie = NBMovie::initWithUrl(file);
        if (!movie || !QTest::qWaitFor([&] { return movie->ready(); }, 20000))
            return nullptr;
        return movie;
    }
    static bool waitReadyToPlay(NBMovie &movie)
    {
        return QTest::qWaitFor([&] { return movie.readyToPlay(); }, 20000);
    }

};

TEST_F(MovieTest, LoadingReportsLengthAndPicture)
{
    struct Case {
        const char *file;
        double duration;
        QSizeF size;
        bool picture;
    };
    const Case cases[] = {
        {"bars.mov", 3.0, QSizeF(320, 240), true},
        {"tone.wav", 43 * 1024 / 44100.0, QSizeF(), false},
        // Marked as turned by 90 degrees: shown standing.
        {"turned.mov", 0.4, QSizeF(240, 320), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const auto movie = loaded(path(c.file));
        ASSERT_TRUE(movie);
        EXPECT_NEAR(movie->duration(), c.duration, 0.05);
        EXPECT_EQ(movie->naturalSize(), c.size);
        movie->createPlayer();
        ASSERT_TRUE(waitReadyToPlay(*movie));
        // Only a file with a picture gets a surface to show it.
        EXPECT_EQ(movie->player()->showsPicture(), c.picture);
    }
}

TEST_F(MovieTest, DamagedFilesLogAndNeverPlay)
{
    const QString truncated = path("truncated.mov");
    ASSERT_TRUE(WriteTestFile(truncated, ReadTestFile(path("bars.mov"))->left(3000)));
    ASSERT_TRUE(WriteTestFile(path("empty.mov"), QByteArray()));
    ASSERT_TRUE(WriteTestFile(path("text.mov"), "This is not a movie.\n"));
    for (const QString &file : {path("empty.mov"), path("text.mov"), truncated}) {
        SCOPED_TRACE(file.toStdString());
        LogCapture log;
        EXPECT_TRUE(ReadVideoTrackHeaders(file).empty());
        auto movie = NBMovie::initWithUrl(file);
        const QString line = QStringLiteral("Audio/video file \"%1\" not found or couldn't be loaded").arg(file);
        // A file that exists loads, and fails while loading.
        if (movie)
            ASSERT_TRUE(QTest::qWaitFor([&] { return log.records().join('\n').contains(line); }, 20000));
        EXPECT_TRUE(log.records().join('\n').contains(line));
        if (movie) {
            EXPECT_FALSE(movie->ready());
            movie->play();
            EXPECT_FALSE(movie->player());
        }
    }
    LogCapture log;
    EXPECT_FALSE(NBMovie::initWithUrl(path("missing.mov")));
    EXPECT_TRUE(log.records().join('\n').contains(QStringLiteral("not found or couldn't be loaded")));
}

TEST_F(MovieTest, PlayWaitsForTheFileAndRestartsAtTheEnd)
{
    auto movie = NBMovie::initWithUrl(path("tone.wav"));
    ASSERT_TRUE(movie);
    // Before the file has loaded nothing happens.
    movie->play();
    EXPECT_FALSE(movie->player());
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->ready(); }, 20000));
    // Before the player is ready, playing starts once it is.
    movie->play();
    ASSERT_TRUE(movie->player());
    EXPECT_FALSE(movie->readyToPlay());
    EXPECT_TRUE(QTest::qWaitFor([&] { return movie->isPlaying(); }, 20000));
    int changes = 0;
    platform::Center().addObserver(this, kMovieTimeChangeNotification, movie.get(),
                                   [&](const platform::Notification &) { ++changes; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !movie->isPlaying(); }, 20000));
    EXPECT_GT(changes, 0);
    // At the end, playing starts again from the beginning.
    movie->play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return movie->isPlaying(); }, 20000));
    EXPECT_LT(movie->currentTime(), movie->duration() / 2);
}

// A player asked for while the file still loads is made once it has, with
// its picture, and stands at the first one.
TEST_F(MovieTest, PlayerAskedForBeforeLoadingShowsTheFirstPicture)
{
    auto movie = NBMovie::initWithUrl(path("bars.mov"));
    ASSERT_TRUE(movie);
    // The size comes from the file's track header at once.
    EXPECT_EQ(movie->naturalSize(), QSizeF(320, 240));
    movie->createPlayer();
    EXPECT_FALSE(movie->player());
    ASSERT_TRUE(waitReadyToPlay(*movie));
    EXPECT_TRUE(movie->player()->showsPicture());
    EXPECT_TRUE(QTest::qWaitFor([&] { return movie->currentFrame().isValid(); }, 20000));
    EXPECT_EQ(movie->currentTime(), 0);
    EXPECT_FALSE(movie->isPlaying());
}

TEST_F(MovieTest, SeekingAndSteppingMoveByPictures)
{
    auto movie = loaded(path("bars.mov"));
    ASSERT_TRUE(movie);
    // Without a player nothing moves and the volume is full.
    EXPECT_EQ(movie->volume(), 1.0);
    movie->createPlayer();
    ASSERT_TRUE(waitReadyToPlay(*movie));
    movie->setVolume(0.25);
    EXPECT_FLOAT_EQ(movie->volume(), 0.25);
    movie->pause();
    movie->seekToTime(1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->currentFrame().isValid(); }, 20000));
    EXPECT_DOUBLE_EQ(movie->currentTime(), 1.0);

    int changes = 0;
    platform::Center().addObserver(this, kMovieTimeChangeNotification, movie.get(),
                                   [&](const platform::Notification &) { ++changes; });
    // Seeking to where it stands is no jump.
    movie->seekToTime(1.0);
    EXPECT_EQ(changes, 0);
    // A step is one picture of 25 a second.
    movie->step(1);
    EXPECT_NEAR(movie->currentTime(), 1.04, 0.001);
    movie->step(-2);
    EXPECT_NEAR(movie->currentTime(), 0.96, 0.001);
    EXPECT_FALSE(movie->isPlaying());
    // Steps stop at the ends.
    movie->step(-100);
    EXPECT_EQ(movie->currentTime(), 0);
    movie->unwind();
    EXPECT_NEAR(movie->currentTime(), movie->duration(), 0.001);
    movie->rewind();
    EXPECT_EQ(movie->currentTime(), 0);
}

// The player takes a seek made while it loads once the file is ready, and
// shows the picture at that time rather than the first.
TEST_F(MovieTest, SeekWhileThePlayerLoadsShowsThatPicture)
{
    auto movie = loaded(path("bars.mov"));
    ASSERT_TRUE(movie);
    movie->createPlayer();
    ASSERT_FALSE(movie->readyToPlay());
    movie->seekToTime(2.0);
    ASSERT_TRUE(waitReadyToPlay(*movie));
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->currentFrame().startTime() >= 2000000; }, 20000));
    EXPECT_EQ(movie->currentFrame().startTime(), 2000000);
    EXPECT_EQ(movie->currentTime(), 2.0);
    EXPECT_FALSE(movie->isPlaying());
}

TEST_F(MovieTest, ScanningBackwardReachesTheStart)
{
    auto movie = loaded(path("bars.mov"));
    ASSERT_TRUE(movie);
    movie->createPlayer();
    ASSERT_TRUE(waitReadyToPlay(*movie));
    movie->seekToTime(2.0);
    movie->setSpeed(-2);
    EXPECT_TRUE(movie->isPlaying());
    EXPECT_TRUE(QTest::qWaitFor([&] { return movie->currentTime() < 1.0; }, 20000));
    movie->setSpeed(0);
    EXPECT_FALSE(movie->isPlaying());
}

TEST_F(MovieTest, StillPictureAtTheStart)
{
    auto movie = loaded(path("red.mov"));
    ASSERT_TRUE(movie);
    const auto still = movie->stillImage(true);
    ASSERT_TRUE(still);
    const QImage pixels = still->bitmap();
    ASSERT_EQ(pixels.size(), QSize(64, 48));
    const QColor centre = pixels.pixelColor(32, 24);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 40);
    EXPECT_LT(centre.blue(), 40);

    // A sound has no picture to show.
    auto sound = loaded(path("tone.wav"));
    ASSERT_TRUE(sound);
    LogCapture log;
    sound->setNoteGuid(QStringLiteral("SOUND"));
    EXPECT_FALSE(sound->stillImage(true));
    EXPECT_TRUE(log.records().join('\n').contains(QStringLiteral("Image generation failed for SOUND.")));
}

// A file that turns to garbage after loading fails in the player: retried a
// second apart while its note is shown, at most three times, then logged.
TEST_F(MovieTest, FailedPlayerIsRetriedThreeTimesWhileShown)
{
    struct Case {
        const char *name;
        bool shown;
        uint64_t failures;
    };
    for (const Case c : {Case{"shown", true, 4}, Case{"not shown", false, 1}}) {
        SCOPED_TRACE(c.name);
        const QString file = path("spoiled.mov");
        ASSERT_TRUE(QFile::copy(path("red.mov"), file) || (QFile::remove(file) && QFile::copy(path("red.mov"), file)));
        auto movie = loaded(file);
        ASSERT_TRUE(movie);
        movie->setNoteGuid(QStringLiteral("NOTE"));
        movie->noteIsShown = [&](const NBMovie &) { return c.shown; };
        // Every failure takes the movie out of its note's cache.
        uint64_t drops = 0;
        movie->dropFromCache = [&](const NBMovie &) { ++drops; };
        ASSERT_TRUE(WriteTestFile(file, QByteArray(4096, 'x')));
        LogCapture log;
        movie->createPlayer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.records().join('\n').contains(QStringLiteral("Media play (NOTE) failed: ")); },
                                    20000));
        EXPECT_EQ(movie->retryCount(), c.failures);
        EXPECT_EQ(drops, c.failures);
        EXPECT_FALSE(movie->player());
        QFile::remove(file);
    }
}

TEST_F(MovieTest, PlayerOfTheCurrentNoteSurvivesRelease)
{
    auto movie = loaded(path("tone.wav"));
    ASSERT_TRUE(movie);
    bool current = true;
    movie->keepsPlayer = [&](const NBMovie &) { return current; };
    movie->createPlayer();
    movie->releasePlayer();
    EXPECT_TRUE(movie->player());
    current = false;
    movie->releasePlayer();
    EXPECT_FALSE(movie->player());
}

} // namespace test_NBMovieTests
