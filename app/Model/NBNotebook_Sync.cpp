#include "Model/NBNotebook.h"

#include "BWAlertService.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/Q3DB.h"
#include "Core/fileSupport.h"
#include "Core/sync.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Core/syncFiles.h"
#include "bwFinderAttributes.h"
#include "bwLog.h"
#include "bwPathStrings.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ends a sync whichever way it is left: the master read for it closed, the
// lock file removed, the process-wide flag cleared and the window's
// background work started again.
class SyncScope
{
public:
    // The notebook's pending edits are saved before the sync begins: saved
    // while it runs, every element written would take the sync's time as
    // the time it changed.
    explicit SyncScope(NBNotebook &notebook) : m_notebook(notebook)
    {
        if (NBNotebookWindow *window = notebook.windowController()) {
            window->normalize(true);
            window->stopBackgroundTasks();
        }
        if (NBRecordingHost *recording = RecordingHost())
            recording->stopVideoForNotebook(notebook.guid());
        notebook.save(CurrentElementTime());
        SetSyncInProgress(true);
    }
    ~SyncScope()
    {
        if (m_master) {
            m_master->setSyncing(false);
            // What a merge changes in the master it has committed: closing
            // writes nothing more into someone else's file, refused or not.
            m_master->setLockReason(kLockReasonBackupCopy);
            m_master->prepareToClose(false);
        }
        if (!m_mutexPath.isEmpty())
            ::unlink(QFile::encodeName(m_mutexPath).constData());
        SetSyncInProgress(false);
        if (NBNotebookWindow *window = m_notebook.windowController())
            window->startBackgroundTasks();
    }
    SyncScope(const SyncScope &) = delete;
    SyncScope &operator=(const SyncScope &) = delete;

    std::shared_ptr<NBNotebook> m_master;
    QString m_mutexPath;

private:
    NBNotebook &m_notebook;
};

// Reports a status step of a merge. The master's lock is touched at each: its
// age is its modification time, and a merge that takes longer than the lock
// may live must not have it broken by another computer meanwhile.
void SetSyncStatus(const QString &status, const QString &mutexPath = QString())
{
    if (NBNotebookManager *manager = NBNotebookManager::current())
        manager->shell().setProgressStatus(status);
    if (!mutexPath.isEmpty())
        ::utimensat(AT_FDCWD, QFile::encodeName(mutexPath).constData(), nullptr, 0);
}

// Times of the sync are the elements' clock, which a test can hold.
uint64_t Now()
{
    return CurrentElementTime();
}

// The decimal text of the element in a notebook record; none when missing.
std::optional<uint64_t> RecordNumber(const QString &record, const QString &element)
{
    const QString open = u'<' + element + u'>';
    const qsizetype start = record.indexOf(open);
    if (start < 0)
        return std::nullopt;
    const qsizetype end = record.indexOf(QStringLiteral("</") + element + u'>', start);
    if (end < 0)
        return std::nullopt;
    bool ok = false;
    const uint64_t value = record.mid(start + open.size(), end - start - open.size()).trimmed().toULongLong(&ok);
    return ok ? std::optional<uint64_t>(value) : std::nullopt;
}

// Whether the notebook's first page, which its file's preview shows, is
// another than before the merge or was changed by it.
bool FirstPageChanged(const NBNotebook &notebook, const QString &before)
{
    if (notebook.firstPageGuid() != before)
        return true;
    const std::vector<std::shared_ptr<NBElement>> &sections = notebook.children();
    return !sections.empty() && !sections.front()->children().empty() && sections.front()->children().front()->dirty();
}

// The result of a failed creation of the lock file.
int32_t LockErrorResult(int error)
{
    switch (error) {
    case EPERM:
    case EACCES:
    case EROFS:
        return kSyncPermissionDenied;
    case EBUSY:
    case EINTR:
    case EAGAIN:
        return kSyncBusy;
    default:
        return kSyncFailed;
    }
}

} // namespace

bool NBNotebook::canShare(QString &reason) const
{
    if (!password().isEmpty()) {
        reason = QStringLiteral("The notebook is password-protected.");
        return false;
    }
    for (auto child = children().crbegin(); child != children().crend(); ++child) {
        const auto *section = dynamic_cast<const NBSection *>(child->get());
        if (section && !section->password().isEmpty()) {
            reason = QStringLiteral("The notebook has at least one section (%1) that is password-protected.")
                         .arg(section->name());
            return false;
        }
    }
    return true;
}

