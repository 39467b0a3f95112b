#include "bwFileManager.h"

#include "FileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool removeItemAtPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo item(path);
    // A link to a folder is removed as a link: its folder is someone else's.
    if (item.isSymLink())
        return QFile::remove(path);
    if (item.isDir())
        return QDir(path).removeRecursively();
    return item.exists() && QFile::remove(path);
}

bool showInFinder(const QString &path)
{
    return platform::ShowInFileManager(path);
}
