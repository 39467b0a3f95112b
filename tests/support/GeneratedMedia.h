#pragma once

#include "PrivateSoundServer.h"
#include "TestFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Media that gst-launch-1.0 makes in a folder of its own, played into the
// null sink of a private sound server (PULSE_SERVER points at it):
// bars.mov, 3 s of 320 x 240 bars at 25 pictures a second with a tone;
// tone.wav, a second of tone; turned.mov, bars marked as turned by 90
// degrees; red.mov, ten pictures of solid red 64 x 48.
class GeneratedMedia
{
public:
    // Makes the media and starts the sound server; false with the reason to skip.
    bool make(std::string *why)
    {
        const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
        if (launcher.isEmpty()) {
            *why = "needs gst-launch-1.0 (gstreamer1.0-tools) to make media";
            return false;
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
            process.setWorkingDirectory(m_folder.path());
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(launcher, QStringList{QStringLiteral("-q")} + QProcess::splitCommand(pipeline));
            if (!process.waitForFinished(60000) || process.exitCode() != 0) {
                *why = "gst-launch-1.0 could not make the media: " + process.readAll().toStdString();
                return false;
            }
        }
        if (!turnByQuarter(path("turned.mov"))) {
            *why = "the track header of turned.mov was not found";
            return false;
        }
        QString reason;
        if (!m_sound.start(m_folder.path(), {QStringLiteral("module-null-sink sink_name=QuiloTestSink")}, &reason)) {
            *why = reason.toStdString();
            return false;
        }
        qputenv("PULSE_SERVER", m_sound.server().toLocal8Bit());
        return true;
    }

    QString path(const char *name) const { return m_folder.filePath(QString::fromLatin1(name)); }

private:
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

    QTemporaryDir m_folder;
    PrivateSoundServer m_sound;
};

// A suite that makes the media once, and skips each of its tests with the
// reason when that failed.
class GeneratedMediaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_skip.clear();
        s_media = std::make_unique<GeneratedMedia>();
        if (!s_media->make(&s_skip))
            s_media.reset();
    }
    static void TearDownTestSuite() { s_media.reset(); }
    void SetUp() override
    {
        if (!s_skip.empty())
            GTEST_SKIP() << s_skip;
    }

    static inline std::unique_ptr<GeneratedMedia> s_media;
    static inline std::string s_skip;
};
