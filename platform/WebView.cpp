#include "WebView.h"

#include <QDir>

#include <utility>

namespace platform {

namespace {

WebViewMaker &InstalledMaker()
{
    static WebViewMaker maker;
    return maker;
}

// The path without "." and ".." steps, so that "dir/../.." cannot climb out.
QString CleanPath(const QUrl &url)
{
    return QDir::cleanPath(url.path(QUrl::FullyDecoded));
}

} // namespace

void SetWebViewMaker(WebViewMaker maker)
{
    InstalledMaker() = std::move(maker);
}

std::unique_ptr<WebView> MakeWebView()
{
    const WebViewMaker &maker = InstalledMaker();
    return maker ? maker() : nullptr;
}

bool MayReadLocally(const QUrl &request, const QUrl &readAccess)
{
    if (!request.isLocalFile())
        return true;
    if (!readAccess.isLocalFile())
        return false;
    const QString path = CleanPath(request);
    const QString granted = CleanPath(readAccess);
    if (path == granted)
        return true;
    // Only a folder grants what lies below it.
    if (!readAccess.path().endsWith(u'/'))
        return false;
    return path.startsWith(granted == QLatin1String("/") ? granted : granted + u'/');
}

} // namespace platform
