#pragma once

#include "Model/NBNoteMovie.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QVideoFrame>

#include <functional>
#include <memory>

class BWImage;
class NBGstPlayer;

// Posted with the movie as object when its file has loaded, and again when
// its player is ready to play.
inline const QString kMovieReadyNotification = QStringLiteral("hfquilo.movieReady");
// Posted with the movie every quarter second of playback, when the time
// jumps and when playback reaches the end.
inline const QString kMovieTimeChangeNotification = QStringLiteral("hfquilo.timeChange");

// The player of one audio or video file. Loading reads what the file holds
// (its length, whether it has a picture); the player that plays it is made
// only when needed and given up again by releasePlayer. Main thread only.
class NBMovie : public QObject, public NBNoteMovie
{
    Q_OBJECT

public:
    // A movie of the file, loading; null (logged) when it cannot be loaded.
    static std::unique_ptr<NBMovie> initWithUrl(const QString &path);
    // The same for the file of the note with the GUID.
    static std::unique_ptr<NBMovie> initForNote(const QString &path, const QString &noteGuid);
    ~NBMovie() override;

    bool loadMovieFromUrl(const QString &path);
    void createPlayer();
    void releasePlayer() override;

    void play();
    void playFromTime(double seconds);
    void pause();
    void stop() { pause(); }
    void rewind();
    void unwind();
    bool isPlaying() const override;
    double currentTime() const;
    double duration() const { return m_duration; }
    void seekToTime(double seconds);
    void step(int count);
    // 2 scans forward, -2 backward, 0 stops.
    void setSpeed(double rate);
    double volume() const;
    void setVolume(double volume);

    // The picture's size, turned as the file asks; zero without a picture.
    QSizeF naturalSize() const;
    // The picture at the start, or at the player's time; null (logged) when
    // none can be made.
    std::shared_ptr<BWImage> stillImage(bool fromStart) override;
    // The newest picture the player showed; invalid without one.
    const QVideoFrame &currentFrame() const { return m_frame; }

    // Reloads the file and makes a new player, which plays once ready when asked.
    void retry(bool playWhenReady);

    bool ready() const { return m_ready; }
    bool readyToPlay() const { return m_readyToPlay; }
    bool hasVideo() const { return m_hasVideo; }
    NBGstPlayer *player() const { return m_player.get(); }
    const QString &url() const { return m_path; }
    const QString &noteGuid() const { return m_noteGuid; }
    void setNoteGuid(const QString &guid) { m_noteGuid = guid; }
    uint64_t retryCount() const { return m_retryCount; }

    // Whether the movie's note exists and lies on the page shown: a player
    // that fails is then retried a second later, at most three times.
    // Without it a failure is counted, logged and the player released.
    std::function<bool(const NBMovie &)> noteIsShown;
    // Whether releasePlayer keeps the player (it plays the current note).
    std::function<bool(const NBMovie &)> keepsPlayer;
    // Told when the player of a note's movie fails, before any retry: the
    // note's file reference no longer caches the movie. The movie may be
    // deleted by it, so it is to be done on a later turn of the event loop.
    std::function<void(const NBMovie &)> dropFromCache;

Q_SIGNALS:
    // The picture changed.
    void frameChanged();

private:
    NBMovie();
    void assetLoaded(bool loaded);
    void makePlayer();
    void playerLoaded();
    bool atEnd() const;
    void start(bool restartAtEnd);
    void itemFailed(const QString &reason);
    void finishedPlaying();
    void postTimeChange();
    void scanBackward();

    QString m_path;
    QString m_noteGuid;
    // Players are deleted on a later turn of the event loop: they may be
    // given up from inside one of their own signals.
    struct DeleteLater {
        template <class Object>
        void operator()(Object *object) const
        {
            later(object);
        }
        static void later(QObject *object);
    };
    std::unique_ptr<NBGstPlayer, DeleteLater> m_asset;
    std::unique_ptr<NBGstPlayer, DeleteLater> m_player;
    mutable QSizeF m_pictureSize; // of the first picture, when the file has no track header
    QVideoFrame m_frame;
    QTimer m_timeObserver;
    QTimer m_backwardScan;
    QTimer m_retryTimer;
    QTimer m_loadDeadline;
    double m_duration = 0;
    double m_frameDuration = 0;
    double m_scanRate = 0; // of a backward scan made of seeks
    uint64_t m_retryCount = 0;
    bool m_ready = false;
    bool m_hasVideo = false;
    bool m_readyToPlay = false;
    bool m_playPending = false;
    bool m_playerWanted = false; // asked for before the file had loaded
    bool m_retryPlays = false;
};
