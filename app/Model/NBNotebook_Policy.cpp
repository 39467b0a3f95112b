#include "Model/NBNotebook.h"

#include "BWKernel.h"
#include "Core/fileSupport.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "bwCalendar.h"
#include "bwDayIndex.h"
#include "bwFinderAttributes.h"
#include "Model/NBScrambler.h"

#include <QDateTime>
#include <QFileInfo>

// When a notebook saves and when it asks for a backup. Times are whole
// seconds since 1970, given by the caller, so that a clock set back (times
// stored in the future) never holds a save or a backup back for good.

namespace {

// A notebook is saved once the user has paused this long (typing stamps the
// notebook at every key, so a pause is a time without changes), but never
// sooner than this after its last save, so that something that keeps
// changing the notebook does not commit it at every tick. While editing goes
// on without a pause, it is saved only when this long has passed since the
// last save and this many changes were made.
constexpr uint64_t kEditingPause = 2;
constexpr uint64_t kMinimumSaveInterval = 2;
constexpr uint64_t kSaveIntervalWhileEditing = 30;
constexpr uint32_t kStepsBeforeSaveWhileEditing = 50;
// An hourly backup is due once the last one lies more than this far back.
constexpr uint64_t kHourlyBackupAge = 3599;
constexpr int32_t kDaysPerWeek = 7;

enum BackupFrequency : int32_t {
    kBackupWeekly = 2,
    kBackupDaily = 3,
    kBackupHourly = 4,
};

bool g_creatingNotebook = false;
bool g_forcedBackup = false;
bool g_saveError = false;

DayIndex LocalDay(uint64_t seconds)
{
    EnsureCalendar();
    return DayIndexForDate(QDateTime::fromSecsSinceEpoch(qint64(seconds)));
}

} // namespace

void SetCreatingNotebook(bool creating)
{
    g_creatingNotebook = creating;
}

bool CreatingNotebook()
{
    return g_creatingNotebook;
}

void SetForcedBackup(bool forced)
{
    g_forcedBackup = forced;
}

bool ForcedBackup()
{
    return g_forcedBackup;
}

void SetSaveError(bool raised)
{
    g_saveError = raised;
}

bool SaveError()
{
    return g_saveError;
}

bool NBNotebook::isTimeToSave(uint64_t now) const
{
    const bool lastSaveInPast = m_lastSaveTime <= now;
    if (lastSaveInPast && now - m_lastSaveTime < kMinimumSaveInterval)
        return false;
    const bool stillEditing = modificationTime() <= now && now - modificationTime() < kEditingPause;
    if (stillEditing)
        return !(lastSaveInPast && now - m_lastSaveTime < kSaveIntervalWhileEditing) &&
               m_currentUndoID - m_saveUndoID >= kStepsBeforeSaveWhileEditing;
    return true;
}

bool NBNotebook::shouldBackup(bool force, uint64_t now)
{
    m_needBackup = false;
    const NBModelSettings &settings = ModelSettings();
    if (m_backupPending || !isUserNotebook() || isLocked() || CreatingNotebook() || settings.backupCount() == 0 ||
        settings.backupFrequency() < kBackupWeekly)
        return false;
    if (force) {
        m_needBackup = true;
        return true;
    }
    if (m_lastElementSaveTime < m_lastBackupTime)
        return false;  // nothing saved since the last backup

    const bool backupInFuture = m_lastBackupTime > now;
    bool due = false;
    switch (settings.backupFrequency()) {
    case kBackupHourly:
        due = backupInFuture || now - m_lastBackupTime > kHourlyBackupAge;
        break;
    case kBackupDaily:
        due = backupInFuture || LocalDay(now) > LocalDay(m_lastBackupTime);
        break;
    case kBackupWeekly:
        due = backupInFuture || DaysDifference(LocalDay(m_lastBackupTime), LocalDay(now)) >= kDaysPerWeek;
        break;
    default:
        break;
    }
    m_needBackup = due;
    return due;
}

void NBNotebook::backupComplete(bool success)
{
    m_needBackup = false;
    m_backupPending = false;
    constexpr uint64_t backupDue = uint64_t(1) << kMessageBackupDue;
    if (success && (m_messageMask & backupDue)) {
        subtractMessageMask(kMessageBackupDue);
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.messagesChange"));
    }
}

GuidMap NBNotebook::remapTemplateGuids(const GuidMap &guidMap) const
{
    GuidMap remapped;
    for (auto entry = m_templateMap.cbegin(); entry != m_templateMap.cend(); ++entry) {
        const auto mapped = guidMap.constFind(entry.value());
        if (mapped != guidMap.cend())
            remapped.insert(entry.key(), mapped.value());
    }
    return remapped;
}

void NBNotebook::setLockedForUI(bool locked)
{
    if (m_windowController)
        m_windowController->normalize(false);
    setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameLockNotebook, {guid()});
    m_userLocked = locked;
    setLockOnOpen();
    NBContainerElement::setLockedForUI(locked);
    if (m_windowController)
        m_windowController->reloadPage(QString(), false);
}

