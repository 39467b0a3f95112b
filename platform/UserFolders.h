#pragma once

#include <QString>

namespace platform {

// The user's standard folders of the original system and the freedesktop folders
// that stand for them here. The names below these folders ("Harrowfen" and the
// rest) are the application's own and stay as they are.
enum class UserFolder {
    ApplicationSupport,  // $XDG_DATA_HOME, else ~/.local/share
    Caches,              // $XDG_CACHE_HOME, else ~/.cache
    Logs,                // $XDG_STATE_HOME, else ~/.local/state
    Preferences,         // $XDG_CONFIG_HOME, else ~/.config
    Trash,               // the home trash: "Trash" in the folder of ApplicationSupport
    Documents,           // the user's documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs), else ~/Documents
    Runtime,             // $XDG_RUNTIME_DIR (the user's own, for locks and sockets), else the Caches folder
};

// The folder's path, without a trailing "/"; read from the environment at each
// call, so that a changed HOME or XDG variable takes effect. A variable that is
// empty or holds a relative path is ignored, as the freedesktop rules require.
// The folder is not created.
QString UserFolderPath(UserFolder folder);

} // namespace platform
