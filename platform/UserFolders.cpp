/*
 * Turns a folder kind into a path, from an XDG variable when that is absolute and otherwise from a
 * fixed place under the home folder. UserFolderPath settles Documents and a usable Runtime itself;
 * the other cases take their variable and fallback from RuleFor.
 */
#include "UserFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {

struct FolderRule {
    const char *variable;
    const char *underHome;
    const char *below = "";  // the folder's path inside the variable's folder
};

FolderRule RuleFor(UserFolder folder)
{
    switch (folder) {
    case UserFolder::ApplicationSupport:
        return {"XDG_DATA_HOME", ".local/share"};
    case UserFolder::Caches:
    case UserFolder::Runtime:
        return {"XDG_CACHE_HOME", ".cache"};
    case UserFolder::Logs:
        return {"XDG_STATE_HOME", ".local/state"};
    case UserFolder::Trash:
        return {"XDG_DATA_HOME", ".local/share", "/Trash"};
    case UserFolder::Preferences:
    case UserFolder::Documents:
        break;
    }
    // Preferences leaves the switch to arrive here; Documents does not get this far, as
    // UserFolderPath returns before asking for its rule.
    return {"XDG_CONFIG_HOME", ".config"};
}

} // namespace

QString UserFolderPath(UserFolder folder)
{
    // The desktop names the documents folder in user-dirs.dirs, which Qt reads.
    if (folder == UserFolder::Documents)
        return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (folder == UserFolder::Runtime)
        if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); QDir::isAbsolutePath(runtime))
            return QDir::cleanPath(runtime);
    const FolderRule rule = RuleFor(folder);
    const QString configured = qEnvironmentVariable(rule.variable);
    const QString base = QDir::isAbsolutePath(configured)
                             ? configured
                             : QDir::homePath() + QLatin1Char('/') + QLatin1String(rule.underHome);
    // With XDG_DATA_HOME set to "/data/", Trash gives "/data//Trash", which cleanPath makes
    // "/data/Trash".
    return QDir::cleanPath(base + QLatin1String(rule.below));
}

} // namespace platform
