/*
 * Brings notebooks on screen and takes them away again. openNotebook chooses which file to read,
 * and openNotebookFile either answers with a notebook that is already open or reads, registers and
 * shows a new one; remembered entries, the help notebook and copies of shared masters are prepared
 * and then sent down that same path. Backups go through openBackupNotebook instead, with the open
 * notebook of the same GUID hidden meanwhile. Closing ends in closeNotebookCore, which takes the
 * notebook out of the registry.
 */
#include "Controllers/NBNotebookManager.h"

#include "BWAlertService.h"
#include "BWFileSystem.h"
#include "Controllers/Q3Conversion.h"
#include "Core/Q3DB.h"
#include "Core/fileSupport.h"
#include "Model/NBLocks.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNotebook.h"
#include "NotificationCenter.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwSafeFileReplace.h"
#include "bwStrings.h"
#include "bwUniqueName.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <exception>

// Opening notebooks: files, remembered entries, the scratchpad, the help
// notebook, backup copies and notebooks that links ask for; and closing them.

namespace {

const QString kV2Extension = QStringLiteral("HFquilo2");
const QString kV1Extension = QStringLiteral("HFquilo");
// The file keeps the name that sets it apart from the older version's
// scratchpad; the user sees the notebook's own name.
const QString kScratchpadFileName = QStringLiteral("Scratchpad3");
const QString kScratchpadName = QStringLiteral("Scratchpad");

bool HasExtension(const QString &path, const QString &extension)
{
    return pathExtension(path).compare(extension, Qt::CaseInsensitive) == 0;
}

void PostStopSearch()
{
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.stopSearch"));
}

// Converting an old notebook this large takes long enough that the user is
// shown what happens.
constexpr qint64 kLargeConversionBytes = 25'000'000;

// A folder's files are added up only until the limit is reached: with files of 10,000,000 bytes
// the loop stops after the third. Exactly 25,000,000 bytes counts as large, and a path that does
// not exist has size 0 and does not.
bool IsLargeForConversion(const QString &path)
{
    const QFileInfo item(path);
    if (!item.isDir())
        return item.size() >= kLargeConversionBytes;
    qint64 total = 0;
    QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext() && total < kLargeConversionBytes)
        total += files.nextFileInfo().size();
    return total >= kLargeConversionBytes;
}

// A component that starts with .Trash settles it, so .Trash-1000 and .Trashes match as well as
// .Trash; otherwise the locator is asked.
bool InTrash(const QString &path)
{
    const QStringList components = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    if (std::any_of(components.cbegin(), components.cend(),
                    [](const QString &component) { return component.startsWith(QLatin1String(".Trash")); }))
        return true;
    return BWFileLocator(path).isInTrash();
}

} // namespace

std::optional<QString> NBNotebookManager::helpNotebookPath() const
{
    return PathForAppResource(QStringLiteral("Help.HFquilo3"));
}

std::shared_ptr<NBNotebook> NBNotebookManager::openNotebook(const QString &path, int32_t notebookType,
                                                            bool reportErrors)
{
    return openNotebook(path, nullptr, QString(), notebookType, reportErrors);
}

std::shared_ptr<NBNotebook> NBNotebookManager::openNotebook(const QString &path, const BWFileLocator *locator,
                                                            const QString &guid, int32_t notebookType,
                                                            bool reportErrors)
{
    if (NBNotebook *current = currentNotebook(); current && current->notebookPath() == path)
        return sharedNotebook(current);
    PostStopSearch();
    saveNotebook(nullptr);
    waitForAvailability(path, QStringLiteral("Open"), QStringLiteral("Opening"));

    // An old notebook converted before opens as its converted file.
    QString openPath = path;
    bool converting = false;
    if (!HasExtension(path, kQ3Extension)) {
        // For Notes.HFquilo2, a converted Notes beside it is opened in its place. Without one
        // openPath stays the old file, which is converted while it is read, and converting is
        // true.
        const QString converted = FixNotebookPathExtension(path, kQ3Extension);
        converting = !QFileInfo::exists(converted);
        if (!converting)
            openPath = converted;
    }
    const bool progress = converting && IsLargeForConversion(path);
    if (progress)
        m_shell->startProgress(QStringLiteral("Open"),
                               QStringLiteral("Converting %1\u2026").arg(fileNameMinusExtension(path)));
    const std::shared_ptr<NBNotebook> notebook =
        openNotebookFile(openPath, locator, guid, notebookType, reportErrors, !converting);
    if (progress)
        m_shell->stopProgress();
    return notebook;
}

