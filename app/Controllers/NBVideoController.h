#pragma once

#include "Controllers/NBAppController.h"
#include "Media/NBRecorder.h"
#include "Model/NBMediaNote.h"
#include "Views/NBMoviePreview.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class NBMovie;
class NBNote;
class NBNotebook;
class NBPageView;
class NBNoteMovieMaker;

// Posted with no object after every change of the coordinator's state.
inline const QString kAudioVideoNotification = QStringLiteral("hfquilo.audioVideo");

// The one coordinator of recording and playback. It turns the record
// command into a new audio or video note on the page shown, drives the
// recorder as its delegate and finishes the note when the recording ends.
// It keeps the current movie, whose transport the menus and note views
// drive, counts the seconds of the recording or playback, adds a checkpoint
// to the recording note for each text note made meanwhile, and during
// playback shows the text note of a checkpoint that playback passes. Every
// change is announced by "hfquilo.audioVideo". Main thread only.
class NBVideoController : public QObject,
                          public NBRecorderDelegate,
                          public NBRecordingCoordinator,
                          public NBRecordingHost,
                          public NBCameraPreviewSource
{
    Q_OBJECT

public:
    // Nothing playing or recording; the current movie plays; a recording runs.
    enum Status : int32_t { kIdle = 0, kPlaying = 1, kRecording = 2 };
    // No checkpoint followed.
    static constexpr uint64_t kNoCheckpoint = 0x7FFFFFFFFFFFFFFF;

    static NBVideoController &sharedInstance();
    // Makes the coordinator the one the model, quitting, the movies of notes
    // and the playback strips ask.
    void install(NBNoteMovieMaker &maker);

    // Starts a recording into a new note on the page view's page.
    void record(NBPageView &pageView, bool video);
    // Stops the recording or the playback of the current movie.
    void stop(bool force);
    // Forces the stop before the recorder reported its first second.
    void stop() { stop(m_elapsedSeconds <= 0); }
    // Pauses the recording (stops it when it cannot pause), or the playback.
    void pause();
    // Plays the note's movie; without a note resumes the recording, or plays
    // the current movie.
    void play(NBVideoNote *note);
    void rewind();
    void unwind();
    // Shows the page of the current movie or recording and selects its note.
    void jumpToHostPage();
    void stopVideoForNotebook(const QString &guid) override;
    void stopVideoForNote(const QString &noteGuid) override;
    // A video note's view is on a page view, or left its window.
    void registerForNotifications(const std::shared_ptr<NBMovie> &movie, const NBNote &note);
    void unregisterForNotifications(const NBMovie &movie);
    // While recording: a checkpoint of the recording note for the text note.
    void newCheckpointFor(const QString &textNoteGuid, NBNotebook &notebook);
    // The play item's title ("Play", "Pause", "Resume") and action.
    QString commandNameForPlay(const NBNote &note, QString *action) const;
    bool isRecordingNote(const NBNote &note) const;
    bool isPlaying(const NBMovie &movie) const { return m_currentMovie.get() == &movie; }
    double elapsedTime() const;
    // Never exactly 0.
    double duration() const;
    // A new file for a recording in the recording folder, named by the time.
    static QString externalRecordingPath(bool video, const QString &extension);

    Status status() const { return m_status; }
    int64_t elapsedSeconds() const { return m_elapsedSeconds; }
    uint64_t nextCheckpointIndex() const { return m_nextCheckpointIndex; }
    void setNextCheckpointIndex(uint64_t index) { m_nextCheckpointIndex = index; }
    const std::shared_ptr<NBMovie> &currentMovie() const { return m_currentMovie; }
    const QString &noteGuid() const { return m_noteGuid; }
    const QString &pageGuid() const { return m_pageGuid; }
    const QString &recordingGuid() const { return m_recordingGuid; }
    const QString &recordingPath() const { return m_recordingPath; }
    bool videoRecording() const { return m_videoRecording; }

    // The recorder's reports.
    void recordingWillStart() override;
    void elapsedTime(double seconds) override;
    void recordingDidStop() override;

    // Quitting and the model.
    QString notebookGuid() const override { return m_notebookGuid; }
    bool waitUntilFinished(int milliseconds) override;
    QString recordingNoteGuid() const override { return m_recordingGuid.isEmpty() ? QString() : m_noteGuid; }
    void textNoteCreated(const QString &noteGuid, NBNotebook &notebook) override;
    // The camera's picture of a video recording, for the note's view.
    bool attachPreview(QVideoSink &sink) override;

private:
    NBVideoController() = default;
    void nudgeAVControl();
    void setCurrentMovie(std::shared_ptr<NBMovie> movie);
    void releaseMovie();
    void unregisterMovie(const NBMovie &movie);
    void movieChange(const std::shared_ptr<NBMovie> &movie);
    void followCheckpoint(NBNotebook &notebook);
    void updateRecordingNote(NBNotebook &notebook, NBNote &note, bool jumpToPage);
    void startPlaying();

    Status m_status = kIdle;
    int64_t m_elapsedSeconds = 0;
    uint64_t m_nextCheckpointIndex = kNoCheckpoint;
    std::shared_ptr<NBMovie> m_currentMovie;
    QString m_noteGuid;
    QString m_pageGuid;
    QString m_notebookGuid;
    QString m_recordingGuid;
    QString m_recordingPath;
    bool m_videoRecording = false;
    bool m_suppressJump = false;
};
