#include "web/WebEngine.h"

#include "web/EngineWebView.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

#include <utility>

namespace platform {

namespace {

// The engine's own profile serves every web view, in our folders; it is set
// up with the first view.
QWebEngineProfile &Profile(const WebEngineFolders &folders)
{
    static bool ready = false;
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    if (!std::exchange(ready, true)) {
        profile->setPersistentStoragePath(folders.storage);
        profile->setCachePath(folders.cache);
        QString agent = profile->httpUserAgent() + u' ' + QCoreApplication::applicationName();
        if (!QCoreApplication::applicationVersion().isEmpty())
            agent += u'/' + QCoreApplication::applicationVersion();
        profile->setHttpUserAgent(agent);
    }
    return *profile;
}

} // namespace

void InstallWebEngine(const WebEngineFolders &folders)
{
    SetWebViewMaker([folders] { return MakeEngineWebView(Profile(folders)); });
}

} // namespace platform
