#pragma once

#include <QString>

#include <cstdint>

class BWFileSystem;

// The limit of FolderExceedsSize, in bytes.
inline constexpr uint64_t kFolderSizeLimit = 25000000;

// True as soon as the sizes of the folder's files, counted through its
// subfolders and added to the running total, reach kFolderSizeLimit; the walk
// stops there. A folder that cannot be listed answers false and adds nothing.
bool FolderExceedsSize(const QString &folder, uint64_t &total);
// The same from a total of 0.
bool FolderExceedsSize(const QString &folder);

// The item's size in bytes (a symbolic link's own), 0 when unknown.
int64_t SizeOfFileCore(BWFileSystem &fileSystem, const QString &path);
int64_t SizeOfFile(const QString &path);

// The total size of the files in the folder and its subfolders, 0 when it
// cannot be listed. Symbolic links count with their own size and are never
// entered, so a link to a folder above cannot send the walk round in circles.
int64_t SizeOfFolderCore(BWFileSystem &fileSystem, const QString &folder);
int64_t SizeOfFolder(const QString &folder);

// The size for display: "0 KB", "1.50 KB", "2 MB", "999.99 KB" (decimals cut,
// not rounded) ... in KB up to 999,999 bytes, then MB, GB and TB, in thousands.
QString FileSizeString(uint64_t bytes);
