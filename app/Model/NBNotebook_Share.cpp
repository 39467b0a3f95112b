/*
 * Shares a notebook as two files, a master in a shared folder and a local copy that is worked on,
 * and keeps them in step by copying whole files. shareTo creates the pair; simpleSync then
 * compares the modification dates and hands over to the upload or the download. Those dates carry
 * the state of the sync, so each transfer ends by giving both files the same one. Copies pass
 * through setNotebookStatus, which opens the file as a second notebook to record its role while
 * this notebook is hidden.
 */
#include "Model/NBNotebook.h"

#include "BWAlertService.h"
#include "BWFileSystem.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/fileSupport.h"
#include "Core/syncFiles.h"
#include "Model/NBSyncPreferences.h"
#include "bwFileSupportCore.h"
#include "bwFinderAttributes.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwSafeFileReplace.h"
#include "bwUniqueName.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Times of the sync are the elements' clock, which a test can hold.
uint64_t Now()
{
    return CurrentElementTime();
}

void SetStatus(const QString &status)
{
    // Without a manager there is no shell to show the text, and it is dropped.
    if (NBNotebookManager *manager = NBNotebookManager::current())
        manager->shell().setProgressStatus(status);
}

QDateTime DateFromSeconds(uint64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds));
}

// The file's modification date; none when it can't be read.
std::optional<QDateTime> ModificationDate(const QString &path)
{
    // An empty path counts as a file that isn't there, so the caller sees one kind of failure.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return std::nullopt;
    const QDateTime date = info.lastModified();
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

// Free space in the file worth writing it whole before it is copied.
constexpr uint64_t kShareCompactionFreeSpace = 262'145;

const QString kCopyFailed = QStringLiteral("The notebook could not be copied to or from the shared folder");

} // namespace

// Replaces the older file with the newer one whole; nothing is merged. Forced skips the comparison
// and downloads, even over a newer local copy. masterSaved may be null and is written only when an
// upload was tried, so the caller must set it beforehand.
int32_t NBNotebook::simpleSync(bool forced, QString &reason, bool *masterSaved)
{
    // A download closes this notebook and opens its successor: it lives to the end all the same.
    const std::shared_ptr<NBElement> keep = shared_from_this();
    const QString masterPath = pathToMaster();
    // The guard below clears the flag on every return. It is declared after the pointer that keeps
    // the notebook alive and so is destroyed before it, while the flag it refers to still exists.
    m_syncing = true;
    struct SyncingFlag {
        bool &flag;
        ~SyncingFlag() { flag = false; }
    } syncingFlag{m_syncing};
    // Saved before the dates are read, so that what this save writes to the local file counts in
    // the comparison.
    save(Now());
    SetStatus(QStringLiteral("Checking shared notebook status"));
    const std::optional<QDateTime> masterDate = ModificationDate(masterPath);
    const std::optional<QDateTime> localDate = ModificationDate(m_notebookPath);
    if (!masterDate || !localDate) {
        reason = QStringLiteral("I can't determine whether the local version is newer or older than the shared "
                                "version");
        return kSyncFailed;
    }
    // Whole seconds: what file systems keep, and what was set on the copies.
    const qint64 masterSeconds = masterDate->toSecsSinceEpoch();
    const qint64 localSeconds = localDate->toSecsSinceEpoch();
    if (!forced && masterSeconds == localSeconds)
        return kSyncUpToDate;
    // With the master at 1000 and the local file at 990 the master is copied down; with the local
    // file at 1010 it is copied up. Equal seconds have already returned unless forced.
    const bool download = forced || masterSeconds > localSeconds;

    NBSyncPreferences &preferences = SyncPreferences();
    if (!preferences.suppressSimpleSyncWarning()) {
        const QString replaced = download ? QStringLiteral("local") : QStringLiteral("shared");
        const QString other = download ? QStringLiteral("shared") : QStringLiteral("local");
        bool suppress = false;
        const int32_t answer = GiveAlert(
            QStringLiteral("Update %1 copy?").arg(replaced),
            QStringLiteral("The %1 copy of \"%2\" will be replaced with the %3 copy. Are you sure you want to do "
                           "this?\n\nNOTE: If you intended to merge differences instead of copying the new over the "
                           "old, change the sync style option in the Notebook tab of the format panel.")
                .arg(replaced, name(), other),
            {QStringLiteral("Sync"), QStringLiteral("Cancel")}, &suppress);
        // Nobody to ask is no consent either.
        if (answer != 0)
            return kSyncCancelled;
        // Stored only after consent: a ticked box on a cancelled alert doesn't silence later ones.
        preferences.setSuppressSimpleSyncWarning(suppress);
    }

    SetStatus(QStringLiteral("Copying shared notebook"));
    bool copied = false;
    if (download) {
        copied = simpleSyncDownload(masterPath, *masterDate, reason);
    } else {
        copied = simpleSyncUpload(masterPath, reason);
        if (masterSaved)
            *masterSaved = copied;
    }
    if (!copied)
        return kSyncFailed;
    SetStatus(QStringLiteral("Synchronization complete"));
    return kSyncSynchronized;
}