QString NBNotebook::pathToMaster()
{
    if (!m_masterLocator)
        return QString();
    bool changed = false;
    if (!m_masterLocator->verify(&changed))
        return QString();
    if (changed)
        setDirty(true);
    const QString path = m_masterLocator->path();
    if (IsQ3Path(path))
        return path;
    const QString converted = FixNotebookPathExtension(path, kQ3Extension);
    return QFileInfo::exists(converted) ? converted : path;
}

bool NBNotebook::needsSync(const QString &path)
{
    if (m_lastSyncTime == 0 || dirty())
        return true;
    if (m_windowController)
        m_windowController->normalize(true);
    if (NBRecordingHost *recording = RecordingHost())
        recording->stopVideoForNotebook(guid());
    save(Now());
    const QString master = path.isEmpty() ? pathToMaster() : path;
    if (m_lastElementSaveTime == 0 || m_lastElementSaveTime > m_lastSyncTime || !IsQ3Path(master))
        return true;
    if (m_simpleSync)
        return FileModificationSeconds(master) != m_lastElementSaveTime;
    const Q3DBNotebookInfo info = ExtractNotebookInfo(master, true, false);
    const std::optional<uint64_t> masterSync =
        info.notebookXml ? RecordNumber(*info.notebookXml, QStringLiteral("lastSync")) : std::nullopt;
    return !masterSync || *masterSync == 0 || *masterSync != m_lastSyncTime;
}

QString NBNotebook::mutexPath(const QString &masterPath, int32_t &result)
{
    const QString path = SyncLockPath(masterPath, guid());
    const QByteArray encoded = QFile::encodeName(path);
    result = kSyncSynchronized;
    bool retried = false;
    for (;;) {
        const int fd = ::open(encoded.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            const QByteArray user = CurrentUserFullName().toUtf8();
            const bool written = ::write(fd, user.constData(), size_t(user.size())) == user.size();
            ::close(fd);
            if (!written)
                LogString(QStringLiteral("Lock file %1 written short").arg(path));
            ::chmod(encoded.constData(), 0666);
            return path;
        }
        const int error = errno;
        if (error != EEXIST) {
            result = LockErrorResult(error);
            return QString();
        }
        if (retried) {
            result = kSyncPermissionDenied;
            return QString();
        }
        struct stat status {};
        if (::stat(encoded.constData(), &status) == 0) {
            // The lock's age is the file system's clock against its modification time.
            const int64_t age = std::max<int64_t>(0, QDateTime::currentSecsSinceEpoch() - int64_t(status.st_mtime));
            if (age <= kSyncLockMaximumAge) {
                result = kSyncBusy;
                return QString();
            }
        }
        if (::unlink(encoded.constData()) == 0)
            LogString(QStringLiteral("Deleting expired mutex %1").arg(path));
        retried = true;
    }
}

int32_t NBNotebook::sync(QString &reason, bool *masterSaved)
{
    if (masterSaved)
        *masterSaved = false;
    if (!m_masterLocator) {
        BW_ASSERT_FAILED("Don't try to sync a purely local notebook");
        return kSyncUpToDate;
    }
    // A simple sync may close this notebook for its successor: it lives to the end all the same.
    const std::shared_ptr<NBElement> keep = shared_from_this();
    SyncScope scope(*this);
    try {
        if (m_simpleSync)
            return simpleSync(false, reason, masterSaved);
        if (!canShare(reason))
            return kSyncFailed;
        QString masterUser;
        const int32_t result = mergeSync(scope.m_master, masterUser, scope.m_mutexPath, reason, masterSaved);
        if (result == kSyncUseSimpleSync)
            return simpleSync(true, reason, masterSaved);
        return result;
    } catch (const std::exception &exception) {
        LogString(QStringLiteral("Sync failed: %1").arg(QString::fromUtf8(exception.what())));
        m_syncing = false;
        reason = QStringLiteral("The synchronization process failed with a serious error");
        return kSyncFailed;
    }
}

