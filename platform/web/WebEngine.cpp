#include "web/WebEngine.h"

#include "web/EngineWebView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineProfile>

namespace platform {

namespace {

// One profile for every web view, kept until the application goes.
QWebEngineProfile &Profile(const WebEngineFolders &folders)
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QStringLiteral("Default"), QCoreApplication::instance());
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
