#pragma once

#include "UserFolders.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class BWFileSystem;

// The current user's home folder, looked up once per process and kept.
QString HomeFolderPath();

// The user's folder of that kind, created with any missing folders above it;
// none when it cannot be created.
std::optional<QString> PathForUserFolder(platform::UserFolder folder);

// True when this process may write the file and its permissions give the owner
// both read and write.
bool IsFileMutable(const QString &path);

// Gives the owner read and write on the item (and search on a folder) and on
// everything inside a folder; the rights of group and others stay as they are,
// and symbolic links are left alone. Null means the default file system. A
// failure is logged; a folder whose rights cannot be changed is not entered.
void GiveUserFilePermissions(BWFileSystem *fileSystem, const QString &path);

// True when an empty file can be created in the folder (it is removed again).
bool CanWriteToFolder(const QString &folder);

// True when the path lies in a temporary or cache location: "/tmp/", "/private/",
// "/var/", the temporary folder, or the user's cache folder (in any case).
bool IsTempFile(const QString &path);

// The extensions that mean technical plain text ("asm", "c" ... "xml"), made
// once and kept; their users compare them without regard to case.
const QStringList &TechnicalTextTypes();

// Sets the item's modification date; failures are ignored.
void SetFileModificationDate(const QString &path, const QDateTime &date);
