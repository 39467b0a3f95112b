/*
 * Runs the one recording or playback that is current. m_noteGuid names its note, a non-empty
 * m_recordingGuid marks a recording, and m_status tells whether it is under way or idle. record()
 * makes the note and its view and starts the recorder, which reports back through
 * recordingWillStart(), elapsedTime(double) and recordingDidStop(); the last one swaps in a view
 * for the finished file. Movies on pages report through movieChange(), which makes a playing movie
 * current and turns pages at checkpoints. releaseMovie() forgets the current note.
 */
#include "Controllers/NBVideoController.h"

#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Core/fileSupport.h"
#include "Media/NBMovie.h"
#include "Model/NBFileRef.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBNotebookRegistry.h"
#include "Model/NBPage.h"
#include "Model/NBPageLayout.h"
#include "Model/NBUndo.h"
#include "Views/NBNoteMovieMaker.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"
#include "Views/NBPageViewOwner.h"
#include "Views/NBPlaybackControl.h"
#include "Views/NBVideoNoteView.h"

#include "NotificationCenter.h"
#include "bwLog.h"
#include "bwStrings.h"
#include "bwUniqueName.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Undo step of a recording: action and descriptors.
constexpr int32_t kUndoAddNote = 101;
constexpr int32_t kUndoVideoRecording = 9;
constexpr int32_t kUndoAudioRecording = 10;
// A recording note's least origin.
constexpr float kLeastX = 8;
constexpr float kLeastY = 11;
constexpr double kAudioNoteWidth = 100;
// A checkpoint is followed when playback passed it within this many seconds.
constexpr double kCheckpointReach = 1.0;

// Null for an empty guid, without a registry of open notebooks, or when the element is in none of
// them.
NBNotebook *OpenNotebookHolding(const QString &elementGuid)
{
    NBOpenNotebooks *open = OpenNotebooks();
    return open && !elementGuid.isEmpty() ? dynamic_cast<NBNotebook *>(open->notebookForElementGuid(elementGuid))
                                          : nullptr;
}

NBPageView *PageViewOf(const NBNotebook &notebook)
{
    auto *owner = dynamic_cast<NBPageViewOwner *>(notebook.windowController());
    return owner ? owner->pageView() : nullptr;
}

void BringForward(const NBNotebook &notebook)
{
    if (NBPageView *pageView = PageViewOf(notebook)) {
        pageView->window()->raise();
        pageView->window()->activateWindow();
    }
}

void Save(NBNotebook &notebook, const std::shared_ptr<NBElement> &element)
{
    if (notebook.storage() && element)
        notebook.storage()->saveElement(element);
}

} // namespace

NBVideoController &NBVideoController::sharedInstance()
{
    // Never destroyed: quitting waits on it.
    static NBVideoController *controller = new NBVideoController;
    return *controller;
}

// The maker gets a function rather than a guid, so it reads the note that is current when it asks.
// When the control moves playback, the checkpoint index is cleared, so the next movieChange()
// judges the new position afresh.
void NBVideoController::install(NBNoteMovieMaker &maker)
{
    SetRecordingHost(this);
    SetCameraPreviewSource(this);
    if (NBAppController *application = NBAppController::current())
        application->setRecordingCoordinator(this);
    maker.playbackNoteGuid = [this] { return m_noteGuid; };
    NBPlaybackControl::setPlaybackMovedHook([this] { m_nextCheckpointIndex = kNoCheckpoint; });
}

void NBVideoController::nudgeAVControl()
{
    platform::Center().postNotification(kAudioVideoNotification, nullptr);
}

// Empty when no folder is known; record() then gives up before it has stopped or made anything.
QString NBVideoController::externalRecordingPath(bool video, const QString &extension)
{
    const QString &chosen = NBPrefController::sharedInstance().recordingPath();
    const QString folder = chosen.isEmpty() ? NotebookFolderPath() : chosen;
    if (folder.isEmpty())
        return QString();
    return UniqueFileName(folder, VideoFileName(video, QDateTime::currentDateTime()), extension);
}

