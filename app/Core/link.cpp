#include "Core/link.h"

#include "bwFileSupportCore.h"

#include <QUrl>

namespace {

const QString kRelativePrefix = QStringLiteral("file:~/");

// "file://localhost" and the home folder's path as addresses escape it, then "/".
QString FullHomePrefix()
{
    // The closing slash keeps a sibling folder from matching: with /home/ann as home, an address
    // below /home/annex stays full.
    return FileUrlForPath(HomeFolderPath()) + u'/';
}

} // namespace

QString FileUrlForPath(const QString &path)
{
    QUrl url = QUrl::fromLocalFile(path);
    url.setHost(QStringLiteral("localhost"));
    return url.toString(QUrl::FullyEncoded);
}

QString ResolveRelativeFileUrl(const QString &url)
{
    if (!url.startsWith(kRelativePrefix))
        return url;
    return FullHomePrefix() + url.mid(kRelativePrefix.size());
}

QString UpdateRelativeFileUrl(const QString &url)
{
    if (!url.startsWith(QLatin1String("file:/")))
        return url;
    const QString prefix = FullHomePrefix();
    return url.startsWith(prefix) ? kRelativePrefix + url.mid(prefix.size()) : url;
}

QString PathFromFileUrl(const QString &text)
{
    // A file address is parsed as an address, never taken as a path itself.
    QUrl url(ResolveRelativeFileUrl(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return QString();
    // toLocalFile would turn a host into a leading "//host", so localhost is removed first. A host
    // still left names another computer.
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    if (!url.host().isEmpty())
        return QString();
    const QString path = url.toLocalFile();
    return path.startsWith(u'/') ? path : QString();
}

bool IsInternalLink(const QString &text)
{
    return text.startsWith(QLatin1String("hfquilo:"), Qt::CaseInsensitive);
}