// Saves the notebook, prepares a master from its file in a temporary folder and swaps that in. The
// master at the target is not touched until the prepared copy is complete, so a failure before the
// swap leaves it as it was.
bool NBNotebook::simpleSyncUpload(const QString &masterPath, QString &reason)
{
    // Read before the save and put back on both files at the end.
    FinderAttributes attributes;
    GetFinderAttributes(nullptr, m_notebookPath, attributes);
    m_lastSyncTime = Now();
    m_saveUseSyncTime = true;
    // A backup copying the file meanwhile keeps it as the sync's first save
    // committed it: that is what is copied then.
    if (!m_backupPending)
        saveTo(QString(), false);
    else
        save(m_lastSyncTime);
    // Both files carry the sync's time, so that the next sync finds them equal.
    SetFileModificationDate(m_notebookPath, DateFromSeconds(m_lastSyncTime));

    // A master whose path has another extension gets its successor under the current one, so the
    // locator and the last known path are set to the target below, not to masterPath.
    QString target = FixNotebookPathExtension(masterPath, kQ3Extension);
    // A folder of our own for the copy: no other user can put anything in its place.
    QTemporaryDir folder;
    const QString temporary = folder.path() + u'/' + name() + u'.' + kQ3Extension;
    BWError error;
    // The steps run in this order and stop at the first failure. The status is changed in the
    // copy, so that the file swapped in is already marked as a master and the local file keeps its
    // own role.
    bool replaced = folder.isValid() && CopyWholeFile(m_notebookPath, temporary, reason) &&
                    setNotebookStatus(temporary, QString(), reason);
    if (replaced)
        replaced = SafeFileReplace(BWFileSystem::defaultFileSystem(), temporary, target, &error);
    if (!replaced) {
        QFile::remove(temporary);
        // The reason from the replacement goes before one left by the copy; the general text
        // serves when neither gave any.
        if (!error.failureReason.isEmpty())
            reason = error.failureReason;
        if (reason.isEmpty())
            reason = kCopyFailed;
        return false;
    }
    m_masterLocator = BWFileLocator(target);
    m_lastKnownPath = target;
    // The swap put a different file at the target, so the date is set on it again; otherwise the
    // next sync might take one side for newer.
    SetFileModificationDate(target, DateFromSeconds(m_lastSyncTime));
    SetFinderAttributes(nullptr, target, attributes);
    SetFinderAttributes(nullptr, m_notebookPath, attributes);
    WidenFilePermissions(target);
    return true;
}

