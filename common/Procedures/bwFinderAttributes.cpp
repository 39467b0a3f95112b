#include "bwFinderAttributes.h"

#include "BWFileSystem.h"

void GetFinderAttributes(BWFileSystem *fileSystem, const QString &path, FinderAttributes &attributes)
{
    attributes = FinderAttributes();
    if (path.isEmpty())
        return;
    BWFileSystem &files = fileSystem ? *fileSystem : BWFileSystem::defaultFileSystem();
    const std::optional<platform::ItemAttributes> item = files.attributesOfItem(path);
    if (!item)
        return;
    attributes.valid = true;
    attributes.creationDate = item->creationDate;
    attributes.locked = item->immutable;
}

void SetFinderAttributes(BWFileSystem *, const QString &, const FinderAttributes &)
{
}
