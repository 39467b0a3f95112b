/*
 * Checks where the user's folders are looked for: in the XDG variable's folder if it holds an
 * absolute path, else at a default under HOME. One test runs every folder in a table against every
 * kind of variable value. The other covers the documents folder, which is named by a file in the
 * configuration folder and not by a variable.
 */
#include "ScopedEnvironment.h"
#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using platform::UserFolder;
using platform::UserFolderPath;

namespace {

struct FolderCase {
    UserFolder folder;
    const char *variable;
    // The whole expected path for a HOME of /home/u, including what "below" adds in the other
    // case.
    const char *underHome;
    const char *below = "";  // inside the variable's folder
};

// Trash shares XDG_DATA_HOME with ApplicationSupport and is the one folder with a part below it:
// /data/xdg gives /data/xdg/Trash.
const FolderCase kFolders[] = {
    {UserFolder::ApplicationSupport, "XDG_DATA_HOME", "/home/u/.local/share"},
    {UserFolder::Caches, "XDG_CACHE_HOME", "/home/u/.cache"},
    {UserFolder::Logs, "XDG_STATE_HOME", "/home/u/.local/state"},
    {UserFolder::Preferences, "XDG_CONFIG_HOME", "/home/u/.config"},
    {UserFolder::Trash, "XDG_DATA_HOME", "/home/u/.local/share/Trash", "/Trash"},
};

} // namespace

TEST(UserFolders, FollowTheirVariableOrTheDefaultUnderHome)
{
    struct ValueCase {
        // nullopt leaves the variable unset, an empty string sets it to nothing; both lead to the
        // default.
        std::optional<QString> value;
        bool taken;  // else the default under HOME
    };
    const ValueCase values[] = {
        {QStringLiteral("/data/xdg"), true},
        {QStringLiteral("/data/xdg/"), true},  // the trailing "/" goes
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral("relative/xdg"), false},  // relative paths are invalid
    };
    for (const FolderCase &folder : kFolders) {
        for (const ValueCase &value : values) {
            ScopedEnvironment environment;
            // The trailing slash must not come out doubled in the default paths.
            environment.set("HOME", QStringLiteral("/home/u/"));
            // Decoys: a folder that followed another one's variable would land in /elsewhere. The
            // loop sets the tested variable too, so the value under test has to be set after it.
            for (const FolderCase &other : kFolders)
                environment.set(other.variable, QStringLiteral("/elsewhere"));
            environment.set(folder.variable, value.value);
            const QString expected = value.taken
                                         ? QStringLiteral("/data/xdg") + QString::fromLatin1(folder.below)
                                         : QString::fromLatin1(folder.underHome);
            EXPECT_EQ(UserFolderPath(folder.folder), expected)
                << folder.variable << " = " << value.value.value_or(QStringLiteral("(unset)")).toStdString();
        }
    }
}

// The documents folder is the one the desktop's user-dirs.dirs names, else
// "Documents" in the home folder.
TEST(UserFolders, DocumentsFollowTheDesktopsUserDirectories)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ScopedEnvironment environment;
    environment.set("HOME", home.path());
    environment.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
    // The configuration folder doesn't exist yet, so this is the fallback.
    EXPECT_EQ(UserFolderPath(UserFolder::Documents), home.filePath(QStringLiteral("Documents")));

    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("config"))));
    QFile dirs(home.filePath(QStringLiteral("config/user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // $HOME is written literally; the reader has to expand it to get home/Papers.
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // Closing flushes the line to disk before the next lookup reads it.
    dirs.close();
    EXPECT_EQ(UserFolderPath(UserFolder::Documents), home.filePath(QStringLiteral("Papers")));
}
