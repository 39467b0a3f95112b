/*
 * Fetches the stored cover picture of a notebook and hands back its bytes undecoded. The extension
 * picks the route: a version-3 file is searched through its directory entries by type, a version-2
 * file through its node tree, first for the folder and then for the file in it. Either route opens
 * the file anew and closes it on return, and a failure gives none without a reason.
 */
#include "QuickLookImage.h"

#include "CompoundFileReader.h"
#include "NotebookFileReader.h"
#include "Q3DBDirectoryReader.h"

#include <QFileInfo>

#include <cstdint>
#include <memory>
#include <optional>

namespace {

std::optional<QByteArray> Q3DBPreview(const QString &path)
{
    const std::unique_ptr<BWFileReader> reader = OpenNotebookFileReader(path);
    if (!reader)
        return std::nullopt;
    Q3DBDirectoryData entries;
    uint64_t fileLength = 0;
    // A count of 0 means failure or an empty directory; the loop then doesn't run, and the unset
    // fileLength goes unused.
    const uint64_t count = ReadQ3DBDirectoryAux(*reader, entries, nullptr, &fileLength, nullptr);
    for (uint64_t index = 0; index < count; ++index) {
        const Q3DBEntryFields entry = Q3DBEntryAt(entries, index);
        // The first match decides: if its data can't be copied the answer is none, and later
        // entries aren't tried.
        if (entry.type == kQ3TypePreview)
            return CopyQ3DBData(*reader, entry, fileLength);
    }
    return std::nullopt;
}

struct CompoundChild {
    uint32_t index = 0;
    bool isFolder = false;
};

// The first child of the folder with the name (only folders when asked). A
// damaged file's chain of siblings may come back on itself: the walk takes
// at most as many steps as there are nodes.
CompoundChild FindCompoundChild(const CompoundFileContext &file, uint32_t folder, const QString &name,
                                bool foldersOnly)
{
    std::optional<QString> childName;
    CompoundChild child;
    child.index = FirstCompoundChild(file, folder, &childName, &child.isFolder);
    for (uint32_t steps = 0; child.index != 0 && steps < file.nodeCount(); ++steps) {
        // With foldersOnly a file of that name is passed over, and the walk goes on to a folder
        // behind it.
        if (childName == name && (child.isFolder || !foldersOnly))
            return child;
        child.index = NextCompoundSibling(file, child.index, &childName, &child.isFolder);
    }
    // Index 0 is the root, which is no one's child, so it can stand for "not found".
    return CompoundChild();
}

std::optional<QByteArray> CompoundThumbnail(const QString &path)
{
    const std::unique_ptr<CompoundFileContext> file = OpenCompoundFile(path);
    if (!file)
        return std::nullopt;
    const CompoundChild folder = FindCompoundChild(*file, 0, QStringLiteral("QuickLook"), true);
    if (folder.index == 0)
        return std::nullopt;
    const CompoundChild image = FindCompoundChild(*file, folder.index, QStringLiteral("Thumbnail.jpg"), false);
    if (image.index == 0 || image.isFolder)
        return std::nullopt;
    return CopyCompoundFileData(*file, image.index);
}

} // namespace

std::optional<QByteArray> CopyQuicklookImageData(const QString &path)
{
    const QString extension = QFileInfo(path).suffix();
    if (extension.compare(QLatin1String("HFquilo3"), Qt::CaseInsensitive) == 0)
        return Q3DBPreview(path);
    if (extension.compare(QLatin1String("HFquilo2"), Qt::CaseInsensitive) == 0)
        return CompoundThumbnail(path);
    return std::nullopt;
}