// Copies the master beside the local file, moves the open file aside, puts the copy under its name
// and opens it as the successor of this notebook. After success this object is closed, and the
// caller must hold a reference to it until it returns.
bool NBNotebook::simpleSyncDownload(const QString &masterPath, const QDateTime &masterDate, QString &reason)
{
    NBNotebookManager *manager = NBNotebookManager::current();
    if (!manager)
        return false;
    if (!IsQ3Path(masterPath)) {
        // Waiting hook: an older master is converted into its own folder
        // first once conversion of older notebooks is built.
        reason = QStringLiteral("The shared version must be converted before it can be copied");
        return false;
    }
    const QString oldPath = m_notebookPath;
    const QString folder = QFileInfo(oldPath).absolutePath();
    const QString copy = UniqueFileName(folder, name(), kQ3Extension);
    if (!CopyWholeFile(masterPath, copy, reason)) {
        QFile::remove(copy);
        return false;
    }
    WidenFilePermissions(copy);
    // Done while the copy still has its own name: if it can't be tied to its master, the local
    // file has not been moved yet.
    if (!setNotebookStatus(copy, masterPath, reason)) {
        QFile::remove(copy);
        return false;
    }
    // Asked for only now that the copy exists, so this name differs from the copy's. The
    // controller must follow the file to it; if it can't, the file gets its old name back.
    const QString aside = UniqueFileName(folder, name(), kQ3Extension);
    if (!QFile::rename(oldPath, aside) || !m_fileController || !m_fileController->updateNotebookPath(aside)) {
        QFile::remove(copy);
        if (QFileInfo::exists(aside))
            QFile::rename(aside, oldPath);
        reason = kCopyFailed;
        return false;
    }
    // When the old name can't be taken, the copy is opened where it lies, and the date below is
    // set on that path.
    QString newPath = oldPath;
    if (!QFile::rename(copy, oldPath))
        newPath = copy;

    // The successor is opened with the same GUID, so this notebook must step aside; getting this
    // very object back counts as a failure.
    m_hidden = true;
    const std::shared_ptr<NBNotebook> replacement =
        manager->openNotebook(newPath, nullptr, guid(), kNotebookTypeUser, false);
    if (!replacement || replacement.get() == this) {
        m_hidden = false;
        reason = QStringLiteral("The local notebook could not be opened after it was updated");
        return false;
    }
    setLockReason(kLockReasonUserLocked);
    manager->closeNotebook(this, true);
    // A date before 1970 would be negative and wrap to a huge unsigned number, so it becomes 0.
    const uint64_t masterSeconds = uint64_t(std::max<qint64>(0, masterDate.toSecsSinceEpoch()));
    replacement->setDirty(true);
    replacement->m_lastSyncTime = masterSeconds;
    replacement->m_lastElementSaveTime = masterSeconds;
    replacement->m_saveUseSyncTime = true;
    replacement->save(Now());
    // Set after the save, which may have moved the file's date. A master dated 1000 leaves the
    // local file at 1000 too, and the next unforced sync finds them up to date.
    SetFileModificationDate(newPath, masterDate);
    replacement->updateNavigator();
    // The former file goes last, once the successor is open and has been told to save.
    QFile::remove(aside);
    return true;
}

// Records the role of a notebook file by opening it as a notebook of its own, changing its fields
// and committing it. An empty masterPath makes it a master that points to no other; otherwise it
// becomes a copy tied to that master. Without a manager it fails and leaves the reason as it was.
bool NBNotebook::setNotebookStatus(const QString &path, const QString &masterPath, QString &reason)
{
    NBNotebookManager *manager = NBNotebookManager::current();
    if (!manager)
        return false;
    // Both notebooks have one GUID: this one steps aside while the file is open.
    m_hidden = true;
    const std::shared_ptr<NBNotebook> file = manager->createNotebookFromFile(path, kNotebookTypeTemplate, false);
    bool committed = false;
    if (file) {
        if (masterPath.isEmpty()) {
            file->m_notebookType = kNotebookTypeMasterForSync;
            file->m_masterLocator.reset();
            file->m_lastKnownPath.clear();
        } else {
            file->m_notebookType = kNotebookTypeTemplate;
            file->m_masterLocator = BWFileLocator(masterPath);
            file->m_lastKnownPath = masterPath;
        }
        file->setDirty(true);
        committed = file->m_storage && file->m_storage->commit(*file, true);
        // Closed whether or not the commit worked, and before this notebook shows itself again
        // under the same GUID.
        file->prepareToClose(false);
    }
    m_hidden = false;
    if (!committed) {
        reason = QStringLiteral("The notebook file %1 could not be changed").arg(fileNameMinusExtension(path));
        LogString(QStringLiteral("Notebook status change failed for %1").arg(path));
        return false;
    }
    // The commit wrote to the file, so it is given the date of this notebook's file again, when
    // that can be read.
    if (const std::optional<QDateTime> date = ModificationDate(m_notebookPath))
        SetFileModificationDate(path, *date);
    return true;
}

