// Feeds any bytes, as a version-3 and as a version-2 notebook file, to the
// thumbnailer's readers: the stored picture of each, then every directory
// entry's data and every node of the compound file's tree. A picture found
// must lie within the file.

#include "CompoundFileReader.h"
#include "FuzzSupport.h"
#include "NotebookFileReader.h"
#include "Q3DBDirectoryReader.h"
#include "QuickLookImage.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

QString Written(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    return path;
}

void ReadEveryEntry(const QString &path, size_t size)
{
    const std::unique_ptr<BWFileReader> reader = OpenNotebookFileReader(path);
    Check(reader != nullptr);
    Q3DBDirectoryData entries;
    uint64_t fileLength = 0;
    QString error;
    const uint64_t count = ReadQ3DBDirectoryAux(*reader, entries, nullptr, &fileLength, &error);
    Check(count == 0 || fileLength <= size);
    for (uint64_t index = 0; index < count; ++index)
        if (const std::optional<QByteArray> data = CopyQ3DBData(*reader, Q3DBEntryAt(entries, index), fileLength))
            Check(uint64_t(data->size()) <= fileLength);
}

// Visits the tree from the root, each node at most once.
void WalkEveryNode(const QString &path, size_t size)
{
    const std::unique_ptr<CompoundFileContext> file = OpenCompoundFile(path);
    if (!file)
        return;
    std::vector<bool> seen(file->nodeCount(), false);
    std::vector<uint32_t> folders{0};
    seen[0] = true;
    while (!folders.empty()) {
        const uint32_t folder = folders.back();
        folders.pop_back();
        std::optional<QString> name;
        bool isFolder = false;
        for (uint32_t node = FirstCompoundChild(*file, folder, &name, &isFolder); node != 0 && !seen[node];
             node = NextCompoundSibling(*file, node, &name, &isFolder)) {
            seen[node] = true;
            if (isFolder)
                folders.push_back(node);
            else if (const std::optional<QByteArray> data = CopyCompoundFileData(*file, node))
                Check(size_t(data->size()) <= size);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static QTemporaryDir sandbox;
    const QString version3 = Written(sandbox.path() + QStringLiteral("/Input.HFquilo3"), data, size);
    const QString version2 = Written(sandbox.path() + QStringLiteral("/Input.HFquilo2"), data, size);
    for (const QString &path : {version3, version2})
        if (const std::optional<QByteArray> picture = CopyQuicklookImageData(path))
            Check(size_t(picture->size()) <= size);
    ReadEveryEntry(version3, size);
    WalkEveryNode(version2, size);
    return 0;
}
