#include "bwCanonicalPath.h"

#include <QDir>

QString canonicalPath(const QUrl &url)
{
    if (url.isEmpty())
        return QString();
    if (!url.isLocalFile())
        return url.path();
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