int32_t NBNotebook::mergeSync(std::shared_ptr<NBNotebook> &master, QString &masterUser, QString &mutexPath,
                              QString &reason, bool *masterSaved)
{
    SetSyncStatus(QStringLiteral("Locating shared notebook"));
    const QString masterPath = pathToMaster();
    if (masterPath.isEmpty())
        return kSyncNotConnected;
    if (!IsQ3Path(masterPath)) {
        // Waiting hook: an older master is converted into its own folder
        // before it is merged once conversion of older notebooks is built.
        reason = QStringLiteral("The shared version must be converted before it can be synchronized");
        return kSyncFailed;
    }
    SetSyncStatus(QStringLiteral("Checking shared notebook status"));
    if (!needsSync(masterPath))
        return kSyncUpToDate;
    int32_t lockResult = kSyncSynchronized;
    mutexPath = this->mutexPath(masterPath, lockResult);
    if (mutexPath.isEmpty()) {
        if (lockResult == kSyncFailed)
            reason = QStringLiteral("I could not get exclusive access to the shared version; you might not have "
                                    "permission to change it");
        return lockResult;
    }

    m_syncing = true;
    struct SyncingFlag {
        bool &flag;
        ~SyncingFlag() { flag = false; }
    } syncingFlag{m_syncing};

    SetSyncStatus(QStringLiteral("Reading shared notebook"), mutexPath);
    NBNotebookManager *manager = NBNotebookManager::current();
    master = manager ? manager->createNotebookFromFile(masterPath, kNotebookTypeMasterForSync, false) : nullptr;
    if (!master) {
        reason = QStringLiteral("The shared version can't be opened");
        return kSyncFailed;
    }
    master->setNotebookType(kNotebookTypeMasterForSync);
    master->setSyncing(true);
    if (master->guid() != guid()) {
        reason = QStringLiteral("The shared version is not the same notebook as the local version");
        return kSyncFailed;
    }
    if (master->isLocked()) {
        reason = QStringLiteral("The shared version can't be modified because %1")
                     .arg(LockReasonDescription(master->lockReason()));
        return kSyncFailed;
    }
    masterUser = master->modifier();
    if (!master->canShare(reason))
        return kSyncFailed;
    if (m_lastSyncTime < master->m_lastSyncTime && master->m_simpleSync)
        return kSyncUseSimpleSync;

    bool conflictFound = false;
    const int32_t result = mergeWithMaster(*master, reason, masterSaved, conflictFound);
    if (result != kSyncSynchronized)
        return result;
    SetSyncStatus(QStringLiteral("Synchronization complete"), mutexPath);
    if (conflictFound)
        GiveAlert(QStringLiteral("Sync conflict."),
                  QStringLiteral("There were one or more conflicts synchronizing the notebook \"%1\" with changes made "
                                 "by %2. Choose Share\u2192Show Conflicts to see all conflict pages.\n\nThe conflict "
                                 "pages exist on your local copy but not on the remote copy of the notebook. See the "
                                 "\"Shared Notebooks\" help page for details.")
                      .arg(name(), masterUser));
    return result;
}