void NBVideoController::record(NBPageView &pageView, bool video)
{
    const std::shared_ptr<NBPage> page = pageView.page();
    NBNotebook *notebook = pageView.notebook();
    if (!page || !notebook)
        return;
    const QString fileGuid = guidString();
    const QString path = externalRecordingPath(video, video ? QStringLiteral("mov") : QStringLiteral("m4a"));
    if (path.isEmpty())
        return;
    m_nextCheckpointIndex = kNoCheckpoint;
    NBRecorder &recorder = NBRecorder::sharedInstance();
    // The command ends a running recording; a paused one ends and a new one starts.
    const bool wasRecording = !m_recordingGuid.isEmpty();
    // Both flags are read before stop(), which can clear the recording guid and end the pause.
    // Playback under way is stopped as well, but does not keep a recording from starting.
    const bool wasPaused = wasRecording && recorder.isPaused();
    stop(true);
    if (wasRecording && !wasPaused)
        return;

    const NBPrefController &preferences = NBPrefController::sharedInstance();
    recorder.setChoices({preferences.preferredAudioGuid(), preferences.preferredVideoGuid(),
                         preferences.videoSizeIndex()});
    // The recorder is set up first, so a failure here leaves no note on the page and no undo step.
    if (video ? !recorder.setupVideoRecorder(this, path) : !recorder.setupAudioRecorder(this, path))
        return;
    const int32_t type = video ? kNoteTypeVideo : kNoteTypeAudio;
    const QPointF position = pageView.insertionPoint(type);
    const std::shared_ptr<NBFileRef> fileRef = NBFileRef::fileRefWithPath(path, *notebook, fileGuid, QString());
    SetUndoSingle(NIL_UNDO_ID, kUndoAddNote, video ? kUndoVideoRecording : kUndoAudioRecording, page->guid());
    const auto note = std::dynamic_pointer_cast<NBVideoNote>(_CreateAndRegisterNote(*page, type));
    NBNoteView *view = nullptr;
    if (note && fileRef) {
        note->setFileRef(fileRef);
        if (auto *audio = dynamic_cast<NBAudioNote *>(note.get()))
            audio->setDisplayText(QStringLiteral("Recording…"));
        note->setRecording(true);
        const QSizeF size = video ? recorder.previewSize(true) : QSizeF(kAudioNoteWidth, AudioNoteContentHeight());
        const float x = float(position.x());
        const float y = float(position.y());
        // A coordinate that is NaN or below the least becomes the least: an x of 3 turns into 8, a
        // y of NaN into 11, and an x of 120 stays. Snapping to the grid may still move the frame
        // afterwards.
        QRectF frame(QPointF(std::isnan(x) ? kLeastX : std::max(kLeastX, x), std::isnan(y) ? kLeastY : std::max(kLeastY, y)),
                     size);
        SnapRectangleToGrid(page->pageGrid(), false, false, false, frame);
        // The view made next knows that it shows the recording note.
        m_noteGuid = m_recordingGuid = note->guid();
        view = NBNoteView::viewForNote(note, frame.topLeft());
        if (view)
            view->setNoteFrame(frame);
    }
    if (!view) {
        // Cleared before the recorder is stopped, so that a recordingDidStop() it sends finds
        // nothing to finish.
        m_noteGuid.clear();
        m_recordingGuid.clear();
        recorder.stop(true);
        return;
    }
    pageView.installNote(view);
    view->ensureSelectionVisible();
    note->setNeedsSizeSet(true);
    m_pageGuid = page->guid();
    m_notebookGuid = notebook->guid();
    // Here the value does not matter, only that it is not empty; recordingWillStart() replaces it
    // again.
    m_recordingGuid = guidString();
    m_recordingPath = path;
    note->setRecording(true);
    Save(*notebook, fileRef);
    Save(*notebook, note);
    Save(*notebook, page);
    m_videoRecording = video;
    m_elapsedSeconds = -1;
    recorder.start();
    nudgeAVControl();
}

// Ends playback or recording, whichever is current. A stopped movie stays current, so play() can
// go on with it; a recording ends in recordingDidStop(), which lets go of everything.
void NBVideoController::stop(bool force)
{
    if (m_noteGuid.isEmpty())
        return;
    NBRecorder &recorder = NBRecorder::sharedInstance();
    const bool recording = !m_recordingGuid.isEmpty();
    // An idle status alone does not mean that nothing is going on: with a recording guid it is a
    // paused recording, which has to go on to the recorder below.
    if (m_status == kPlaying || (!recording && m_status == kIdle)) {
        if (m_status == kPlaying && m_currentMovie)
            m_currentMovie->stop();
        if (std::exchange(m_status, kIdle) != kIdle)
            nudgeAVControl();
        return;
    }
    const bool paused = recorder.isPaused();
    // A paused recording is finished here, without waiting for the recorder.
    if (!recorder.stop(force) || paused)
        recordingDidStop();
    m_status = kIdle;
    nudgeAVControl();
}

