/*
 * Loads one audio or video file, plays it, scans it and takes stills from it. A silent player,
 * m_asset, first finds out the length and whether there is a picture, and is then dropped; m_ready
 * marks this as done. The player that is seen and heard, m_player, follows on demand; until
 * m_readyToPlay is set, start() leaves the wish to play in m_playPending. When m_player fails,
 * itemFailed may start a timer that goes through loading and making the player again in retry.
 * Stills come from a separate, short-lived player, so playback is not disturbed.
 */
#include "Media/NBMovie.h"

#include "BWImage.h"
#include "Media/NBGstPlayer.h"
#include "Media/NBMovieTracks.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <QEventLoop>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// A failed player is retried this often, this long apart.
constexpr uint64_t kMostRetries = 3;
constexpr int kRetryDelayMs = 1000;
// Backward scans, which the player cannot play, are seeks this far apart.
constexpr int kScanStepMs = 100;
// A damaged file may neither load nor fail: loading gives up after this long.
constexpr int kLoadTimeoutMs = 10000;
// Making a still picture gives up after this long.
constexpr int kStillTimeoutMs = 10000;

void LogNotLoaded(const QString &path)
{
    LogString(QStringLiteral("Audio/video file \"%1\" not found or couldn't be loaded").arg(path));
}

qint64 Milliseconds(double seconds)
{
    return qint64(std::llround(seconds * 1000));
}

// The picture at the time in the file; null with the reason in error.
QImage GrabFrame(const QString &path, double seconds, QString *error)
{
    // Declared before the loop, so the loop dies first and takes the connections below with it:
    // nothing sent while the generator is torn down can reach locals that are gone.
    NBGstPlayer generator(true, false);
    QEventLoop loop;
    QImage picture;
    // In microseconds, the unit of QVideoFrame's times, while setPosition takes milliseconds: 2.5
    // s gives 2500000 here and a seek to 2500.
    const qint64 wanted = qint64(std::llround(seconds * 1e6));
    QObject::connect(&generator, &NBGstPlayer::loaded, &loop, [&] {
        if (!generator.hasVideo()) {
            *error = QStringLiteral("The file has no picture.");
            loop.quit();
            return;
        }
        generator.setPosition(wanted / 1000);
    });
    QObject::connect(&generator, &NBGstPlayer::failed, &loop, [&](const QString &reason) {
        *error = reason;
        loop.quit();
    });
    // With 2000000 wanted, a frame ending at 2000000 is over by then and is skipped, and one from
    // 2000000 to 2040000 is taken. A frame without an end time (-1) is taken as it comes.
    QObject::connect(&generator, &NBGstPlayer::frameChanged, &loop, [&](const QVideoFrame &frame) {
        // The frame shown at the time, not the first one before the seek.
        if (frame.endTime() >= 0 && frame.endTime() <= wanted)
            return;
        picture = frame.toImage();
        loop.quit();
    });
    QTimer::singleShot(kStillTimeoutMs, &loop, [&] {
        *error = QStringLiteral("No picture came in time.");
        loop.quit();
    });
    generator.setSource(path);
    // Blocks the caller but goes on handling events, so a movie's state may have changed when this
    // returns.
    loop.exec();
    if (picture.isNull() && error->isEmpty())
        *error = QStringLiteral("The picture could not be read.");
    return picture;
}

} // namespace

void NBMovie::DeleteLater::later(QObject *object)
{
    // Signals are cut first: a player given up lives on until the event loop deletes it, and must
    // no longer reach the movie.
    object->disconnect();
    object->deleteLater();
}

NBMovie::NBMovie()
{
    m_timeObserver.setInterval(250);
    connect(&m_timeObserver, &QTimer::timeout, this, &NBMovie::postTimeChange);
    m_backwardScan.setInterval(kScanStepMs);
    connect(&m_backwardScan, &QTimer::timeout, this, &NBMovie::scanBackward);
    m_loadDeadline.setSingleShot(true);
    m_loadDeadline.setInterval(kLoadTimeoutMs);
    connect(&m_loadDeadline, &QTimer::timeout, this, [this] { assetLoaded(false); });
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kRetryDelayMs);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { retry(m_retryPlays); });
}

std::unique_ptr<NBMovie> NBMovie::initWithUrl(const QString &path)
{
    std::unique_ptr<NBMovie> movie(new NBMovie);
    if (!movie->loadMovieFromUrl(path)) {
        LogNotLoaded(path);
        return nullptr;
    }
    return movie;
}

std::unique_ptr<NBMovie> NBMovie::initForNote(const QString &path, const QString &noteGuid)
{
    std::unique_ptr<NBMovie> movie = initWithUrl(path);
    if (movie)
        movie->m_noteGuid = noteGuid;
    return movie;
}

NBMovie::~NBMovie()
{
    m_retryTimer.stop();
    // The release below must not be refused, nor the callback be handed a movie that is being
    // destroyed.
    keepsPlayer = nullptr;
    releasePlayer();
}

