#include "Controllers/NBAppController.h"

#include "BWAlert.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowController.h"
#include "Controllers/Q3FileController.h"
#include "DialogControllers/NBFileStatusDialog.h"
#include "Model/NBNotebook.h"
#include "NotificationCenter.h"
#include "SleepWatch.h"
#include "bwFileErrors.h"
#include "formatting/brush.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <utility>

// Saving while the application is active and before the computer sleeps, the
// purge of cached file data, the report of a failed save, and the status
// window of long file work.

namespace {

// The tick that looks for notebooks due to be saved: often, so that a pause in
// typing is saved within a few seconds; a tick with nothing due does nothing.
constexpr int kSaveMilliseconds = 1'000;
// Changed preferences are written every so many ticks.
constexpr int kTicksPerPreferencesWrite = 45;

} // namespace

void NBAppController::applicationDidBecomeActive()
{
    if (m_saveTimer)
        return;
    m_saveTimer = new QTimer(this);
    connect(m_saveTimer, &QTimer::timeout, this, &NBAppController::saveTimerFired);
    m_saveTimer->start(kSaveMilliseconds);
}

void NBAppController::applicationDidResignActive()
{
    ClearBrush();
    delete std::exchange(m_saveTimer, nullptr);
    // With no timer while inactive, the notebook in front is saved as the
    // application steps back.
    if (safeToSave())
        if (NBNotebook *notebook = currentNotebook())
            m_manager->saveNotebook(notebook);
}

void NBAppController::saveTimerFired()
{
    if (!safeToSave())
        return;
    m_manager->saveStartingWith(currentNotebook(), true, now());
    // A crash then loses at most the preferences changed since the last write.
    if (++m_ticksSincePreferencesWrite < kTicksPerPreferencesWrite)
        return;
    m_ticksSincePreferencesWrite = 0;
    if (m_preferences)
        m_preferences->writeIfChanged();
}

bool NBAppController::fileStatusShowing() const
{
    return NBFileStatusDialog::workInProgress();
}

bool NBAppController::safeToSave() const
{
    return !BWAlert::isAlertActive() && !QApplication::activeModalWidget() && !fileStatusShowing();
}

void NBAppController::purgeTimerFired()
{
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.purge"));
}

void NBAppController::reportSaveError(NBNotebook *notebook)
{
    SetSaveError(false);
    // The notebook may have closed since the failure was queued.
    const std::shared_ptr<NBNotebook> failed = m_manager->sharedNotebook(notebook);
    BWAlertService *alerts = BWAlertService::sharedService();
    if (!failed || !alerts)
        return;
    auto *controller = dynamic_cast<NBWindowController *>(failed->windowController());
    // The store's reason (the disk is full, the file can't be written), when
    // it has one: this alert is the only one the failure brings.
    const Q3FileController *store = failed->fileController();
    const FileErrorCode reason = store ? store->failure() : 0;
    const QString why = reason ? FileErrorDescription(reason) + QStringLiteral(".\n\n") : QString();
    const QString text =
        QStringLiteral("The notebook could not be saved to the location\n\t%1\n\n%2Your changes may be lost if you "
                       "quit now. Use File\u2192Save As\u2026 to try saving the notebook to another folder or another "
                       "disk.")
            .arg(QFileInfo(failed->notebookPath()).path(), why);
    // Modal to the notebook's own window: the other windows keep their keys.
    const std::weak_ptr<NBNotebook> weak = failed;
    alerts->startAlertMessage(
        QStringLiteral("Save failed for notebook \"%1\".").arg(failed->name()), text,
        {QStringLiteral("OK"), QStringLiteral("Close")}, controller ? controller->window() : nullptr,
        [this, weak](int32_t answer) {
            const std::shared_ptr<NBNotebook> closing = weak.lock();
            if (answer != 1 || !closing)
                return;
            closing->setLocked(true);
            m_manager->closeNotebook(closing.get(), true);
        });
}

void NBAppController::notifyNoBackup()
{
    GiveAlert(QStringLiteral("Can't create backups."),
              QStringLiteral("I can't create the backup folder, so no backups will be performed. You should perform "
                             "your own backups of critical notebooks."));
}

// Work started inside other work (a full save during a save command) only
// names its item: the window and the busy state stay until the outer work stops.
void NBAppController::startProgress(const QString &title, const QString &item)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    NBFileStatusDialog &dialog = NBFileStatusDialog::sharedInstance();
    if (m_progressDepth++ > 0) {
        dialog.setName(item);
        return;
    }
    closeReturnDialog();
    dialog.startWithTitle(title, item);
    // The caller blocks the event loop next: draw the window now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

void NBAppController::setProgressStatus(const QString &status)
{
    if (m_progressDepth > 0)
        NBFileStatusDialog::sharedInstance().setStatus(status, true);
}

void NBAppController::stopProgress()
{
    if (m_progressDepth == 0 || --m_progressDepth > 0)
        return;
    NBFileStatusDialog::sharedInstance().stop();
}

platform::SleepWatch &NBAppController::sleepWatch()
{
    if (!m_sleepWatch) {
        m_sleepWatch = new platform::SleepWatch(this);
        // Backups end and every notebook is saved before the computer sleeps.
        connect(m_sleepWatch, &platform::SleepWatch::willSleep, this, [this] { m_manager->sleep(); });
    }
    return *m_sleepWatch;
}
