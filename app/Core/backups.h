#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class BWFileSystem;

// The backup folder: copies of each user notebook's file, named by the
// notebook's GUID with the extension "HFquilo3" (a numbered variant when the
// name is taken); older versions left folders with the extension "HFquilo".
// These procedures run on any thread with the file system they are given.

// One backup as it is listed.
struct NBBackupEntry {
    QString guid;                    // the notebook GUID read from the backup
    QString path;
    std::optional<uint64_t> lastSave;  // the file's modification time, seconds since 1970
    QString name;                    // the notebook's name; empty when not known
};

// "Backups" in the support folder.
QString BackupFolderPath();
// True when the backup folder exists as a folder or could be made (whatever
// else had its name is removed first).
bool EnsureBackupFolder();
// The notebook name of an open notebook by GUID, for backups whose file names none.
using OpenNotebookName = std::function<QString(const QString &guid)>;
// Every backup, or those of the notebook with the GUID, grouped by GUID and
// newest first within one, undated ones last. A version-3 file left under the
// old extension is renamed to "HFquilo3" on the way. None when the folder is
// missing or cannot be read.
std::optional<std::vector<NBBackupEntry>> CreateBackupList(BWFileSystem &fileSystem, const QString &guid,
                                                           const OpenNotebookName &openNotebookName = {});
// The bytes all backups take; the number of backups and of notebooks backed up.
uint64_t GetBackupDiskUsage(uint64_t *backupCount, uint64_t *notebookCount);
// Copies the notebook file into the backup folder, then deletes the oldest
// backups of the notebook until `keep` remain. The copy is made first, so a
// copy that fails (a full disk, a folder that can't be written) leaves every
// earlier backup in place. False when no copy was made.
bool PerformBackup(BWFileSystem &fileSystem, const QString &guid, const QString &fromPath, uint64_t keep);

// The disk use of all backups as the application shows it: the bytes rounded
// down to a multiple of 25,000,000 from 500,000,000 on, 0 below. Set when
// measured, on the main thread.
void SetBackupUsage(uint64_t totalBytes);
uint64_t BackupUsage();