// Steps of the merge after the master was read and checked: the merge itself,
// then both notebooks written.
int32_t NBNotebook::mergeWithMaster(NBNotebook &master, QString &reason, bool *masterSaved, bool &conflictFound)
{
    const QString masterPath = master.notebookPath();
    const QString lockPath = SyncLockPath(masterPath, guid());
    NBSyncRecord local;
    local.guid = guid();
    local.notebook = this;
    local.isLocal = true;
    local.level = kElementNotebook;
    const QString shownPage = m_windowController ? m_windowController->shownPageGuid() : QString();
    const bool coverPage = !m_needCoverPage && !m_suppressCoverPage;
    const QString firstPage = coverPage ? firstPageGuid() : QString();
    const QString masterFirstPage = master.firstPageGuid();

    NBSyncRecord remote;
    remote.guid = guid();
    remote.notebook = &master;
    remote.level = kElementNotebook;
    if (master.m_lastSyncTime == 0) {
        // A master never synchronised is written back whatever the merge finds.
        master.setDirtyForSync();
        local.lastSync = m_lastSyncTime;
    } else {
        local.lastSync = std::min(m_lastSyncTime, master.m_lastSyncTime);
    }
    remote.lastSync = local.lastSync;
    // Taken before the merge: what it changes in the master is dated from it.
    const uint64_t changeTime = Now();
    local.syncTime = changeTime;
    remote.syncTime = changeTime;

    const bool localNewer = FileModificationSeconds(m_notebookPath) > FileModificationSeconds(masterPath);
    FinderAttributes attributes;
    GetFinderAttributes(nullptr, localNewer ? m_notebookPath : masterPath, attributes);

    SetSyncStatus(QStringLiteral("Synchronizing notebooks"), lockPath);
    const bool merged = m_lastSyncTime <= master.m_lastSyncTime ? sync(local, remote) : master.sync(remote, local);
    if (!merged) {
        reason = QStringLiteral("The synchronization process failed");
        return kSyncFailed;
    }
    const bool localChanged = dirty();
    const bool masterChanged = master.dirty();
    if (!localChanged && !masterChanged && master.m_lastSyncTime == m_lastSyncTime)
        return kSyncUpToDate;
    m_lastKnownPath = masterPath;
    m_masterLocator = BWFileLocator(masterPath);

    SetSyncStatus(QStringLiteral("Saving synchronized notebooks"), lockPath);
    if (coverPage && firstPageGuid() != firstPage)
        m_needCoverPage = true;
    const uint64_t syncTime = masterChanged ? changeTime : master.m_lastSyncTime;
    m_lastSyncTime = syncTime;
    m_saveUseSyncTime = true;
    NBElement::setDirty(true);
    int32_t result = kSyncSynchronized;
    if (!save(Now())) {
        reason = QStringLiteral("The local version could not be saved");
        result = kSyncFailed;
    }
    m_saveUseSyncTime = false;
    if (masterSaved)
        *masterSaved = masterChanged;
    if (masterChanged) {
        master.m_lastSyncTime = syncTime;
        master.m_saveUseSyncTime = true;
        master.setName(fileNameMinusExtension(m_notebookPath));
        if (FirstPageChanged(master, masterFirstPage))
            master.m_needCoverPage = true;
        // Only what the merge changed was written into the master, in room no
        // committed state names; the commit makes it the master's state at
        // once. A sync of a few changes costs them, not the whole notebook.
        const bool committed = master.m_storage && master.m_storage->commit(master, true);
        if (!committed && result == kSyncSynchronized) {
            reason = QStringLiteral("The shared version can't be saved; check your device or cloud storage capacity");
            result = kSyncFailed;
        }
    }
    if (m_undoManager)
        m_undoManager->clearUndo();
    SetFinderAttributes(nullptr, m_notebookPath, attributes);
    SetFinderAttributes(nullptr, masterPath, attributes);

    if (localChanged) {
        NBNotebookManager *manager = NBNotebookManager::current();
        const auto page = std::dynamic_pointer_cast<NBPage>(elementForGuid(shownPage, kElementPage));
        if (page)
            page->setForceReload(true);
        if (manager)
            manager->forceElementLoad(guid());
    }
    conflictFound = local.conflictFound;
    return result;
}

bool NBNotebook::sync(NBSyncRecord &mine, NBSyncRecord &other)
{
    NBNotebook *theirs = other.notebook;
    if (!theirs)
        return false;
    const uint64_t keptTime = modificationTime();
    if (modificationTime() >= theirs->modificationTime()) {
        if (theirs->m_simpleSync) {
            theirs->m_simpleSync = false;
            theirs->setDirtyForSync();
        }
    } else {
        if (theirs->remarks() != remarks() || theirs->m_localDictionary != m_localDictionary) {
            m_localDictionary = theirs->m_localDictionary;
            setRemarks(theirs->remarks());
            setDirtyForSync();
        }
        m_simpleSync = theirs->m_simpleSync;
    }
    mine.element = shared_from_this();
    other.element = theirs->shared_from_this();
    // Emptied once for the whole sync, so that afterwards they name every
    // conflict copy it met or made, in any section.
    for (NBNotebook *notebook : {this, theirs}) {
        notebook->m_sectionConflictGuids.clear();
        notebook->m_pageConflictGuids.clear();
    }
    if (!MergeChildren(mine, other, kElementSection))
        return false;
    setModificationTime(keptTime);
    mine.element = shared_from_this();
    other.element = theirs->shared_from_this();
    return NBContainerElement::sync(mine, other);
}
