#pragma once

#include <QString>

namespace platform {

// Where the web engine keeps what it stores: its profile (cookies, local
// storage) under the user's data folder, its cache under the cache folder.
struct WebEngineFolders {
    QString storage;
    QString cache;
};

// Installs the web engine as the maker of web views (SetWebViewMaker). Call
// it with a GUI application running; the engine's profile is made with the
// first web view, and the application's name and version are appended to the
// user agent. False, with nothing installed, as root with the engine's
// sandbox on: the engine cannot run there.
bool InstallWebEngine(const WebEngineFolders &folders);

} // namespace platform
