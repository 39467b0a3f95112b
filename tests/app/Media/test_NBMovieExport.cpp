#include "Media/NBMovieExport.h"

#include "GeneratedMedia.h"
#include "LogCapture.h"
#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace test_NBMovieExportTests {

// The media made once; each test saves into a folder of its own.
class MovieExportTest : public GeneratedMediaTest
{
protected:
    void SetUp() override
    {
        GeneratedMediaTest::SetUp();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { SetExportWriterFailureForTests(0); }

    // The caps of every stream GStreamer's own demuxer and decoders find in
    // the file, as gst-launch-1.0 prints them (decoding the first).
    static QString streamCaps(const QString &file)
    {
        QProcess launch;
        launch.setProcessChannelMode(QProcess::MergedChannels);
        launch.start(QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")),
                     {QStringLiteral("-v"), QStringLiteral("filesrc"), QStringLiteral("location=") + file,
                      QStringLiteral("!"), QStringLiteral("decodebin"), QStringLiteral("!"), QStringLiteral("fakesink")});
        launch.waitForFinished(60000);
        return QString::fromUtf8(launch.readAll());
    }
    // Converts with the progress recorded; the fractions in progressSteps.
    NBExportResult convert(const char *file, const NBExportFormat &format, bool withPicture, const QString &target)
    {
        progressSteps.clear();
        return ConvertMovie(s_media->path(file), format, withPicture, target,
                            [this](double fraction) { progressSteps.push_back(fraction); });
    }
    // Each step a new whole percent, ending at 1.0.
    void expectWholePercentSteps() const
    {
        ASSERT_FALSE(progressSteps.empty());
        EXPECT_EQ(progressSteps.back(), 1.0);
        for (size_t i = 1; i < progressSteps.size(); ++i)
            EXPECT_GT(std::floor(progressSteps[i] * 100), std::floor(progressSteps[i - 1] * 100));
    }
    QStringList leftovers() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir folder;
    std::vector<double> progressSteps;
};

// The sound of a recording in each audio row: the row's encoding, 44,100 Hz
// stereo; PCM is 16-bit, little-endian in WAVE and big-endian in AIFF.
TEST_F(MovieExportTest, SoundInEachAudioRow)
{
    const char *codecs[] = {"format=(string)S16BE", "audio/x-alac", "audio/mpeg, mpegversion=(int)4",
                            "format=(string)S16LE"};
    for (size_t row = 0; row < std::size(kAudioExportFormats); ++row) {
        const NBExportFormat &format = kAudioExportFormats[row];
        SCOPED_TRACE(format.name);
        const QString target = folder.filePath(QStringLiteral("Audio.") + QLatin1String(format.extension));
        const NBExportResult result = convert("bars.mov", format, false, target);
        ASSERT_TRUE(result.succeeded()) << result.failedStage.toStdString() << ": " << result.reason.toStdString();
        expectWholePercentSteps();
        const QString caps = streamCaps(target);
        EXPECT_TRUE(caps.contains(QLatin1String(codecs[row]))) << caps.toStdString();
        EXPECT_TRUE(caps.contains(QStringLiteral("rate=(int)44100"))) << caps.toStdString();
        EXPECT_TRUE(caps.contains(QStringLiteral("channels=(int)2"))) << caps.toStdString();
        EXPECT_FALSE(caps.contains(QStringLiteral("video/x-h264")));
    }
    // The headers say so too: WAVE's fmt chunk and AIFF's COMM chunk.
    const std::optional<QByteArray> wave = ReadTestFile(folder.filePath(QStringLiteral("Audio.wav")));
    ASSERT_TRUE(wave && wave->size() > 44);
    EXPECT_EQ(wave->left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint16>(wave->constData() + 34), 16);
    const std::optional<QByteArray> aiff = ReadTestFile(folder.filePath(QStringLiteral("Audio.aiff")));
    ASSERT_TRUE(aiff);
    const qsizetype comm = aiff->indexOf("COMM");
    ASSERT_GT(comm, 0);
    EXPECT_EQ(aiff->left(4), "FORM");
    EXPECT_EQ(qFromBigEndian<quint16>(aiff->constData() + comm + 8), 2);
    EXPECT_EQ(qFromBigEndian<quint16>(aiff->constData() + comm + 14), 16);
}

// A video in each video row: H.264 at the picture's size with AAC sound; a
// turned picture stays turned.
TEST_F(MovieExportTest, PictureAndSoundInEachVideoRow)
{
    for (const NBExportFormat &format : kVideoExportFormats) {
        SCOPED_TRACE(format.name);
        const QString target = folder.filePath(QStringLiteral("Video.") + QLatin1String(format.extension));
        const NBExportResult result = convert("bars.mov", format, true, target);
        ASSERT_TRUE(result.succeeded()) << result.failedStage.toStdString() << ": " << result.reason.toStdString();
        expectWholePercentSteps();
        const QString caps = streamCaps(target);
        EXPECT_TRUE(caps.contains(QStringLiteral("video/x-h264"))) << caps.toStdString();
        EXPECT_TRUE(caps.contains(QStringLiteral("width=(int)320, height=(int)240")));
        EXPECT_TRUE(caps.contains(QStringLiteral("audio/mpeg, mpegversion=(int)4")));
        EXPECT_TRUE(caps.contains(QStringLiteral("rate=(int)44100")));
        EXPECT_TRUE(caps.contains(QStringLiteral("channels=(int)2")));
    }
    const QString turned = folder.filePath(QStringLiteral("Turned.mov"));
    ASSERT_TRUE(convert("turned.mov", kVideoExportFormats[2], true, turned).succeeded());
    const std::optional<QByteArray> bytes = ReadTestFile(turned);
    ASSERT_TRUE(bytes);
    const qsizetype tkhd = bytes->indexOf("tkhd");
    ASSERT_GT(tkhd, 0);
    // The matrix's second entry: a quarter turn.
    EXPECT_EQ(qFromBigEndian<quint32>(bytes->constData() + tkhd + 4 + 40 + 4), 0x10000u);
}

// A failing writer leaves the file already at the target as it was and no
// partial file; a file without tracks fails in the set-up.
TEST_F(MovieExportTest, FailuresKeepTheTarget)
{
    const QString target = folder.filePath(QStringLiteral("Kept.wav"));
    ASSERT_TRUE(WriteTestFile(target, "kept"));
    SetExportWriterFailureForTests(3);
    LogCapture log;
    NBExportResult result = convert("bars.mov", kAudioExportFormats[3], false, target);
    EXPECT_EQ(result.failedStage, QStringLiteral("writer"));
    EXPECT_EQ(ReadTestFile(target), QByteArray("kept"));
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("Kept.wav")});
    EXPECT_TRUE(log.records().join('\n').contains(QStringLiteral("Export failed in writer.")));

    SetExportWriterFailureForTests(0);
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(WriteTestFile(text, "no sound here"));
    result = ConvertMovie(text, kAudioExportFormats[0], false, folder.filePath(QStringLiteral("x.aiff")),
                          [](double) {});
    EXPECT_EQ(result.failedStage, QStringLiteral("setup"));
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("Kept.wav"), QStringLiteral("notes.txt")}));
}

} // namespace test_NBMovieExportTests