void NBVideoController::pause()
{
    if (!m_recordingGuid.isEmpty()) {
        // A recorder that cannot pause ends the recording instead. After a real pause the guid is
        // kept, and a guid together with kIdle is what commandNameForPlay() offers to resume.
        if (!NBRecorder::sharedInstance().pause())
            stop(false);
    } else if (m_currentMovie) {
        m_currentMovie->stop();
    }
    m_status = kIdle;
    nudgeAVControl();
}

void NBVideoController::startPlaying()
{
    m_nextCheckpointIndex = kNoCheckpoint;
    m_currentMovie->play();
    m_status = kPlaying;
    nudgeAVControl();
}

// Without a note, the paused recording resumes if there is one, or else the current movie plays. A
// note brings its own movie, and setCurrentMovie() first ends whatever was current; a note with no
// movie leaves nothing to play.
void NBVideoController::play(NBVideoNote *note)
{
    if (note) {
        setCurrentMovie(std::dynamic_pointer_cast<NBMovie>(note->movie()));
        if (m_recordingGuid.isEmpty()) {
            if (m_currentMovie)
                startPlaying();
            return;
        }
    } else if (m_recordingGuid.isEmpty()) {
        if (m_currentMovie)
            startPlaying();
        return;
    }
    if (NBRecorder::sharedInstance().resume())
        m_status = kRecording;
    else
        stop(true);
    nudgeAVControl();
}

void NBVideoController::rewind()
{
    if (m_currentMovie)
        m_currentMovie->rewind();
    // The position jumped, so the last checkpoint followed no longer counts.
    m_nextCheckpointIndex = kNoCheckpoint;
}

void NBVideoController::unwind()
{
    if (m_currentMovie)
        m_currentMovie->unwind();
    m_nextCheckpointIndex = kNoCheckpoint;
}

void NBVideoController::jumpToHostPage()
{
    if (m_noteGuid.isEmpty())
        return;
    NBNotebook *notebook = OpenNotebookHolding(m_noteGuid);
    if (!notebook)
        return;
    NBPageView *pageView = PageViewOf(*notebook);
    if (pageView && pageView->page() && pageView->page()->guid() == m_pageGuid)
        BringForward(*notebook);
    else if (NBNotebookManager *manager = NBNotebookManager::current())
        manager->selectPageByGuid(m_pageGuid);
    platform::Center().postNotification(QStringLiteral("hfquilo.selectText"),
                                        dynamic_cast<QObject *>(notebook->windowController()),
                                        {{QStringLiteral("text_note"), m_noteGuid}});
}

bool NBVideoController::attachPreview(QVideoSink &sink)
{
    return NBRecorder::sharedInstance().attachPreview(sink);
}

void NBVideoController::stopVideoForNotebook(const QString &guid)
{
    if (!m_noteGuid.isEmpty() && m_notebookGuid == guid)
        stopVideoForNote(m_noteGuid);
}

// noteGuid may be a reference to m_noteGuid itself, as stopVideoForNotebook() passes it. stop()
// can empty that member, so noteGuid must not be read after it.
void NBVideoController::stopVideoForNote(const QString &noteGuid)
{
    if (m_noteGuid.isEmpty() || m_noteGuid != noteGuid)
        return;
    stop(true);
    if (m_currentMovie)
        unregisterMovie(*m_currentMovie);
    releaseMovie();
}

// Forgets the note and drops the movie, but leaves m_status and the movie's observer alone; those
// are up to the caller.
void NBVideoController::releaseMovie()
{
    m_noteGuid.clear();
    m_pageGuid.clear();
    m_notebookGuid.clear();
    m_recordingGuid.clear();
    m_recordingPath.clear();
    m_currentMovie.reset();
    nudgeAVControl();
}

void NBVideoController::unregisterMovie(const NBMovie &movie)
{
    platform::Center().removeObserver(this, kMovieTimeChangeNotification, &movie);
    nudgeAVControl();
}

