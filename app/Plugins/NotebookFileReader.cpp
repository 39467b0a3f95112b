/*
 * Checks with stat, before anything is opened, that the path leads to a regular file; stat follows
 * symbolic links, so a link to one passes.
 */
#include "NotebookFileReader.h"

#include "FileItems.h"

#include <QByteArray>

#include <optional>

#include <sys/stat.h>

std::unique_ptr<BWFileReader> OpenNotebookFileReader(const QString &path)
{
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    struct stat status;
    if (!name || stat(name->constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    return BWFileReader::create(path);
}