void NBNotebook::setLockOnOpen()
{
    const bool helpGuid = guid() == QLatin1String(kHelpNotebookGuid);
    // An advanced user may edit a copy of the help notebook kept outside the
    // application's resources.
    if (m_notebookType == kNotebookTypeUser && helpGuid && !(g_advancedUser && !IsAppResourcePath(m_notebookPath)))
        m_notebookType = kNotebookTypeHelp;

    int32_t reason = kLockReasonNone;
    FinderAttributes attributes;
    if (!m_notebookPath.isEmpty())
        GetFinderAttributes(nullptr, m_notebookPath, attributes);
    if (m_notebookType == kNotebookTypeHelp)
        reason = kLockReasonHelpNotebook;
    else if (m_userLocked)
        reason = kLockReasonUserLocked;
    else if (attributes.valid && attributes.locked)
        reason = kLockReasonFileLocked;
    else if ((!m_notebookPath.isEmpty() && QFileInfo::exists(m_notebookPath) &&
              !QFileInfo(m_notebookPath).isWritable()) ||
             (m_fileController && m_fileController->readOnly()))
        reason = kLockReasonNoPermission;
    else if (!password().isEmpty() && !passwordUnlocked())
        reason = kLockReasonPassword;
    // The reason is computed afresh: a notebook unlocked since is writable again.
    m_lockReason = kLockReasonNone;
    setLocked(false);
    setLockReason(reason);
}

bool NBNotebook::finishFullSave(const GuidMap &newTemplateMap, uint64_t now)
{
    m_saveUndoID = m_currentUndoID;
    m_templateMap = newTemplateMap;
    for (const std::shared_ptr<NBElement> &section : children()) {
        for (const std::shared_ptr<NBElement> &page : section->children()) {
            for (const std::shared_ptr<NBElement> &note : page->children())
                note->setDirty(false);
            page->setDirty(false);
        }
        section->setDirty(false);
    }
    setDirty(false);
    m_needCoverPage = false;
    m_highestSectionVersion = 5;
    m_lastSaveTime = now;
    subtractMessageMask(kMessageCompress);
    if (m_windowController)
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("hfquilo.pageChange"), m_windowController,
            {{QStringLiteral("page"), m_windowController->shownPageGuid()}});
    return true;
}

bool NBNotebook::save(uint64_t now)
{
    if (isLocked() && !m_ignoreLocked)
        return false;
    if (!dirty())
        return true;
    // A save waits for the backup that copies the file, unless it must not wait.
    if (m_backupPending && !(m_ignoreLocked || ForcedBackup() || m_syncing))
        return false;
    if (m_tooBusyToSave)
        return false;
    auto &center = platform::NotificationCenter::defaultCenter();
    if (m_justConverted) {
        // A converted notebook is written whole once, in the new format.
        if (m_storage)
            m_storage->saveTo(*this, QString(), true);
        center.postNotification(QStringLiteral("lmb.selectionPriorityChange"), this);
        return true;
    }

    if (!m_syncing)
        shouldBackup(false, now);
    SetScrambleEnabled(false);
    if (m_windowController)
        m_windowController->normalize(false);
    const BackgroundTasksPause pause(m_windowController);
    center.postNotification(QStringLiteral("hfquilo.saveScroll"), this);
    m_saveUndoID = m_currentUndoID;
    const bool force = !isUserNotebook();
    // An automatic save does not wait for a large write: it commits nothing
    // then, and the notebook stays changed for a later save.
    if (!force && m_storage && m_storage->largeWriteRunning(*this))
        return true;
    const bool saved = m_storage && m_storage->commit(*this, force);
    if (saved) {
        m_lastSaveTime = now;
        setDirty(false);
        m_saveFailureReported = false;
    }
    center.postNotification(QStringLiteral("hfquilo.save"), this);
    if (!saved && m_notebookType != kNotebookTypeTemplate) {
        SetSaveError(true);
        // Every tick retries a failing save; the user hears of it once, and
        // again when a save made for quitting or sleep fails.
        if (!m_saveFailureReported || ForcedBackup())
            center.enqueueNotification(QStringLiteral("hfquilo.saveError"), this);
        m_saveFailureReported = true;
    }

    if (m_needBackup && !m_syncing) {
        if (ForcedBackup())
            backup();
        else
            scheduleBackgroundBackup(modificationTime());
    }
    return saved;
}

void NBNotebook::backup()
{
    const bool success = m_storage && m_storage->performBackup(*this);
    backupComplete(success);
}

void NBNotebook::scheduleBackgroundBackup(uint64_t time)
{
    if (!m_storage)
        return;
    m_backupPending = true;
    m_storage->startBackgroundBackup(*this);
    if (time > modificationTime()) {
        m_lastBackupTime = time;
        setDirty(true);
    }
}