// Taken by value, so the movie lives on when the members are cleared on the way. With null, the
// old movie or recording is ended and nothing takes its place.
void NBVideoController::setCurrentMovie(std::shared_ptr<NBMovie> movie)
{
    const bool recording = !m_recordingGuid.isEmpty();
    if (m_currentMovie || recording) {
        stop(true);
        // The recorder may report the end only later, so the recording is finished at once. If
        // stop() already did that, both guids are empty and the call returns without effect.
        if (recording) {
            // Finished without bringing its window forward.
            m_suppressJump = true;
            recordingDidStop();
            m_suppressJump = false;
        }
        // Looked up before releaseMovie() empties m_noteGuid; the copy in old keeps the movie
        // alive past that call too.
        const auto oldNote = std::dynamic_pointer_cast<NBNote>(OpenElementForGuid(m_noteGuid));
        NBNotebook *notebook = OpenNotebookHolding(m_noteGuid);
        NBPageView *pageView = notebook ? PageViewOf(*notebook) : nullptr;
        const std::shared_ptr<NBMovie> old = m_currentMovie;
        const bool shown = oldNote && pageView && pageView->noteView(oldNote.get());
        releaseMovie();
        // Nothing will show it any more.
        if (old && !shown) {
            // A movie still on view keeps its observer and player, so starting it there again
            // reaches movieChange().
            unregisterMovie(*old);
            old->releasePlayer();
        }
    }
    m_currentMovie = std::move(movie);
    if (m_currentMovie) {
        m_noteGuid = m_currentMovie->noteGuid();
        if (NBNotebook *notebook = OpenNotebookHolding(m_noteGuid)) {
            const std::shared_ptr<NBElement> note = notebook->elementForGuid(m_noteGuid, kElementNote);
            const std::shared_ptr<NBElement> page = note ? note->parent() : nullptr;
            m_pageGuid = page ? page->guid() : QString();
            m_notebookGuid = notebook->guid();
        }
    }
    m_nextCheckpointIndex = kNoCheckpoint;
}

void NBVideoController::registerForNotifications(const std::shared_ptr<NBMovie> &movie, const NBNote &note)
{
    if (!movie)
        return;
    // Once, however often its view is placed.
    platform::Center().removeObserver(this, kMovieTimeChangeNotification, movie.get());
    // The callback holds the movie weakly: an observer that owned it would keep the movie of a
    // closed page alive.
    platform::Center().addObserver(this, kMovieTimeChangeNotification, movie.get(),
                                   [this, watched = std::weak_ptr<NBMovie>(movie)](const platform::Notification &) {
                                       if (const std::shared_ptr<NBMovie> changed = watched.lock())
                                           movieChange(changed);
                                   });
    // A page shown again continues where its movie was left.
    if (m_currentMovie && m_status == kIdle && m_currentMovie->noteGuid() == note.guid()) {
        // elapsedTime() still reads the old movie here, so the seek comes before the switch: if
        // the old one was left at 42 seconds, the new one is set to 42.
        movie->seekToTime(elapsedTime());
        if (movie != m_currentMovie) {
            // Done separately, because setCurrentMovie() leaves a movie registered while its note
            // has a view.
            unregisterMovie(*m_currentMovie);
            setCurrentMovie(movie);
        }
    }
    nudgeAVControl();
}

void NBVideoController::unregisterForNotifications(const NBMovie &movie)
{
    // The current movie stays observed when its view goes, so its playback is still followed while
    // another page is shown.
    if (m_currentMovie.get() != &movie)
        unregisterMovie(movie);
}

void NBVideoController::movieChange(const std::shared_ptr<NBMovie> &movie)
{
    if (m_currentMovie != movie) {
        if (!movie->isPlaying())
            return;
        setCurrentMovie(movie);
    }
    m_elapsedSeconds = int64_t(movie->currentTime());
    m_status = movie->isPlaying() ? kPlaying : kIdle;
    nudgeAVControl();
    // No page is turned while a mouse button is down, so a click or drag in progress keeps its
    // page.
    if (QApplication::mouseButtons() != Qt::NoButton)
        return;
    if (NBNotebook *notebook = OpenNotebookHolding(m_noteGuid); notebook && notebook->guid() == m_notebookGuid)
        followCheckpoint(*notebook);
}

