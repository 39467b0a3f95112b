#include "Controllers/NBAppController.h"

#include "BWAlert.h"
#include "BWPreferences.h"
#include "Controllers/NBAppController_TerminateWatch.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Model/NBTagManager.h"
#include "OtherSources/uiUtilities.h"
#include "bwLog.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QSessionManager>
#include <QTimer>

// Quitting: nothing asks whether to save. Running work stops, background
// backups end, every notebook is saved with its due backup made at once, and
// then the shell's state, the preferences and every notebook's store are
// written. A notebook that cannot be saved refuses the quit; the user hears
// of it from the save-failure alert and the application goes on.
//
// The order differs from remembering first and saving then: the manager
// saves nothing once it knows the application is quitting, so the open
// notebooks are remembered only after the forced save has succeeded, and a
// refused quit leaves the manager saving as before.

namespace {

const QString kWaitingForBackups = QStringLiteral("Waiting for unfinished backups to complete\u2026");
// Above this size a backup takes long enough to show the status window.
constexpr qint64 kQuietBackupBytes = 50'000'000;
// How soon the quit looks again whether ended dialogs have returned.
constexpr int kDialogsEndingMilliseconds = 10;

// Ends every modal dialog and alert with no answer (a question then reads as
// declined); true when there was any.
bool EndModalDialogs()
{
    bool ended = false;
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
        ended = true;
    }
    return ended;
}

} // namespace

bool NBAppController::terminate()
{
    if (m_terminated)
        return true;
    if (!g_forceQuit)
        NormalizeUIState(nullptr, true);
    if (applicationShouldTerminate() == TerminateReply::Cancel)
        return false;
    applicationWillTerminate();
    m_terminated = true;
    Q_EMIT terminationReady();
    return true;
}

NBAppController::TerminateReply NBAppController::applicationShouldTerminate()
{
    if (g_forceQuit)
        return TerminateReply::Now;
    stopRecording();
    closeAllFloaters();
    NormalizeUIState(nullptr, true);
    waitForBackups();

    forceSave();
    if (SaveError()) {
        // The queued save-failure alert tells the user; the application goes on.
        stopProgress();
        return TerminateReply::Cancel;
    }
    // Remembering the notebooks marks the manager as quitting, after which it
    // saves nothing more: marked before the forced save, that save would
    // write nothing, and a cancelled quit would leave the application unable
    // to save. Marked only once the quit goes ahead, there is nothing to undo.
    m_manager->rememberNotebooks();
    makeDueBackups();
    stopProgress();
    return TerminateReply::Now;
}

void NBAppController::forceSave()
{
    // Due backups are made at once, not left to a queue that is about to stop.
    SetForcedBackup(true);
    m_manager->saveStartingWith(currentNotebook(), false, now());
    SetForcedBackup(false);
}

void NBAppController::stopRecording()
{
    if (!m_recording)
        return;
    const QString guid = m_recording->notebookGuid();
    if (guid.isEmpty())
        return;
    m_recording->stopVideoForNotebook(guid);
    if (!m_recording->waitUntilFinished(kRecordingFinishMilliseconds))
        LogString("The recording was not finished at quit");
}

void NBAppController::waitForBackups()
{
    QThreadPool &queue = m_manager->operationQueue();
    if (queue.activeThreadCount() == 0)
        return;
    startProgress(QStringLiteral("Quit"), kWaitingForBackups);
    queue.waitForDone();
}

void NBAppController::makeDueBackups()
{
    for (NBNotebook *notebook = m_manager->nextNotebook(nullptr); notebook; notebook = m_manager->nextNotebook(notebook)) {
        if (!notebook->shouldBackup(false, now()))
            continue;
        if (!fileStatusShowing() && QFileInfo(notebook->notebookPath()).size() > kQuietBackupBytes)
            startProgress(QStringLiteral("Quit"), kWaitingForBackups);
        notebook->backup();
    }
}

void NBAppController::applicationWillTerminate()
{
    if (g_forceQuit || m_willTerminateDone)
        return;
    m_willTerminateDone = true;
    // Windows closing from now on leave the notebooks' window state alone.
    m_manager->setWindowLockCount(m_manager->windowLockCount() + 1);
    delete std::exchange(m_purgeTimer, nullptr);
    delete std::exchange(m_saveTimer, nullptr);

    writeShellState();
    writeStylesDocument();
    for (const std::shared_ptr<NBNotebook> &notebook : m_manager->notebooks())
        notebook->prepareToClose(false);
    m_manager->preferences().finishWriting();
}

void NBAppController::writeShellState()
{
    BWPreferences &store = m_manager->preferences();
    QVariantList order;
    for (const NBNotebook *notebook : notebooksFrontToBack())
        order.append(notebook->guid());
    if (!order.isEmpty())
        store.setObject(order, QStringLiteral("hfquilo.windowOrder"));
    if (m_preferences)
        m_preferences->savePreferences();
    BWWindowTabManager::sharedInstance().saveStateToPrefs(store);
    if (m_tags)
        m_tags->saveTags();
    if (!m_favoriteNotebooks.isEmpty())
        store.setObject(m_favoriteNotebooks, QStringLiteral("hfquilo.favorites"));
    if (!m_pageEditHistory.isEmpty()) {
        refreshPageEditHistory();
        store.setObject(m_pageEditHistory, QStringLiteral("hfquilo.pageHistory"));
    }
    saveRecentTemplates(store);
}

void NBAppController::catchTerminateSignal()
{
    m_catchingTerminate = NBTerminateWatch::start([this] { terminateSignalArrived(); });
}

void NBAppController::terminateSignalArrived()
{
    NBTerminateWatch::taken();
    // Quitting inside a dialog's own loop would come back, with every
    // notebook closed, into the code that opened the dialog. The dialogs end
    // first, alerts are only logged from now on, and the quit runs once the
    // code that opened them has returned.
    BWAlert::setQuitting(true);
    if (EndModalDialogs() || BWAlert::isAlertActive()) {
        QTimer::singleShot(kDialogsEndingMilliseconds, this, &NBAppController::terminateSignalArrived);
        return;
    }
    if (!terminate()) {
        BWAlert::setQuitting(false);
        LogString("Quit refused at the terminate signal: a notebook could not be saved");
    }
}

void NBAppController::commitData(QSessionManager &session)
{
    // A notebook that cannot be saved stops the logout when the session lets us say so.
    if (!commitSessionData() && session.allowsErrorInteraction())
        session.cancel();
}

bool NBAppController::commitSessionData()
{
    // The session is ending: everything is saved now.
    forceSave();
    if (m_preferences)
        m_preferences->writeIfChanged();
    return !SaveError();
}
