/*
 * Works out which notebook a path names without opening it, and tests whether a path lies under a
 * folder. The extension picks the reader: the two file formats go to their own readers, and
 * anything else must be an existing folder, whose property list is tried before its file names.
 * Nothing is kept between calls, so each answer reflects the disk at that moment.
 */
#include "Core/fileSupport.h"

#include "BWFileSystem.h"
#include "Controllers/Q3Conversion.h"
#include "Core/Q3DB.h"
#include "bwPathStrings.h"
#include "bwPropertyList.h"
#include "bwWholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace {

// The table of contents names the notebook and little else.
constexpr int64_t kMaxTocBytes = 1'000'000;

// A version-1 notebook folder names itself in "toc.plist"; older folders hold
// a file ".GUID.root" instead.
std::optional<QString> Version1FolderGuid(const QString &folder, QString *name)
{
    // A missing, oversized or unparsable list is no failure here: the properties stay empty, the
    // GUID reads as empty, and the search goes on to the ".root" file.
    const WholeFileData toc = ReadWholeFile(folder + QStringLiteral("/toc.plist"), kMaxTocBytes);
    QVariantMap properties;
    if (toc.ok())
        properties = PropertyListFromData(toc.data, nullptr).value_or(QVariant()).toMap();
    // Written before the GUID is known, so a folder identified only by its ".root" file still
    // reports the list's name, or an empty one.
    if (name)
        *name = properties.value(QStringLiteral("name")).toString();
    const QString guid = properties.value(QStringLiteral("id")).toString();
    if (!guid.isEmpty())
        return guid;
    const QStringList items =
        BWFileSystem::defaultFileSystem().contentsOfFolder(folder).value_or(QStringList());
    for (const QString &item : items) {
        if (pathExtension(item).compare(QLatin1String("root"), Qt::CaseInsensitive) != 0)
            continue;
        QString root = fileNameMinusExtension(item);
        if (root.startsWith(u'.'))
            root.remove(0, 1);
        if (!root.isEmpty())
            return root;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> NotebookGuidFromPath(const QString &path, QString *name)
{
    const QString extension = pathExtension(path);
    if (extension.compare(QLatin1String("HFquilo3"), Qt::CaseInsensitive) == 0)
        return GuidForQ3DB(path, nullptr, name);
    if (extension.compare(QLatin1String("HFquilo2"), Qt::CaseInsensitive) == 0)
        return GuidForV2File(path);
    bool isFolder = false;
    if (!BWFileSystem::defaultFileSystem().fileExists(path, &isFolder) || !isFolder)
        return std::nullopt;
    return Version1FolderGuid(path, name);
}

bool PathIsInFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // The slash closes the last component on both sides: "/a/Notes/" is no prefix of
    // "/a/Notes2/x/", while the folder itself still matches. Cleaning first resolves ".." by text
    // alone; symbolic links are not followed.
    const QString prefix = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + u'/';
    return (QDir::cleanPath(QFileInfo(path).absoluteFilePath()) + u'/').startsWith(prefix, Qt::CaseInsensitive);
}
