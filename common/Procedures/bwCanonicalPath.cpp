#include "bwCanonicalPath.h"

#include <QDir>

QString canonicalPath(const QUrl &url)
{
    if (url.isEmpty())
        return QString();
    if (!url.isLocalFile()) {
        // A URL without a path has the empty path, which is not none.
        const QString path = url.path();
        return path.isNull() ? QString::fromLatin1("") : path;
    }
    return QDir::cleanPath(QDir::current().absoluteFilePath(url.toLocalFile()));
}

bool isCanonicallyEqual(const QUrl &url, const QUrl &other)
{
    const QString path = canonicalPath(url);
    const QString otherPath = canonicalPath(other);
    if (path.isNull() || otherPath.isNull())
        return path.isNull() && otherPath.isNull();
    return path == otherPath;
}