void NBVideoController::followCheckpoint(NBNotebook &notebook)
{
    const auto note = std::dynamic_pointer_cast<NBVideoNote>(notebook.elementForGuid(m_noteGuid, kElementNote));
    if (!note || note->ignoreCheckpoints() || note->checkpoints().empty())
        return;
    const std::vector<NBCheckpoint> &checkpoints = note->checkpoints();
    // Searches backwards for the last checkpoint at or before the whole second reached, which
    // relies on the list being in order of time. With times 5, 12 and 30 and playback at 12.6, the
    // 12 is found and next becomes 2, the index of the 30.
    auto passed = std::find_if(checkpoints.rbegin(), checkpoints.rend(),
                               [this](const NBCheckpoint &checkpoint) { return checkpoint.time <= double(m_elapsedSeconds); });
    if (passed == checkpoints.rend() || passed->noteGuid.isEmpty())
        return;
    const uint64_t next = uint64_t(checkpoints.rend() - passed);
    if (m_nextCheckpointIndex == next)
        return;
    // Noted before the reach is tested, so a checkpoint that was jumped over is settled once.
    // After a seek from 3 to 20, the 12 lies 8 seconds back and is not followed, and the seconds
    // before 30 do not ask again.
    m_nextCheckpointIndex = next;
    // Only a checkpoint that playback passed, not one a seek jumped over.
    if (elapsedTime() - passed->time > kCheckpointReach)
        return;
    const auto text = std::dynamic_pointer_cast<NBNote>(notebook.elementForGuid(passed->noteGuid, kElementNote));
    const auto page = text ? std::dynamic_pointer_cast<NBPage>(text->parent()) : nullptr;
    NBNotebookManager *manager = NBNotebookManager::current();
    if (!page || !manager || !manager->selectPage(page))
        return;
    SelectSingleNote(text.get(), kSelectFocusNote);
    if (NBPageView *pageView = PageViewOf(notebook))
        if (NBNoteView *view = pageView->noteView(text.get()))
            view->ensureSelectionVisible();
}

void NBVideoController::textNoteCreated(const QString &noteGuid, NBNotebook &notebook)
{
    if (NBPrefController::sharedInstance().makeAVCheckpoints())
        newCheckpointFor(noteGuid, notebook);
}

// Works while a recording is paused as well, since the guid stays set. The time is the last whole
// second reported, so a note made at 75.8 gets 75.
void NBVideoController::newCheckpointFor(const QString &textNoteGuid, NBNotebook &notebook)
{
    if (m_recordingGuid.isEmpty())
        return;
    const auto recording = std::dynamic_pointer_cast<NBVideoNote>(notebook.elementForGuid(m_noteGuid, kElementNote));
    if (!recording)
        return;
    recording->newCheckpoint(textNoteGuid, double(m_elapsedSeconds));
    Save(notebook, recording);
}

QString NBVideoController::commandNameForPlay(const NBNote &note, QString *action) const
{
    // Pause for the current note while it plays or records; Resume when it is idle with a
    // recording guid, so paused; Play for a finished recording and for any other note.
    const bool current = !m_noteGuid.isEmpty() && m_noteGuid == note.guid();
    if (current && m_status != kIdle) {
        *action = QStringLiteral("pause");
        return QStringLiteral("Pause");
    }
    *action = QStringLiteral("play");
    return current && !m_recordingGuid.isEmpty() ? QStringLiteral("Resume") : QStringLiteral("Play");
}

bool NBVideoController::isRecordingNote(const NBNote &note) const
{
    return !m_recordingGuid.isEmpty() && m_noteGuid == note.guid();
}

double NBVideoController::elapsedTime() const
{
    if (!m_recordingGuid.isEmpty())
        return NBRecorder::sharedInstance().elapsedTime();
    return m_currentMovie ? m_currentMovie->currentTime() : 0;
}

double NBVideoController::duration() const
{
    // A recording is as long as it has run so far. With nothing loaded, 0 / 0.0001 gives a caller
    // 0 instead of a division by zero.
    double seconds = 0;
    if (!m_recordingGuid.isEmpty())
        seconds = NBRecorder::sharedInstance().elapsedTime();
    else if (m_currentMovie)
        seconds = m_currentMovie->duration();
    // Callers divide by it.
    return seconds == 0 ? 0.0001 : seconds;
}

