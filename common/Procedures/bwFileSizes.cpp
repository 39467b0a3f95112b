#include "bwFileSizes.h"

#include "BWFileSystem.h"
#include "bwFormatString.h"
#include "bwPathStrings.h"

#include <cmath>

namespace {

// The items of a folder as paths, last listed first; none when it cannot be listed.
std::optional<QStringList> ItemsLastFirst(BWFileSystem &fileSystem, const QString &folder)
{
    const std::optional<QStringList> names = fileSystem.contentsOfFolder(folder);
    if (!names)
        return std::nullopt;
    QStringList paths;
    paths.reserve(names->size());
    for (auto name = names->crbegin(); name != names->crend(); ++name)
        paths.append(stringByAppendingFile(folder, *name, QString()));
    return paths;
}

} // namespace

bool FolderExceedsSize(const QString &folder, uint64_t &total)
{
    BWFileSystem &fileSystem = BWFileSystem::defaultFileSystem();
    const std::optional<QStringList> items = ItemsLastFirst(fileSystem, folder);
    if (!items)
        return false;
    for (const QString &item : *items) {
        if (total >= kFolderSizeLimit)
            return true;
        const std::optional<platform::ItemAttributes> attributes = fileSystem.attributesOfItem(item);
        if (!attributes)
            continue;
        if (attributes->isFolder) {
            if (FolderExceedsSize(item, total))
                return true;
        } else {
            total += uint64_t(std::max<int64_t>(attributes->size, 0));
        }
    }
    return total >= kFolderSizeLimit;
}

bool FolderExceedsSize(const QString &folder)
{
    uint64_t total = 0;
    return FolderExceedsSize(folder, total);
}

int64_t SizeOfFileCore(BWFileSystem &fileSystem, const QString &path)
{
    const std::optional<platform::ItemAttributes> attributes = fileSystem.attributesOfItem(path);
    return attributes ? attributes->size : 0;
}

int64_t SizeOfFile(const QString &path)
{
    return SizeOfFileCore(BWFileSystem::defaultFileSystem(), path);
}

int64_t SizeOfFolderCore(BWFileSystem &fileSystem, const QString &folder)
{
    int64_t total = 0;
    for (const QString &item : ItemsLastFirst(fileSystem, folder).value_or(QStringList())) {
        const std::optional<platform::ItemAttributes> attributes = fileSystem.attributesOfItem(item);
        if (attributes && attributes->isFolder)
            total += SizeOfFolderCore(fileSystem, item);
        else if (attributes)
            total += attributes->size;
    }
    return total;
}

int64_t SizeOfFolder(const QString &folder)
{
    return SizeOfFolderCore(BWFileSystem::defaultFileSystem(), folder);
}

QString FileSizeString(uint64_t bytes)
{
    // Single precision, as the figures have always been computed.
    const float count = float(bytes);
    float value;
    QString unit;
    if (bytes <= 999999) {
        value = count / 1000.0f;
        unit = QStringLiteral("KB");
    } else if (count < 1e9f) {
        value = count / 1e6f;
        unit = QStringLiteral("MB");
    } else if (count < 1e12f) {
        value = count / 1e9f;
        unit = QStringLiteral("GB");
    } else {
        value = count / 1e12f;
        unit = QStringLiteral("TB");
    }
    const QString format = std::floor(value) == value ? QStringLiteral("%.0,f %@") : QStringLiteral("%.2,f %@");
    return FormatString(format, value, unit);
}