std::shared_ptr<NBNotebook> NBNotebookManager::openNotebookFile(const QString &path, const BWFileLocator *locator,
                                                                const QString &guid, int32_t notebookType,
                                                                bool reportErrors, bool backupWhenDue)
{
    if (NBNotebook *open = notebookAlreadyOpenForPath(path, true)) {
        // Another file with an open notebook's GUID is a copy of it: the user
        // who chose it is told why it does not open, not shown the other one.
        if (reportErrors && notebookAlreadyOpenForPath(path, false) != open) {
            AlertNotebookOpenFromOtherFile(path, open->notebookPath());
            return nullptr;
        }
        // With reportErrors false a notebook matched by GUID alone also gets here, so the one
        // returned may have another path than the one asked for.
        m_shell->bringToFront(*open);
        return sharedNotebook(open);
    }

    QString fileGuid = guid;
    // A copy, because readNotebook can change it: notebookType must keep the requested type for
    // the master test below.
    int32_t type = notebookType;
    const std::shared_ptr<NBNotebook> notebook = readNotebook(path, locator, fileGuid, type, reportErrors);
    if (!notebook)
        return nullptr;
    if (sharedNotebook(notebook.get()))
        return notebook;  // an open notebook answers for this file
    // Registered before its window is made; when the window fails, showNotebook takes it out
    // again, so null leaves no entry behind.
    addNotebook(notebook);
    if (!showNotebook(notebook))
        return nullptr;
    // Typing in it changes nothing: the user hears why at once.
    if (notebook->notebookType() == kNotebookTypeUser && notebook->lockReason() == kLockReasonNoPermission)
        GiveAlert(QStringLiteral("Notebook opened read-only."), LockReasonDescription(kLockReasonNoPermission));
    // The file was a master (it is now worked on through its local copy).
    if (notebookType != kNotebookTypeMaster && type == kNotebookTypeMaster)
        platform::NotificationCenter::defaultCenter().enqueueNotification(QStringLiteral("hfquilo.casualMaster"),
                                                                          notebook.get());
    // A clock set before 1970 gives negative seconds, which would become a huge number as
    // uint64_t; -5 is raised to 0 first.
    const uint64_t now = uint64_t(std::max<qint64>(0, QDateTime::currentSecsSinceEpoch()));
    if (backupWhenDue && notebook->shouldBackup(false, now))
        notebook->scheduleBackgroundBackup(now);
    return notebook;
}

bool NBNotebookManager::showNotebook(const std::shared_ptr<NBNotebook> &notebook)
{
    // The scratchpad's record holds its file's name; its window shows its own.
    if (notebook->notebookType() == kNotebookTypeScratchpad)
        notebook->setName(kScratchpadName);
    m_shell->noteRecentNotebook(*notebook);
    // A count and not a flag, so that an opening nested in createWindow leaves the outer lock in
    // place.
    ++m_windowLockCount;
    const bool shown = m_shell->createWindow(*notebook);
    --m_windowLockCount;
    if (!shown)
        removeNotebook(notebook.get());
    return shown;
}

// The stored path is tried first and the locator only when nothing is there, so a notebook moved
// since it was remembered can still be found. The early returns give no alert.
std::shared_ptr<NBNotebook> NBNotebookManager::openRememberedNotebook(const QVariantMap &remembered)
{
    std::optional<BWFileLocator> locator;
    if (remembered.contains(QStringLiteral("alias")))
        locator = BWFileLocator::initWithArchive(remembered.value(QStringLiteral("alias")).toString());
    QString path = remembered.value(QStringLiteral("path")).toString();
    bool isFolder = false;
    if (path.isEmpty() || !BWFileSystem::defaultFileSystem().fileExists(path, &isFolder)) {
        bool changed = false;
        if (!locator || !locator->verify(&changed))
            return nullptr;
        path = locator->path();
        // Asked again for the new path, since isFolder is needed below. A file called A.HFquilo
        // and a folder called A.HFquilo2 are both turned down.
        BWFileSystem::defaultFileSystem().fileExists(path, &isFolder);
    }
    // A version-1 notebook is a folder; every other notebook a file.
    if (isFolder != HasExtension(path, kV1Extension))
        return nullptr;
    if (InTrash(path))
        return nullptr;
    const int32_t type = remembered.contains(QStringLiteral("scratchpad")) ? kNotebookTypeScratchpad
                                                                           : kNotebookTypeUser;
    // Errors are reported only for an old notebook, which may need converting; one in the present
    // format that fails to open is passed over quietly.
    return openNotebook(path, locator ? &*locator : nullptr, remembered.value(QStringLiteral("guid")).toString(),
                        type, !HasExtension(path, kQ3Extension));
}