bool NBMovie::loadMovieFromUrl(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isReadable())
        return false;
    // retry passes m_path itself as path, so path must not be read as the old value after this
    // assignment.
    m_path = file.absoluteFilePath();
    m_ready = false;
    // Decoding up to the first picture and sound tells the file's length
    // and streams, and fails on a damaged file; nothing is shown or heard.
    m_asset.reset(new NBGstPlayer(false, false));
    connect(m_asset.get(), &NBGstPlayer::loaded, this, [this] { assetLoaded(true); });
    connect(m_asset.get(), &NBGstPlayer::failed, this, [this] { assetLoaded(false); });
    m_asset->setSource(m_path);
    m_loadDeadline.start();
    return true;
}

// Called by whichever comes first of the player's loaded, its failed and the deadline; a late one
// finds m_asset gone and does nothing. After a failure m_duration and m_hasVideo keep what an
// earlier load found, which retry builds on.
void NBMovie::assetLoaded(bool loaded)
{
    if (!m_asset)
        return;
    m_loadDeadline.stop();
    if (loaded) {
        m_duration = m_asset->duration() > 0 ? m_asset->duration() / 1000.0 : 0;
        m_hasVideo = m_asset->hasVideo();
    } else {
        LogNotLoaded(m_path);
    }
    // What the file holds is known: its pipeline is not kept.
    m_asset.reset();
    m_ready = loaded;
    // Posted before the wanted player is made: a listener that calls play() here makes it itself,
    // which also clears m_playerWanted.
    if (loaded)
        platform::Center().postNotification(kMovieReadyNotification, this);
    if (loaded && m_playerWanted)
        createPlayer();
}

void NBMovie::createPlayer()
{
    if (m_player)
        return;
    // Before the file has loaded it is not known whether a picture is to be
    // shown: the player is made once it has.
    m_playerWanted = !m_ready;
    if (m_ready)
        makePlayer();
}

void NBMovie::makePlayer()
{
    // Only a file with a picture gets a picture output.
    m_player.reset(new NBGstPlayer(m_hasVideo, true));
    NBGstPlayer *player = m_player.get();
    connect(player, &NBGstPlayer::frameChanged, this, [this](const QVideoFrame &frame) {
        m_frame = frame;
        // Microseconds to seconds: 40000 to 80000 gives 0.04, the length of one step. A frame
        // without usable times leaves the last length standing.
        if (frame.startTime() >= 0 && frame.endTime() > frame.startTime())
            m_frameDuration = (frame.endTime() - frame.startTime()) / 1e6;
        Q_EMIT frameChanged();
    });
    connect(player, &NBGstPlayer::loaded, this, &NBMovie::playerLoaded);
    connect(player, &NBGstPlayer::failed, this, &NBMovie::itemFailed);
    connect(player, &NBGstPlayer::endOfMedia, this, &NBMovie::finishedPlaying);
    connect(player, &NBGstPlayer::playingChanged, this, [this](bool playing) {
        if (playing)
            m_timeObserver.start();
        else
            m_timeObserver.stop();
    });
    m_player->setSource(m_path);
}

void NBMovie::releasePlayer()
{
    if (m_player && keepsPlayer && keepsPlayer(*this))
        return;
    m_playerWanted = false;
    m_timeObserver.stop();
    m_backwardScan.stop();
    m_player.reset();
    m_frame = QVideoFrame();
    m_readyToPlay = false;
}

void NBMovie::playerLoaded()
{
    m_readyToPlay = true;
    platform::Center().postNotification(kMovieReadyNotification, this);
    if (m_playPending) {
        m_playPending = false;
        m_player->play();
    }
}

void NBMovie::itemFailed(const QString &reason)
{
    if (!m_noteGuid.isEmpty() && dropFromCache)
        dropFromCache(*this);
    // The count before this failure decides: 0, 1 and 2 are retried, the fourth failure finds 3
    // and gives up. Nothing resets the count, so the limit holds for the movie's whole life.
    const uint64_t failuresBefore = m_retryCount++;
    if (!m_noteGuid.isEmpty() && failuresBefore < kMostRetries && noteIsShown && noteIsShown(*this)) {
        m_retryPlays = m_playPending;
        m_retryTimer.start();
        return;
    }
    LogString(QStringLiteral("Media play (%1) failed: %2").arg(m_noteGuid, reason));
    // Cleared for good, so that a failed player is not kept because its note is the current one.
    keepsPlayer = nullptr;
    releasePlayer();
    m_playPending = false;
}

void NBMovie::retry(bool playWhenReady)
{
    // retry can also be called from outside while the timer runs; the file would then be reloaded
    // a second time.
    m_retryTimer.stop();
    releasePlayer();
    if (!loadMovieFromUrl(m_path))
        return;
    m_playPending = playWhenReady;
    // With the picture the file had: a file that no longer loads fails in
    // the player, which counts it.
    if (!m_player)
        makePlayer();
}

void NBMovie::finishedPlaying()
{
    m_backwardScan.stop();
    postTimeChange();
}

void NBMovie::postTimeChange()
{
    platform::Center().postNotification(kMovieTimeChangeNotification, this);
}

