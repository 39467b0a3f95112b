#include "Controllers/NBNotebookManager.h"

#include "BWAsyncOperation.h"
#include "BWFileSystem.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "NotificationCenter.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwThread.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>
#include <exception>
#include <vector>

// Saving every notebook that is due, and the backups that run on the
// operation queue and report back to the main thread.

namespace {

uint64_t Now()
{
    return uint64_t(std::max<qint64>(0, QDateTime::currentSecsSinceEpoch()));
}

} // namespace

// Copies one notebook file into the backup folder on a thread of the
// operation queue; the manager hears of the outcome on the main thread.
class NBBackupOperation : public BWAsyncOperation
{
public:
    NBBackupOperation(QObject *mainThreadContext, QString fromPath, QString notebookGuid, uint64_t keep)
        : m_context(mainThreadContext), m_fromPath(std::move(fromPath)), m_notebookGuid(std::move(notebookGuid)),
          m_keep(keep)
    {
    }

    bool performOperation() override
    {
        SetThreadName(QStringLiteral("quilo.backup"));
        m_success = PerformBackup(BWFileSystem::defaultFileSystem(), m_notebookGuid, m_fromPath, m_keep);
        return m_success;
    }
    void operationFinished(bool) override
    {
        QMetaObject::invokeMethod(
            m_context.data(),
            [guid = m_notebookGuid, path = m_fromPath, success = m_success] {
                if (NBNotebookManager *manager = NBNotebookManager::current())
                    manager->backupComplete(guid, path, success);
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QObject> m_context;
    QString m_fromPath;
    QString m_notebookGuid;
    uint64_t m_keep;
    bool m_success = false;
};

// Measures what all backups take, on a thread of the operation queue.
class NBBackupSizeOperation : public BWAsyncOperation
{
public:
    explicit NBBackupSizeOperation(QObject *mainThreadContext) : m_context(mainThreadContext) {}

    bool performOperation() override
    {
        m_total = GetBackupDiskUsage(nullptr, nullptr);
        return true;
    }
    void operationFinished(bool) override
    {
        QMetaObject::invokeMethod(
            m_context.data(),
            [total = m_total] {
                if (NBNotebookManager *manager = NBNotebookManager::current())
                    manager->backupUsageComplete(total);
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QObject> m_context;
    uint64_t m_total = 0;
};

void NBNotebookManager::saveStartingWith(NBNotebook *first, bool obeyTime)
{
    saveStartingWith(first, obeyTime, Now());
}

void NBNotebookManager::saveStartingWith(NBNotebook *first, bool obeyTime, uint64_t now)
{
    if (m_saving)
        return;
    const QScopedValueRollback<bool> saving(m_saving, true);
    // The save-error flag tells of this pass: closing a window and quitting
    // decide by it, and a failure that a later pass mended holds them no more.
    SetSaveError(false);
    try {
        // Which notebooks are due is decided before the note being typed
        // hands its text over, which stamps its notebook as changed just now;
        // a tick with nothing due leaves the note alone.
        const auto isDue = [&](const NBNotebook &notebook) {
            return !obeyTime || (notebook.dirty() && notebook.isTimeToSave(now));
        };
        std::vector<NBNotebook *> due;
        if (first && isDue(*first))
            due.push_back(first);
        for (NBNotebook *notebook = nextNotebook(nullptr); notebook; notebook = nextNotebook(notebook)) {
            if (notebook == first || notebook->isHidden())
                continue;
            if (notebook->dirty() && notebook->isUserNotebook() && isDue(*notebook))
                due.push_back(notebook);
        }
        if (due.empty() && obeyTime)
            return;
        m_shell->saveTypingNote();
        for (NBNotebook *notebook : due)
            saveNotebook(notebook);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Save failed"));
    }
}

void NBNotebookManager::saveNotebook(NBNotebook *notebook)
{
    if (m_quitting)
        return;
    if (!notebook)
        notebook = currentNotebook();
    if (!notebook || notebook->isLocked())
        return;
    notebook->save(Now());
}

void NBNotebookManager::waitForAvailability(const QString &path, const QString &title, const QString &action)
{
    if (!m_pendingBackups.removeOne(path))
        return;
    m_shell->startProgress(title, QStringLiteral("%1 %2\u2026").arg(action, fileNameMinusExtension(path)));
    m_shell->setProgressStatus(QStringLiteral("Waiting for unfinished backup to complete"));
    m_operationQueue.waitForDone();
    m_shell->stopProgress();
}

void NBNotebookManager::sleep()
{
    m_sleeping = true;
    m_operationQueue.waitForDone();
    SetForcedBackup(true);
    saveStartingWith(currentNotebook(), false);
    SetForcedBackup(false);
    m_sleeping = false;
}

void NBNotebookManager::scheduleBackup(NBNotebook &notebook)
{
    // The lock is read here, on the main thread, where the notebook lives.
    if (notebook.userLocked()) {
        notebook.backupComplete(false);
        return;
    }
    m_pendingBackups.append(notebook.notebookPath());
    auto *operation = new NBBackupOperation(m_context.get(), notebook.notebookPath(), notebook.guid(),
                                            ModelSettings().backupCount());
    m_operationQueue.start(operation);
}

void NBNotebookManager::backupComplete(const QString &guid, const QString &path, bool success)
{
    if (NBNotebook *notebook = notebookForGuid(guid))
        notebook->backupComplete(success);
    m_pendingBackups.removeOne(path);
}

void NBNotebookManager::measureBackupUsage()
{
    m_operationQueue.start(new NBBackupSizeOperation(m_context.get()));
}

void NBNotebookManager::backupUsageComplete(uint64_t total)
{
    SetBackupUsage(total);
    updateGlobalBackupMessage(BackupUsage() != 0);
}

void NBNotebookManager::updateGlobalBackupMessage(bool show)
{
    for (const std::shared_ptr<NBNotebook> &notebook : m_notebooks) {
        if (notebook->isHidden())
            continue;
        if (show)
            notebook->addMessageMask(kMessageBackupSpace);
        else
            notebook->subtractMessageMask(kMessageBackupSpace);
    }
    auto &center = platform::NotificationCenter::defaultCenter();
    if (NBNotebook *current = currentNotebook(); current && current->windowController())
        center.postNotification(QStringLiteral("hfquilo.pageChange"), current->windowController(),
                                {{QStringLiteral("page"), current->windowController()->shownPageGuid()}});
    center.postNotification(QStringLiteral("hfquilo.messagesChange"));
}
