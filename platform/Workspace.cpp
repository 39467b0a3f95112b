#include "Workspace.h"

#include "SystemBeep.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>

#include <utility>

namespace platform {

namespace {

DesktopOpener &InstalledOpener()
{
    static DesktopOpener opener;
    return opener;
}

bool Open(const QUrl &url)
{
    if (const DesktopOpener &opener = InstalledOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

// Whether opening the file through the desktop would start a program: an
// executable (a symbolic link is judged by its target) or a desktop entry,
// whatever its name.
bool WouldRun(const QFileInfo &file)
{
    if (file.isDir())
        return false;
    if (file.isExecutable())
        return true;
    // The content is read once, from the link's target when it is a link.
    return file.fileName().endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)
           || QMimeDatabase().mimeTypeForFile(file.canonicalFilePath()).inherits(QStringLiteral("application/x-desktop"));
}

} // namespace

void SetDesktopOpener(DesktopOpener opener)
{
    InstalledOpener() = std::move(opener);
}

bool RevealInFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    return Open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool OpenWithDesktop(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (url.isLocalFile()) {
        const QFileInfo file(url.toLocalFile());
        if (WouldRun(file))
            return RevealInFolder(file.absoluteFilePath());
    }
    return Open(url);
}

bool FollowExternalUrl(const QString &text, bool open)
{
    const QUrl url(text);
    const bool done = url.isLocalFile() && !open ? RevealInFolder(url.toLocalFile()) : OpenWithDesktop(url);
    if (!done)
        SystemBeep();
    return done;
}

} // namespace platform