bool NBMovie::atEnd() const
{
    // The player's flag also serves files of unknown length; the comparison covers a seek right to
    // the end, as unwind makes. A length of 12.345 s is reached at 12345.
    return m_player && (m_player->atEnd() || (m_duration > 0 && m_player->position() >= Milliseconds(m_duration)));
}

void NBMovie::play()
{
    start(true);
}

void NBMovie::playFromTime(double seconds)
{
    seekToTime(seconds);
    start(false);
}

void NBMovie::start(bool restartAtEnd)
{
    if (!m_ready)
        return;
    if (!m_readyToPlay) {
        // The player's readiness starts it.
        createPlayer();
        m_playPending = true;
        return;
    }
    if (restartAtEnd && atEnd())
        rewind();
    m_player->setPlaybackRate(1);
    m_player->play();
}

void NBMovie::pause()
{
    m_backwardScan.stop();
    if (m_player)
        m_player->pause();
}

void NBMovie::rewind()
{
    pause();
    if (m_player) {
        m_player->setPosition(0);
        postTimeChange();
    }
}

void NBMovie::unwind()
{
    pause();
    // An unknown length is 0, and seeking to it would jump to the start instead.
    if (m_player && m_duration != 0) {
        m_player->setPosition(Milliseconds(m_duration));
        postTimeChange();
    }
}

bool NBMovie::isPlaying() const
{
    return m_player && (m_player->isPlaying() || m_backwardScan.isActive());
}

double NBMovie::currentTime() const
{
    return m_player ? m_player->position() / 1000.0 : 0;
}

void NBMovie::seekToTime(double seconds)
{
    if (!m_player || m_player->position() == Milliseconds(seconds))
        return;
    // step pauses the player, goes back one picture and posts a time change of its own; for a file
    // without pictures it does nothing.
    if (atEnd())
        step(-1);
    m_player->setPosition(std::clamp<qint64>(Milliseconds(seconds), 0, Milliseconds(m_duration)));
    postTimeChange();
}

void NBMovie::step(int count)
{
    // A step is one picture long; a file without pictures has none.
    if (!m_player || m_frameDuration <= 0 || count == 0)
        return;
    m_backwardScan.stop();
    // Paused before the position is read, so that it is the last one sought and steps add up: at
    // 0.04 s a picture, 3 steps from 1000 lead to 1120.
    m_player->pause();
    const qint64 target = m_player->position() + Milliseconds(count * m_frameDuration);
    m_player->setPosition(std::clamp<qint64>(target, 0, Milliseconds(m_duration)));
    postTimeChange();
}

void NBMovie::setSpeed(double rate)
{
    if (!m_player)
        return;
    m_backwardScan.stop();
    if (rate == 0) {
        m_player->pause();
        return;
    }
    if (rate > 0) {
        m_player->setPlaybackRate(rate);
        m_player->play();
        return;
    }
    // The player plays forward only: seek back in steps as fast.
    m_player->pause();
    // At -2 a tick goes back 200 ms, ten times a second: twice normal speed.
    m_scanRate = rate;
    m_backwardScan.start();
}

void NBMovie::scanBackward()
{
    if (!m_player) {
        m_backwardScan.stop();
        return;
    }
    const qint64 target = m_player->position() + qint64(m_scanRate * kScanStepMs);
    m_player->setPosition(std::max<qint64>(target, 0));
    postTimeChange();
    // From 150 at a rate of -2 the target is -50: the start is shown and the scan ends there.
    if (target <= 0)
        m_backwardScan.stop();
}

double NBMovie::volume() const
{
    return m_player ? m_player->volume() : 1.0;
}

void NBMovie::setVolume(double volume)
{
    if (m_player)
        m_player->setVolume(volume);
}

QSizeF NBMovie::naturalSize() const
{
    // The track headers tell it also before the file has loaded.
    if (m_ready && !m_hasVideo)
        return QSizeF();
    const auto tracks = ReadVideoTrackHeaders(m_path);
    if (tracks.empty()) {
        if (!m_hasVideo)
            return QSizeF();
        if (m_pictureSize.isEmpty()) {
            QString error;
            // Without track headers a picture has to be decoded, which can hold the caller up for
            // ten seconds. The size is kept for later calls; an empty one does not count, so a
            // failure is tried again.
            m_pictureSize = GrabFrame(m_path, 0, &error).size();
        }
        return m_pictureSize;
    }
    float width = 0;
    float height = 0;
    for (const NBVideoTrackHeader &track : tracks) {
        // Width and height are taken separately: tracks of 640x480 and 320x600 give 640x600. A
        // turned track counts with its sides swapped.
        width = std::max(width, float(track.turned ? track.height : track.width));
        height = std::max(height, float(track.turned ? track.width : track.height));
    }
    return QSizeF(width, height);
}

std::shared_ptr<BWImage> NBMovie::stillImage(bool fromStart)
{
    QString error;
    const QImage picture = GrabFrame(m_path, fromStart || !m_player ? 0 : currentTime(), &error);
    if (picture.isNull()) {
        LogString(QStringLiteral("Image generation failed for %1. %2").arg(m_noteGuid, error));
        return nullptr;
    }
    return BWImage::initWithCGImage(picture, QSizeF(picture.size()));
}
