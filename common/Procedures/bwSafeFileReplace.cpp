#include "bwSafeFileReplace.h"

#include "BWFileSystem.h"
#include "SystemLog.h"
#include "bwErrorReason.h"
#include "bwPathStrings.h"
#include "bwStrings.h"
#include "bwUniqueName.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Sets the old item aside: beside it under a free name, or else in a new folder
// of the temporary folder (tempFolder receives that folder). The aside path, or
// none when the item could not be moved.
std::optional<QString> SetAside(BWFileSystem &fileSystem, const QString &target, QString &tempFolder,
                                BWError &error)
{
    const QString folder = QFileInfo(target).path();
    QString aside = UniqueFileNameCore(fileSystem, folder, fileNameMinusExtension(target), pathExtension(target));
    if (fileSystem.moveItem(target, aside, &error))
        return aside;
    tempFolder = stringByAppendingFile(QDir::tempPath(), guidString(), QString());
    aside = stringByAppendingFile(tempFolder, QFileInfo(target).fileName(), QString());
    if (fileSystem.createFolder(tempFolder, true, &error) && fileSystem.moveItem(target, aside, &error))
        return aside;
    fileSystem.removeItem(aside);
    fileSystem.removeItem(tempFolder);
    tempFolder.clear();
    return std::nullopt;
}

// Replaces an existing item; on failure the old one is back at the target
// path, or targetPath tells where it was left.
bool ReplaceExisting(BWFileSystem &fileSystem, const QString &newPath, QString &targetPath, BWError &failure)
{
    const QString target = targetPath;
    const QString folder = QFileInfo(target).path();
    QString tempFolder;
    const std::optional<QString> aside = SetAside(fileSystem, target, tempFolder, failure);
    if (!aside)
        return false;
    const bool replaced = fileSystem.moveItem(newPath, target, &failure);
    if (!replaced) {
        fileSystem.removeItem(target);
        if (!fileSystem.moveItem(*aside, target)) {
            platform::WriteToSystemLog(QStringLiteral("New version couldn't replace old, and old couldn't be "
                                                      "restored. It was left at \"%1\"").arg(*aside));
            targetPath = *aside;
            return false;
        }
    }
    fileSystem.synchronize(folder);
    if (replaced)
        fileSystem.removeItem(*aside);
    if (!tempFolder.isEmpty())
        fileSystem.removeItem(tempFolder);
    return replaced;
}

} // namespace

bool SafeFileReplace(BWFileSystem &fileSystem, const QString &newPath, QString &targetPath, BWError *error)
{
    const QString givenTarget = targetPath;
    BWError failure;
    // The new content must be on the disk before it takes the old one's place.
    if (fileSystem.synchronize(newPath, &failure)) {
        if (fileSystem.attributesOfItem(givenTarget)) {
            if (ReplaceExisting(fileSystem, newPath, targetPath, failure))
                return true;
        } else if (fileSystem.moveItem(newPath, givenTarget, &failure)) {
            fileSystem.synchronize(QFileInfo(givenTarget).path());
            return true;
        }
    }
    platform::WriteToSystemLog(
        QStringLiteral("Move from \"%1\" to \"%2\" failed. %3").arg(newPath, givenTarget, reason(failure)));
    if (error)
        *error = failure;
    return false;
}
