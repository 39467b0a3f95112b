#include "Media/NBGstPlayer.h"
#include "Media/NBMovie.h"
#include "Media/NBMovieTracks.h"

#include "BWImage.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "PrivateSoundServer.h"
#include "TestFiles.h"

#include <QColor>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace test_NBMovieTests {

// Media made once for the suite by gst-launch-1.0, played into the null sink
// of a private sound server.
class MovieTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
        if (launcher.isEmpty()) {
            s_skip = "needs gst-launch-1.0 (gstreamer1.0-tools) to make media";
            return;
        }
        // Motion JPEG and PCM in QuickTime files: plug-ins of the good set only.
        const QString bars = QStringLiteral(
            "videotestsrc num-buffers=75 ! video/x-raw,width=320,height=240,framerate=25/1 ! jpegenc ! queue ! "
            "qtmux name=m ! filesink location=bars.mov audiotestsrc num-buffers=130 ! "
            "audio/x-raw,format=S16LE,rate=44100,channels=1 ! queue ! m.");
        const QStringList pipelines{
            bars,
            QStringLiteral("audiotestsrc num-buffers=43 ! audio/x-raw,rate=44100 ! wavenc ! filesink location=tone.wav"),
            QStringLiteral("videotestsrc num-buffers=10 ! video/x-raw,width=320,height=240,framerate=25/1 ! "
                           "jpegenc ! qtmux ! filesink location=turned.mov"),
            QStringLiteral("videotestsrc pattern=red num-buffers=10 ! video/x-raw,width=64,height=48,framerate=25/1 ! "
                           "jpegenc ! qtmux ! filesink location=red.mov")};
        for (const QString &pipeline : pipelines) {
            QProcess process;
            process.setWorkingDirectory(s_folder->path());
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(launcher, QStringList{QStringLiteral("-q")} + QProcess::splitCommand(pipeline));
            if (!process.waitForFinished(60000) || process.exitCode() != 0) {
                s_skip = "gst-launch-1.0 could not make the media: " + process.readAll().toStdString();
                return;
            }
        }
        if (!turnByQuarter(path("turned.mov"))) {
            s_skip = "the track header of turned.mov was not found";
            return;
        }
        s_sound = std::make_unique<PrivateSoundServer>();
        QString why;
        if (!s_sound->start(s_folder->path(), {QStringLiteral("module-null-sink sink_name=QuiloTestSink")}, &why)) {
            s_skip = why.toStdString();
            return;
        }
        qputenv("PULSE_SERVER", s_sound->server().toLocal8Bit());
    }
    static void TearDownTestSuite()
    {
        s_sound.reset();
        s_folder.reset();
    }
    void SetUp() override
    {
        if (!s_skip.empty())
            GTEST_SKIP() << s_skip;
    }
    void TearDown() override
    {
        platform::Center().removeObserver(this);
        // Players given up are deleted on a later turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Writes a matrix that turns the picture by 90 degrees into the track
    // header, as a camera held upright does.
    static bool turnByQuarter(const QString &file)
    {
        auto bytes = ReadTestFile(file);
        const qsizetype tkhd = bytes ? bytes->indexOf("tkhd") : -1;
        if (tkhd < 0 || bytes->at(tkhd + 4) != 0)
            return false;
        const qsizetype matrix = tkhd + 4 + 40;
        const uint32_t quarter[9] = {0, 0x10000, 0, 0xFFFF0000, 0, 0, 0, 0, 0x40000000};
        for (int i = 0; i < 9; ++i)
            qToBigEndian(quarter[i], bytes->data() + matrix + 4 * i);
        return WriteTestFile(file, *bytes);
    }
    static QString path(const char *name) { return s_folder->filePath(QString::fromLatin1(name)); }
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

    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline std::unique_ptr<PrivateSoundServer> s_sound;
    static inline std::string s_skip;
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