// Puts a master into the folder, or, when the notebook already lies there, turns its file into the
// master and goes on with a new copy in the notebook folder. Refusals show an alert and return
// false.
bool NBNotebook::shareTo(const QString &folder, bool simple)
{
    const QString fileName = QFileInfo(m_notebookPath).fileName();
    const QString masterPath = QDir(folder).absoluteFilePath(fileName);
    QString reason;
    QString localCopy;
    // Captures by reference and so sees the reason and the local copy as they stand when it is
    // called.
    const auto refuse = [&]() {
        if (!localCopy.isEmpty())
            QFile::remove(localCopy);
        GiveAlert(QStringLiteral("Can't share notebook."),
                  QStringLiteral("I can't share the notebook %1 from \"%2\". %3")
                      .arg(name(), masterPath,
                           reason.isEmpty() ? QStringLiteral("An unknown error occurred.") : reason));
        return false;
    };
    if (PathIsInFolder(folder, NotebookFolderPath())) {
        reason = QStringLiteral("You can't share from the default notebook folder.");
        return refuse();
    }
    // Compared as absolute paths, so that two spellings, one relative and one absolute, don't make
    // the notebook's own file look like someone else's.
    const bool inPlace =
        QFileInfo(masterPath).absoluteFilePath() == QFileInfo(m_notebookPath).absoluteFilePath();
    // Another file of the notebook's name in the shared folder may be someone
    // else's notebook: it is never replaced.
    if (!inPlace && QFileInfo::exists(masterPath)) {
        reason = QStringLiteral("A file with the same name already exists in the shared folder.");
        return refuse();
    }
    NBNotebookManager *manager = NBNotebookManager::current();
    if (manager)
        manager->shell().startProgress(QStringLiteral("Share Notebook"), name());
    // Declared after the first refusals, which return before any progress was started; from here
    // on each return stops it.
    struct ProgressEnd {
        NBNotebookManager *manager;
        ~ProgressEnd()
        {
            if (manager)
                manager->shell().stopProgress();
        }
    } progressEnd{manager};
    SetStatus(QStringLiteral("Saving notebook"));
    m_simpleSync = simple;
    m_lastSyncTime = Now();
    setDirty(true);
    save(Now());
    // Free space of 262,144 leaves the file as it is; 262,145 has it written whole before the
    // copy.
    if (m_fileController && m_fileController->freeSpaceSize() >= kShareCompactionFreeSpace)
        saveTo(QString(), false);

    if (!inPlace) {
        if (!CopyWholeFile(m_notebookPath, masterPath, reason))
            return refuse();
    } else {
        const QString target = QDir(NotebookFolderPath()).absoluteFilePath(fileName);
        if (QFileInfo::exists(target)) {
            reason = QStringLiteral("A file with the same name already exists in your default notebook folder.");
            return refuse();
        }
        SetStatus(QStringLiteral("Copying notebook to local folder"));
        if (!CopyWholeFile(m_notebookPath, target, reason))
            return refuse();
        // Set only after the copy succeeded: a refusal removes this file, and it must never name
        // one that was there before.
        localCopy = target;
        // The open notebook moves to the copy before the file left behind is opened and marked as
        // the master.
        if (!m_fileController || !m_fileController->updateNotebookPath(target)) {
            reason = kCopyFailed;
            return refuse();
        }
        m_localLocator = BWFileLocator(target);
    }
    if (!setNotebookStatus(masterPath, QString(), reason)) {
        // The master made here goes; a notebook shared where it lies is the
        // user's own file and stays, worked on again in place.
        if (!inPlace)
            QFile::remove(masterPath);
        else if (m_fileController)
            m_fileController->updateNotebookPath(masterPath);
        return refuse();
    }
    WidenFilePermissions(masterPath);
    m_masterLocator = BWFileLocator(masterPath);
    m_lastKnownPath = masterPath;
    addMessageMask(kMessageShared);
    setDirty(true);
    // Steps from before the sharing can no longer be undone.
    if (m_undoManager)
        m_undoManager->clearUndo();
    return true;
}