void NBVideoController::recordingWillStart()
{
    m_recordingGuid = guidString();
    m_elapsedSeconds = 0;
    m_status = kRecording;
    nudgeAVControl();
}

void NBVideoController::elapsedTime(double seconds)
{
    m_elapsedSeconds = int64_t(seconds);
    nudgeAVControl();
}

// Finishes the recording, whether the recorder, stop() or setCurrentMovie() calls. The recording
// guid is cleared first, so a second call returns at once and the view made below no longer sees a
// recording note.
void NBVideoController::recordingDidStop()
{
    if (m_noteGuid.isEmpty() || m_recordingGuid.isEmpty())
        return;
    m_status = kIdle;
    m_recordingGuid.clear();
    NBNotebook *notebook = OpenNotebookHolding(m_noteGuid);
    if (notebook && notebook->guid() != m_notebookGuid)
        notebook = nullptr;
    const std::shared_ptr<NBElement> page = notebook ? notebook->elementForGuid(m_pageGuid, kElementPage) : nullptr;
    const auto note =
        notebook ? std::dynamic_pointer_cast<NBVideoNote>(notebook->elementForGuid(m_noteGuid, kElementNote)) : nullptr;
    // The note, its page or its notebook can be gone by now; then the members are cleared and the
    // recorded file is left where it is.
    if (!page || !note) {
        releaseMovie();
        return;
    }
    note->setRecording(false);
    if (auto *audio = dynamic_cast<NBAudioNote *>(note.get()))
        audio->setDisplayText(QString());
    const auto fileRef = std::dynamic_pointer_cast<NBFileRef>(note->fileRef());
    bool good = QFileInfo::exists(m_recordingPath);
    if (!good) {
        LogString(QStringLiteral("Recording file not found 1"));
    } else {
        QString verified;
        BWError error;
        good = fileRef && fileRef->verify(&verified, &error);
        if (!good)
            LogString(QStringLiteral("Recording file not found 2"));
    }
    if (NBPageView *pageView = PageViewOf(*notebook)) {
        pageView->invalidateNoteCasing(note.get());
        pageView->deleteNoteView(note.get());
    }
    // The view made next sizes the note from the finished movie.
    note->setFrame(QRectF(note->frame().topLeft(), QSizeF(0, 0)));
    note->setNeedsSizeSet(true);
    note->setDirty(true);
    if (!m_suppressJump)
        BringForward(*notebook);
    // Comes before the saving, so that the size the new view gives the note is stored too.
    updateRecordingNote(*notebook, *note, !m_suppressJump);
    if (good) {
        Save(*notebook, fileRef);
        Save(*notebook, note);
    } else {
        // With no usable file the note stays on the page but lets go of its reference, and it is
        // not saved here.
        note->setFileRef(nullptr);
    }
    releaseMovie();
}

void NBVideoController::updateRecordingNote(NBNotebook &notebook, NBNote &note, bool jumpToPage)
{
    const auto shared = std::static_pointer_cast<NBNote>(note.shared_from_this());
    const auto page = std::dynamic_pointer_cast<NBPage>(note.parent());
    NBPageView *pageView = PageViewOf(notebook);
    if (pageView && page && pageView->page() == page) {
        if (NBNoteView *view = NBNoteView::viewForNote(shared, note.frame().topLeft()))
            pageView->installNote(view);
    } else if (jumpToPage && page) {
        if (NBNotebookManager *manager = NBNotebookManager::current())
            manager->selectPage(page);
    }
    // Asked again, because selectPage() may have changed what the view shows, or failed to.
    if (!pageView || pageView->page() != page)
        return;
    pageView->unselectAll();
    NotifyNotebookChange(&notebook, nullptr, QStringLiteral("lmb.selectionPriorityChange"), false);
    note.setSelected(true);
    NotifyNotebookChange(&notebook, nullptr, QStringLiteral("lmb.selectionPriorityChange"), false);
}

// Runs a nested event loop so that the recorder can finish, looking every 20 ms whether its
// session is gone. With 5000 it gives up after about 5 seconds and answers false if the session is
// still there. Other events are handled meanwhile, so state may have changed on return.
bool NBVideoController::waitUntilFinished(int milliseconds)
{
    if (!NBRecorder::sharedInstance().hasSession())
        return true;
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!NBRecorder::sharedInstance().hasSession())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return !NBRecorder::sharedInstance().hasSession();
}