// Makes three attempts in turn: the present scratchpad, the version 2 one converted to its path,
// and a new file. The first attempt tries to move a scratchpad it can't use aside, which frees the
// path for the second.
std::shared_ptr<NBNotebook> NBNotebookManager::openScratchpad()
{
    const QString folder = NotebookFolderPath();
    QString path = folder + u'/' + kScratchpadFileName + u'.' + kQ3Extension;
    std::shared_ptr<NBNotebook> scratchpad = openScratchpad(path, false);
    if (!scratchpad)
        scratchpad = openScratchpad(path, true);
    if (!scratchpad) {
        // A scratchpad that could neither be opened nor moved aside stays
        // where it is: the new one takes a free name, and the user is told.
        if (QFileInfo::exists(path)) {
            const QString kept = path;
            path = UniqueFileName(folder, kScratchpadFileName, kQ3Extension);
            GiveAlert(QStringLiteral("Scratchpad can't be opened."),
                      QStringLiteral("The scratchpad \"%1\" can't be opened, and I couldn't move it aside. It stays as "
                                     "it is, and a new scratchpad was made as \"%2\".")
                          .arg(kept, QFileInfo(path).fileName()));
        }
        scratchpad = createNotebookFile(path, kNotebookTypeScratchpad);
    }
    if (!scratchpad)
        return nullptr;
    // One that came through openNotebook is registered already and would be listed twice; a newly
    // created one is not, and gets no window here.
    if (!sharedNotebook(scratchpad.get()))
        addNotebook(scratchpad);
    scratchpad->setName(kScratchpadName);
    return scratchpad;
}

std::shared_ptr<NBNotebook> NBNotebookManager::openScratchpad(const QString &path, bool version2)
{
    const QString source =
        version2 ? NotebookFolderPath() + QStringLiteral("/Scratchpad.") + kV2Extension : path;
    if (!QFileInfo::exists(source))
        return nullptr;
    if (version2) {
        // Goes in as the old path and comes back as the path of the converted copy, which is then
        // moved to the present scratchpad's place.
        QString converted = source;
        Q3ConversionFailure failure;
        if (!ConvertOldNotebook(converted, NotebookFolderPath(), failure)) {
            LogString(QStringLiteral("Can't convert the old scratchpad: %1").arg(failure.message));
            return nullptr;
        }
        // The old scratchpad stays as it is, whatever happens to its copy.
        if (!BWFileSystem::defaultFileSystem().moveItem(converted, path)) {
            QFile::remove(converted);
            return nullptr;
        }
    }
    if (std::shared_ptr<NBNotebook> scratchpad = openNotebook(path, nullptr, QString(), kNotebookTypeScratchpad,
                                                              false)) {
        // A locked scratchpad can't be typed in, so it counts as a failure. It becomes a user
        // notebook before it is closed, and its file is then moved aside below.
        if (!scratchpad->isLocked())
            return scratchpad;
        scratchpad->setNotebookType(kNotebookTypeUser);
        closeNotebookCore(scratchpad.get());
    }
    BW_ASSERT_FAILED("Scratchpad can't be opened");
    const QString aside = UniqueFileName(NotebookFolderPath(), QStringLiteral("Old Scratchpad"), kQ3Extension);
    // The result is not looked at here: openScratchpad() notices a failed move by the file still
    // being at path.
    BWFileSystem::defaultFileSystem().moveItem(path, aside);
    return nullptr;
}

std::shared_ptr<NBNotebook> NBNotebookManager::openHelpNotebook(const QString &guid, int32_t notebookType)
{
    const std::optional<QString> path = helpNotebookPath();
    if (!path) {
        LogString(QStringLiteral("The help notebook is not among the application's resources"));
        return nullptr;
    }
    return openNotebook(*path, nullptr, guid, notebookType, false);
}

std::shared_ptr<NBNotebook> NBNotebookManager::openBackupCopy(const NBBackupEntry &backup)
{
    saveNotebook(nullptr);
    // Hidden for the duration, because the backup carries the same GUID: the look-up by GUID would
    // otherwise answer with the open notebook, and the backup would not open as a notebook of its
    // own.
    NBNotebook *hidden = notebookForGuid(backup.guid);
    if (hidden)
        hidden->setHidden(true);
    std::shared_ptr<NBNotebook> copy;
    // An exception must not skip the setHidden(false) below, or the user's notebook would stay
    // missing from the look-ups.
    try {
        copy = openBackupCopyCore(backup);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Backup open failed for %1").arg(backup.path));
        if (NBNotebook *intermediate = notebookAlreadyOpenForPath(backup.path, false))
            closeNotebookCore(intermediate);
        copy = nullptr;
    }
    if (hidden)
        hidden->setHidden(false);
    if (!copy)
        GiveAlert(QStringLiteral("Backup open failed."),
                  QStringLiteral("I can't open the backup notebook. Please try another one."));
    return copy;
}

