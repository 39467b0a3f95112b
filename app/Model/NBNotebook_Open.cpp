/*
 * Loads a notebook from its stored record and settles the state that depends on the whole record
 * having been read. loadContentsFromController decodes the record through loadFromXml, then calls
 * setLockOnOpen and, last, finishNotebookOpen; the order matters because the last step tests the
 * notebook type and lock that setLockOnOpen decides. That step restores the help notebook's view
 * from the preferences and raises the message flags for locking, sharing, compaction and backups.
 * A failed load returns false, with an alert only if the caller asked for one.
 */
#include "Model/NBNotebook.h"

#include "BWAlertService.h"
#include "BWFileSystem.h"
#include "BWPreferences.h"
#include "BWXmlDecoder.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/backups.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBPage.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBSection.h"
#include "bwPathStrings.h"

#include <algorithm>

namespace {

// A file worth compacting: this large, and at least half of it free.
constexpr uint64_t kCompactableFileSize = 1'500'000;
// Section records up to this version come from notebooks made before the
// workbench had its own pane.
constexpr uint64_t kLastSectionVersionBeforeWorkbench = 2;

// A user notebook whose backups are all older than this asks for one.
constexpr uint64_t kBackupAgeWarning = 2'678'400;

// Notebooks of the version before kept the format pane open.
constexpr int32_t kWorkbenchFormerDefault = 2;

// Whether the notebook has backups and none of them younger than 31 days.
bool BackupsAreOld(const QString &guid, uint64_t now)
{
    const std::vector<NBBackupEntry> backups =
        CreateBackupList(BWFileSystem::defaultFileSystem(), guid).value_or(std::vector<NBBackupEntry>());
    if (backups.empty())
        return false;
    // A backup dated after now does not count as recent, and testing that first keeps the unsigned
    // subtraction from wrapping. An entry without a date is not recent either. With a single
    // backup 2,678,399 seconds old the answer is false; at 2,678,400 it is true.
    return std::none_of(backups.cbegin(), backups.cend(), [&](const NBBackupEntry &backup) {
        return backup.lastSave && *backup.lastSave <= now && now - *backup.lastSave < kBackupAgeWarning;
    });
}

} // namespace

// The help notebook opens where the user left it in the last run.
void NBNotebook::applyHelpState()
{
    NBNotebookManager *manager = NBNotebookManager::current();
    if (!manager)
        return;
    const BWPreferences &preferences = manager->preferences();
    const QString lastPage = preferences.stringForKey(QStringLiteral("hfquilo.helpPage"));
    // The stored page may no longer exist, so m_lastPage changes only when the GUID resolves to a
    // page; otherwise the value read from the record stands.
    if (const auto page = std::dynamic_pointer_cast<NBPage>(elementForGuid(lastPage, kElementPage))) {
        m_lastPage = lastPage;
        page->setScrollPosition(PointFromText(preferences.stringForKey(QStringLiteral("hfquilo.helpPosition"))));
    }
    m_navigatorWidth = double(preferences.integerForKey(QStringLiteral("hfquilo.helpNavWidth")));
    const QString frame = preferences.stringForKey(QStringLiteral("hfquilo.helpFrame"));
    if (!frame.isEmpty())
        m_windowFrame = RectFromText(frame);
    const int64_t workbench = preferences.integerForKeyIfPresent(QStringLiteral("hfquilo.helpWorkbench"));
    m_workbenchFunction = workbench == kPreferenceNotFound ? kNotebookWorkbenchNotGiven : int32_t(workbench);
    const QVariantMap expanded =
        preferences.dictForKey(QStringLiteral("hfquilo.helpExpandNav")).value_or(QVariantMap());
    // The preference stores "expanded" while the section stores "closed", hence the negation.
    // Sections the map does not name keep the state they had.
    for (const std::shared_ptr<NBElement> &child : children())
        if (auto *section = dynamic_cast<NBSection *>(child.get()); section && expanded.contains(section->guid()))
            section->setClosed(!expanded.value(section->guid()).toBool());
}

bool NBNotebook::loadContentsFromController(bool reportErrors)
{
    const std::optional<QString> record = m_storage ? m_storage->copyString(guid()) : std::nullopt;
    std::unique_ptr<BWXmlDecoder> decoder = record ? BWXmlDecoder::create(*record) : nullptr;
    if (decoder) {
        decoder->setKeyDecoder(NotebookKeyTable());
        // The earlier reading state is kept and put back whether or not the load succeeds, so that
        // a failed record does not leave it switched on.
        const bool reading = setReadingRecords(true);
        const bool read = decoder->getNextTag() && loadFromXml(*decoder);
        setReadingRecords(reading);
        if (read) {
            setLockOnOpen();
            return finishNotebookOpen();
        }
    }
    if (reportErrors) {
        const QString name = fileNameMinusExtension(m_notebookPath);
        // loadFromXml stores the version before it rejects a newer record, which is what lets this
        // test tell a newer notebook from a damaged one.
        const QString text =
            m_notebookVersion <= kNotebookRecordVersion
                ? QStringLiteral("The notebook you're trying to open, \"%1\", has been damaged. Its contents can't be "
                                 "identified, so it can't be opened.")
                : QStringLiteral("The notebook you're trying to open, \"%1\", was created by a later version of "
                                 "Quilo, so it can't be opened.\n\nPlease go to our website and download the latest "
                                 "version.");
        GiveAlert(QStringLiteral("Can't open notebook."), text.arg(name));
    }
    return false;
}

bool NBNotebook::finishNotebookOpen()
{
    if (isUserNotebook())
        m_workbenchFunction = m_highestSectionVersion <= kLastSectionVersionBeforeWorkbench ? kWorkbenchFormerDefault
                                                                                            : kNotebookWorkbenchNotGiven;
    if (m_notebookType == kNotebookTypeHelp)
        applyHelpState();
    if (isUserNotebook() && !isLocked() && !m_localLocator && !m_notebookPath.isEmpty())
        m_localLocator = BWFileLocator(m_notebookPath);
    if (m_lockReason != kLockReasonNone)
        addMessageMask(kMessageLock);
    if (m_masterLocator)
        addMessageMask(kMessageShared);
    if (m_fileController) {
        const uint64_t size = m_fileController->fileSize();
        // Doubling the free space avoids rounding a halved size. A size of 2,000,000 with
        // 1,000,000 free qualifies; a size of exactly 1,500,000 does not, as the first test is
        // strict.
        if (size > kCompactableFileSize && 2 * m_fileController->freeSpaceSize() >= size)
            addMessageMask(kMessageCompress);
    }
    if (m_notebookType == kNotebookTypeUser && BackupsAreOld(guid(), CurrentElementTime()))
        addMessageMask(kMessageBackupDue);
    if (BackupUsage() != 0)
        addMessageMask(kMessageBackupSpace);
    return true;
}
