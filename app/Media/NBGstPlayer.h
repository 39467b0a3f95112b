#pragma once

#include "Media/NBGstPictures.h"

#include <QObject>
#include <QString>
#include <QVideoFrame>

#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
class NBGstBusWatch;

// One file played by a GStreamer playbin, for NBMovie.
//
// We drive GStreamer ourselves rather than through QMediaPlayer: Qt 6.4's
// backend can deadlock inside setSource, where the flushing seek it makes on
// a new source waits for a demuxer while the demuxer's thread, linking a new
// pad to Qt's outputs, waits for the seek. Here nothing seeks before the file
// has prerolled, and GStreamer's threads never wait for the main thread: they
// only post its bus messages and pictures to it.
//
// Main thread only; signals come on the main thread.
class NBGstPlayer : public QObject
{
    Q_OBJECT

public:
    // Without a picture output pictures are thrown away; without a sound
    // output sound is too, and nothing goes to the sound server.
    NBGstPlayer(bool showsPicture, bool playsSound);
    ~NBGstPlayer() override;

    // Starts loading the file: loaded or failed follows.
    void setSource(const QString &path);
    bool isLoaded() const { return m_loaded; }
    bool hasVideo() const { return m_hasVideo; }
    bool showsPicture() const { return m_showsPicture; }
    // In milliseconds; 0 while unknown.
    qint64 duration() const { return m_duration; }

    void play();
    void pause();
    bool isPlaying() const { return m_playing; }
    // Whether playback ran to the end and nothing moved it since.
    bool atEnd() const { return m_atEnd; }
    // In milliseconds: where a seek asked for while paused, so that steps
    // add up exactly; the pipeline's own while playing.
    qint64 position() const;
    // Shows the picture at the time exactly.
    void setPosition(qint64 milliseconds);
    // Forward rates only.
    void setPlaybackRate(double rate);
    double playbackRate() const { return m_rate; }
    double volume() const { return m_volume; }
    void setVolume(double volume);

Q_SIGNALS:
    // The file has prerolled: its length and streams are known.
    void loaded();
    // The first error since setSource; later ones are not reported.
    void failed(const QString &reason);
    void endOfMedia();
    void playingChanged(bool playing);
    void frameChanged(const QVideoFrame &frame);

private:
    void handleMessage(GstMessage *message);
    void prerolled();
    void readDuration();
    void seekPipeline(qint64 milliseconds);
    void setPlaying(bool playing);

    GstElement *m_pipeline = nullptr;
    std::unique_ptr<NBGstBusWatch> m_bus;
    const bool m_showsPicture;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    // A seek asked for before the file prerolled; -1 without one.
    qint64 m_pendingSeek = -1;
    double m_rate = 1;
    double m_volume = 1;
    bool m_loaded = false;
    bool m_failed = false;
    bool m_hasVideo = false;
    bool m_playing = false;
    bool m_atEnd = false;
    NBGstPictures m_pictures;
};