// The backup is saved under a new GUID into the temporary folder, so that it
// opens beside the notebook it copies.
std::shared_ptr<NBNotebook> NBNotebookManager::openBackupCopyCore(const NBBackupEntry &backup)
{
    // An old backup is converted into the temporary folder, never beside
    // the backups.
    QString source = backup.path;
    // source turns into the converted file's path here; the comparison with backup.path further
    // down then removes that copy and leaves a backup that needed no conversion alone.
    if (!HasExtension(source, kQ3Extension)) {
        Q3ConversionFailure failure;
        if (!ConvertOldNotebook(source, QDir::tempPath(), failure)) {
            LogString(QStringLiteral("Can't convert the backup %1: %2").arg(backup.path, failure.message));
            return nullptr;
        }
    }
    const std::shared_ptr<NBNotebook> original = openBackupNotebook(source, kNotebookTypeNone, QString());
    const QString temporary = UniqueFileName(QDir::tempPath(), backup.guid, kQ3Extension);
    const bool saved = original && original->saveTo(temporary, false);
    if (original)
        closeNotebook(original.get(), false);
    if (source != backup.path)
        QFile::remove(source);
    if (!saved)
        return nullptr;

    // A backup of Notes with no save time, or with 0, is called Notes [Backup]; with a time it is
    // Notes and the day in the locale's short form. The last branch may dereference lastSave,
    // because an empty one counts as 0 and is caught before.
    QString name;
    if (backup.name.isEmpty())
        name = QStringLiteral("[Backup]");
    else if (backup.lastSave.value_or(0) == 0)
        name = QStringLiteral("%1 [Backup]").arg(backup.name);
    else
        name = QStringLiteral("%1 [%2]").arg(
            backup.name,
            QLocale().toString(QDateTime::fromSecsSinceEpoch(qint64(*backup.lastSave)).date(), QLocale::ShortFormat));
    const std::shared_ptr<NBNotebook> copy = openBackupNotebook(temporary, kNotebookTypeUser, name);
    // The file was saved to the temporary folder for this copy alone, so it goes when the copy
    // closes.
    if (copy)
        copy->setDeleteOnClose(true);
    return copy;
}

std::shared_ptr<NBNotebook> NBNotebookManager::openBackupNotebook(const QString &path, int32_t notebookType,
                                                                  const QString &name)
{
    PostStopSearch();
    const std::shared_ptr<NBNotebook> notebook = createNotebookFromFile(path, notebookType, false);
    // An already open notebook that answers for the file is refused; going on would change its
    // type and lock it as a backup.
    if (!notebook || sharedNotebook(notebook.get()))
        return nullptr;
    // The file reader opens "no type" as a user notebook; a backup read only to
    // be copied stays of no type, so that the history keeps the notebook's own place.
    notebook->setNotebookType(notebookType);
    addNotebook(notebook);
    notebook->setLockReason(kLockReasonBackupCopy);
    if (!name.isEmpty())
        notebook->setName(name);
    if (notebookType == kNotebookTypeUser && !showNotebook(notebook))
        return nullptr;
    return notebook;
}

std::shared_ptr<NBNotebook> NBNotebookManager::copySharedNotebook(const QString &masterPath)
{
    PostStopSearch();
    saveNotebook(nullptr);
    const std::shared_ptr<NBNotebook> master = createNotebookFromFile(masterPath, kNotebookTypeTemplate, true);
    if (!master)
        return nullptr;
    const QString name = QFileInfo(FixNotebookPathExtension(masterPath, QString())).fileName();
    const QString copy = UniqueFileName(NotebookFolderPath(), name + QStringLiteral(" copy"), kQ3Extension);
    const bool saved = master->saveTo(copy, true);
    // closeNotebookCore ignores a notebook that is not registered, so one read only for copying is
    // prepared for closing directly.
    master->prepareToClose(false);
    if (!saved)
        return nullptr;
    const std::shared_ptr<NBNotebook> opened = openNotebook(copy, kNotebookTypeUser, true);
    // A copy that does not open is of no use: it goes again.
    if (!opened)
        QFile::remove(copy);
    return opened;
}

