/*
 * Backups of notebook files are kept in one folder, and this code lists, measures, adds and prunes
 * them. There is no index: CreateBackupList scans the folder and gets each GUID from the backup
 * itself, and both the notebook count and PerformBackup's pruning depend on the order it sorts the
 * entries into. The displayed usage is a separate process-wide number that changes only through
 * SetBackupUsage, not when a backup is made or deleted.
 */
#include "Core/backups.h"

#include "BWFileSystem.h"
#include "Core/fileSupport.h"
#include "bwFileSizes.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwUniqueName.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kBackupExtension = QStringLiteral("HFquilo3");
const QString kVersion1Extension = QStringLiteral("HFquilo");
constexpr uint64_t kExcessiveBackupUsage = 500'000'000;
constexpr uint64_t kBackupUsageStep = 25'000'000;
uint64_t g_backupUsage = 0;

bool HasExtension(const QString &path, const QString &extension)
{
    // The whole extension is compared, so "HFquilo" does not match a path ending in ".HFquilo3".
    return pathExtension(path).compare(extension, Qt::CaseInsensitive) == 0;
}

// Grouped by GUID; within one, newest first, undated after dated.
bool ListsBefore(const NBBackupEntry &a, const NBBackupEntry &b)
{
    if (a.guid != b.guid)
        return a.guid < b.guid;
    if (a.lastSave.has_value() != b.lastSave.has_value())
        return a.lastSave.has_value();
    // Two undated entries compare 0 > 0, which is false both ways, as std::sort needs for equal
    // elements.
    return a.lastSave.value_or(0) > b.lastSave.value_or(0);
}


} // namespace

QString BackupFolderPath()
{
    return SupportFolderPath() + QStringLiteral("/Backups");
}

bool EnsureBackupFolder()
{
    BWFileSystem &fileSystem = BWFileSystem::defaultFileSystem();
    const QString folder = BackupFolderPath();
    bool isFolder = false;
    if (fileSystem.fileExists(folder, &isFolder) && isFolder)
        return true;
    fileSystem.removeItem(folder);
    BWError error;
    if (!fileSystem.createFolder(folder, true, &error)) {
        LogString(QStringLiteral("Can't create backup folder %1. %2").arg(folder, error.failureReason));
        return false;
    }
    return true;
}

std::optional<std::vector<NBBackupEntry>> CreateBackupList(BWFileSystem &fileSystem, const QString &guid,
                                                           const OpenNotebookName &openNotebookName)
{
    const QString folder = BackupFolderPath();
    bool isFolder = false;
    if (!fileSystem.fileExists(folder, &isFolder) || !isFolder)
        return std::nullopt;
    BWError error;
    const std::optional<QStringList> names = fileSystem.contentsOfFolder(folder, &error);
    if (!names) {
        LogString(QStringLiteral("Can't get backup list: %1").arg(error.failureReason));
        return std::nullopt;
    }
    std::vector<NBBackupEntry> list;
    for (const QString &fileName : *names) {
        QString path = folder + u'/' + fileName;
        if (!HasExtension(path, kBackupExtension) && !HasExtension(path, kVersion1Extension))
            continue;
        bool entryIsFolder = false;
        if (!fileSystem.fileExists(path, &entryIsFolder))
            continue;
        if (HasExtension(path, kVersion1Extension) && !entryIsFolder) {
            // A version-3 file under the old extension.
            const QString renamed = UniqueFileNameCore(fileSystem, folder, fileNameMinusExtension(path),
                                                       kBackupExtension);
            // When the move fails, the file is still listed under its old path.
            if (fileSystem.moveItem(path, renamed))
                path = renamed;
        }
        NBBackupEntry entry;
        const std::optional<QString> backupGuid = NotebookGuidFromPath(path, &entry.name);
        // An empty guid asks for all notebooks. A backup whose GUID cannot be read is left out of
        // the list, so pruning does not touch it either.
        if (!backupGuid || (!guid.isEmpty() && *backupGuid != guid))
            continue;
        entry.guid = *backupGuid;
        entry.path = path;
        // The fraction is dropped and a time before 1970 becomes 0, since a negative double has no
        // defined conversion to an unsigned number: 1700000000.9 gives 1700000000 and -5 gives 0.
        if (const std::optional<platform::ItemAttributes> attributes = fileSystem.attributesOfItem(path))
            entry.lastSave = uint64_t(std::max(0.0, std::floor(attributes->modificationDate)));
        // An empty std::function would throw when called, so it is tested first.
        if (entry.name.isEmpty() && openNotebookName)
            entry.name = openNotebookName(entry.guid);
        list.push_back(std::move(entry));
    }
    std::sort(list.begin(), list.end(), ListsBefore);
    return list;
}

uint64_t GetBackupDiskUsage(uint64_t *backupCount, uint64_t *notebookCount)
{
    BWFileSystem &fileSystem = BWFileSystem::defaultFileSystem();
    const std::vector<NBBackupEntry> list = CreateBackupList(fileSystem, QString()).value_or(std::vector<NBBackupEntry>());
    uint64_t total = 0;
    uint64_t notebooks = 0;
    std::optional<QString> previousGuid;
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        // Counting changes of GUID is enough because the list is grouped: A, A, B give two
        // notebooks. previousGuid starts without a value, so the first entry always counts.
        if (entry->guid != previousGuid)
            ++notebooks;
        previousGuid = entry->guid;
        bool isFolder = false;
        fileSystem.fileExists(entry->path, &isFolder);
        total += uint64_t(isFolder ? SizeOfFolderCore(fileSystem, entry->path) : SizeOfFileCore(fileSystem, entry->path));
    }
    if (backupCount)
        *backupCount = list.size();
    if (notebookCount)
        *notebookCount = notebooks;
    return total;
}

bool PerformBackup(BWFileSystem &fileSystem, const QString &guid, const QString &fromPath, uint64_t keep)
{
    const QString folder = BackupFolderPath();
    if (folder.isEmpty())
        return false;
    const QString destination = UniqueFileNameCore(fileSystem, folder, guid, kBackupExtension);
    QString reason;
    if (!CopyWholeFile(fromPath, destination, reason)) {
        LogString(QStringLiteral("Backup failed from \"%1\" to \"%2\". %3").arg(fromPath, destination, reason));
        return false;
    }
    // The new copy stays whatever its date; the oldest others go first.
    std::vector<NBBackupEntry> others = CreateBackupList(fileSystem, guid).value_or(std::vector<NBBackupEntry>());
    std::erase_if(others, [&](const NBBackupEntry &entry) { return entry.path == destination; });
    // The new copy takes one of the places: with keep 5 and six others, four others stay and two
    // are removed. A keep of 0 acts like 1.
    const uint64_t keepOthers = keep > 0 ? keep - 1 : 0;
    // Undated backups stand at the back and go before the oldest dated ones. An entry is dropped
    // whether or not its removal succeeded, so the loop ends even when files cannot be deleted.
    while (others.size() > keepOthers) {
        fileSystem.removeItem(others.back().path);
        others.pop_back();
    }
    return true;
}

void SetBackupUsage(uint64_t totalBytes)
{
    // For example, 530,000,000 is stored as 525,000,000 and 499,999,999 as 0.
    g_backupUsage = totalBytes >= kExcessiveBackupUsage ? totalBytes - totalBytes % kBackupUsageStep : 0;
}

uint64_t BackupUsage()
{
    return g_backupUsage;
}
