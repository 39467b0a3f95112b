#include "web/WebEngine.h"

#include "web/EngineWebView.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

#include <utility>

#include <unistd.h>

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

// The engine's sandbox refuses to run as root, and the engine then ends the
// whole process with the first page: as root there are no web views unless
// the sandbox was turned off on purpose.
bool EngineCanRun()
{
    return geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
           qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(u' ').contains(QLatin1String("--no-sandbox"));
}

} // namespace

bool InstallWebEngine(const WebEngineFolders &folders)
{
    if (!EngineCanRun())
        return false;
    SetWebViewMaker([folders] { return MakeEngineWebView(Profile(folders)); });
    return true;
}

} // namespace platform
