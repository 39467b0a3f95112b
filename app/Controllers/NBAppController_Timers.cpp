#include "Controllers/NBAppController.h"

#include "BWAlert.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "NotificationCenter.h"
#include "SleepWatch.h"
#include "formatting/brush.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

// Saving while the application is active and before the computer sleeps, the
// purge of cached file data, the report of a failed save, and the status
// window of long file work.

namespace {

constexpr int kSaveMilliseconds = 45'000;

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
    // A crash then loses at most the preferences changed since the last tick.
    if (m_preferences)
        m_preferences->writeIfChanged();
}

bool NBAppController::fileStatusShowing() const
{
    return m_fileStatus && m_fileStatus->isVisible();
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
    if (!failed)
        return;
    const int32_t answer = GiveAlert(
        QStringLiteral("Save failed for notebook \"%1\".").arg(failed->name()),
        QStringLiteral("The notebook could not be saved to the location\n\t%1\n\nYour changes may be lost if you quit "
                       "now. Use File\u2192Save As to try saving the notebook to another folder or another disk.\n\n"
                       "Please contact Harrowfen using the Help menu commands so we can help you determine what "
                       "went wrong.")
            .arg(QFileInfo(failed->notebookPath()).path()),
        {QStringLiteral("OK"), QStringLiteral("Close")});
    if (answer == 1) {
        failed->setLocked(true);
        m_manager->closeNotebook(failed.get(), true);
    }
}

void NBAppController::notifyNoBackup()
{
    GiveAlert(QStringLiteral("Can't create backups."),
              QStringLiteral("I can't create the backup folder, so no backups will be performed. You should perform "
                             "your own backups of critical notebooks."));
}

void NBAppController::startProgress(const QString &title, const QString &item)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_fileStatus = std::make_unique<QWidget>(nullptr, Qt::Dialog);
    m_fileStatus->setWindowTitle(title);
    auto *layout = new QVBoxLayout(m_fileStatus.get());
    auto *name = new QLabel(item);
    name->setObjectName(QStringLiteral("item"));
    auto *status = new QLabel;
    status->setObjectName(QStringLiteral("status"));
    layout->addWidget(name);
    layout->addWidget(status);
    m_fileStatus->show();
    // The caller blocks the event loop next: draw the window now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

void NBAppController::setProgressStatus(const QString &status)
{
    if (!m_fileStatus)
        return;
    if (auto *label = m_fileStatus->findChild<QLabel *>(QStringLiteral("status")))
        label->setText(status);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

void NBAppController::stopProgress()
{
    m_fileStatus.reset();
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