void NBNotebookManager::stopSharingNotebook(NBNotebook *notebook)
{
    if (!notebook)
        return;
    // The path, like the name further down, is copied out before closeNotebook, which may destroy
    // the notebook; the pointer must not be used after that.
    QString target = FixNotebookPathExtension(notebook->notebookPath(), kQ3Extension);
    const QString temporary = QDir::tempPath() + u'/' + guidString() + u'.' + kQ3Extension;
    m_shell->startProgress(QStringLiteral("Stop Sharing"),
                           QStringLiteral("Saving %1\u2026").arg(fileNameMinusExtension(notebook->notebookPath())));
    notebook->saveTo(temporary, false);
    m_shell->stopProgress();
    QString reason = QStringLiteral("I can't save the new notebook. Try using File\u2192Save As.");
    const QString name = notebook->name();
    if (QFileInfo::exists(temporary)) {
        // Must come before openNotebook, which would return the notebook still open at that path
        // instead of reading the new file.
        closeNotebook(notebook, false);
        BWError error;
        if (SafeFileReplace(BWFileSystem::defaultFileSystem(), temporary, target, &error)) {
            openNotebook(target, kNotebookTypeUser, true);
            return;
        }
        reason = error.failureReason;
    }
    GiveAlert(QStringLiteral("Can't stop sharing notebook."),
              QStringLiteral("I was not able to replace the old notebook %1. %2").arg(name, reason));
}

void NBNotebookManager::closeNotebook(NBNotebook *notebook, bool notifyUI)
{
    if (!notebook)
        return;
    // Closing the window closes the notebook as well, so the rest is for a notebook without a
    // window or one whose window the shell did not close. notifyUI has no effect on the first
    // route.
    if (notebook->windowController() && m_shell->closeWindow(*notebook))
        return;
    PostStopSearch();
    if (notifyUI) {
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.close"), notebook);
        if (NBRecordingHost *recording = RecordingHost())
            recording->stopVideoForNotebook(notebook->guid());
    }
    // Saved while still registered; direct callers of closeNotebookCore go without this step.
    saveNotebook(notebook);
    closeNotebookCore(notebook);
}

void NBNotebookManager::closeNotebookCore(NBNotebook *notebook)
{
    // Keeps the notebook alive past removeNotebook, which drops the registry's reference, so the
    // detach notification still carries a good pointer. A null or unregistered notebook gives no
    // owner, and a second close does nothing.
    const std::shared_ptr<NBNotebook> keep = sharedNotebook(notebook);
    if (!keep)
        return;
    if (m_helpNotebook == notebook)
        m_helpNotebook = nullptr;
    keep->prepareToClose(true);
    removeNotebook(notebook);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.detach"), notebook);
}

// Tries the nearest source first: open notebooks, the history, the help notebook, the notebook
// folder and last the user.
std::shared_ptr<NBNotebook> NBNotebookManager::findNotebook(const QString &guid, const QString &displayName)
{
    if (NBNotebook *open = notebookForGuid(guid))
        return sharedNotebook(open);
    std::shared_ptr<NBNotebook> fromHistory;
    std::optional<BWFileLocator> locator;
    if (const std::optional<QString> path = notebookPathFromHistory(guid, locator)) {
        fromHistory = openNotebook(*path, locator ? &*locator : nullptr, guid, kNotebookTypeUser, false);
        // The remembered file may hold another notebook by now. That one is kept in fromHistory
        // while the search goes on, and is returned at the end if the user is asked and picks no
        // file.
        if (fromHistory && fromHistory->guid() == guid)
            return fromHistory;
    }
    if (guid == QLatin1String(kHelpNotebookGuid))
        return openHelpNotebook(guid, kNotebookTypeUser);

    const QString folder = NotebookFolderPath();
    const QStringList names = BWFileSystem::defaultFileSystem().contentsOfFolder(folder).value_or(QStringList());
    for (auto name = names.crbegin(); name != names.crend(); ++name) {
        const QString path = folder + u'/' + *name;
        // Lets through only a notebook file that is not open and carries the wanted GUID; a file
        // that yields no GUID compares unequal and is passed over.
        if (!IsNotebookPath(path) || notebookAlreadyOpenForPath(path, true) || NotebookGuidFromPath(path) != guid)
            continue;
        // A match that fails to open does not end the search; the next name is tried.
        if (std::shared_ptr<NBNotebook> found = openNotebook(path, kNotebookTypeUser, false))
            return found;
    }
    if (displayName.isEmpty())
        return nullptr;
    if (const std::optional<QString> chosen = m_shell->askForNotebook(displayName))
        return openNotebook(*chosen, kNotebookTypeUser, true);
    return fromHistory;
}
