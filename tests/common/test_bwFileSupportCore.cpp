/*
 * Checks file permissions, temporary locations, write access, the user's cache folder,
 * modification dates and Finder attributes against files made for each test. Modes are set with
 * chmod and read back with lstat, and XDG_CACHE_HOME is pointed at a chosen path where the cache
 * location matters. Missing paths are tried in several tests, where the calls must report failure
 * or simply return.
 */
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "bwFileSupportCore.h"
#include "bwFinderAttributes.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat so that a link would report its own mode and not its target's. The failure value
// 0xFFFF has bits outside the 07777 mask, so it can never equal a mode that was really read.
uint32_t Mode(const QString &path)
{
    struct stat status;
    return lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0xFFFF;
}

bool SetMode(const QString &path, uint32_t mode)
{
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

TEST(GiveUserFilePermissions, GivesTheOwnerAccessWithoutWideningAnyoneElse)
{
    QTemporaryDir temporary;
    const QString root = temporary.filePath(QStringLiteral("tree"));
    const QString outside = temporary.filePath(QStringLiteral("outside.txt"));
    struct Item {
        const char *name;
        bool folder;
        uint32_t before;
        uint32_t after;
    };
    // The owner gains read and write, and on folders search as well, while the bits of group and
    // others stay as they were: 0040 becomes 0640 and the folder's 0550 becomes 0750. A file gains
    // no execute bit, so 0400 becomes 0600, and 0755 needs no change. The empty name stands for
    // the root folder itself.
    const Item items[] = {
        {"", true, 0500, 0700},
        {"/readonly.txt", false, 0444, 0644},
        {"/program", false, 0755, 0755},
        {"/private", false, 0400, 0600},
        {"/inner", true, 0550, 0750},
        {"/inner/deep.txt", false, 0040, 0640},
    };
    for (const Item &item : items) {
        const QString path = root + QString::fromUtf8(item.name);
        ASSERT_TRUE(item.folder ? QDir().mkpath(path) : WriteTestFile(path, "x")) << item.name;
    }
    ASSERT_TRUE(WriteTestFile(outside, "x"));
    ASSERT_TRUE(SetMode(outside, 0400));
    // chmod follows links, so changing the mode through this one would turn the outside file's
    // 0400 into 0600.
    ASSERT_EQ(symlink(QFile::encodeName(outside).constData(), QFile::encodeName(root + QStringLiteral("/link")).constData()), 0);
    // Innermost first, so that the folders can still be filled.
    for (auto item = std::rbegin(items); item != std::rend(items); ++item)
        ASSERT_TRUE(SetMode(root + QString::fromUtf8(item->name), item->before));

    GiveUserFilePermissions(nullptr, root);

    for (const Item &item : items)
        EXPECT_EQ(Mode(root + QString::fromUtf8(item.name)), item.after) << item.name;
    EXPECT_EQ(Mode(outside), 0400u) << "a link's target is left alone";
}

TEST(IsTempFile, KnowsTemporaryAndCacheLocations)
{
    // Outside the temporary folders, which count anyway.
    const QString cache = QStringLiteral("/home/ann/Cache");
    ScopedEnvironment environment;
    environment.set("XDG_CACHE_HOME", cache);
    // The upper-case row shows that the cache folder is matched without regard to case. The row
    // with "x" appended shows that a match must end at a folder boundary, not just share the
    // leading text. A relative "tmp/a.txt" does not count as lying in /tmp.
    const struct {
        QString path;
        bool temporary;
    } cases[] = {
        {QStringLiteral("/tmp/a.txt"), true},
        {QStringLiteral("/private/var/x"), true},
        {QStringLiteral("/var/folders/x"), true},
        {cache + QStringLiteral("/a.txt"), true},
        {cache.toUpper() + QStringLiteral("/a.txt"), true},
        {cache + QStringLiteral("x/a.txt"), false},
        {QDir::tempPath() + QStringLiteral("/b"), true},
        {QStringLiteral("/home/ann/notes.HFquilo3"), false},
        {QStringLiteral("tmp/a.txt"), false},
        {QString(), false},
    };
    for (const auto &test : cases)
        EXPECT_EQ(IsTempFile(test.path), test.temporary) << test.path.toStdString();
}

TEST(FileSupport, TellsWhatMayBeWritten)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(WriteTestFile(file, "x"));
    // Only the owner's write bit differs between the two modes, so it alone decides the change of
    // answer.
    ASSERT_TRUE(SetMode(file, 0600));
    EXPECT_TRUE(IsFileMutable(file));
    ASSERT_TRUE(SetMode(file, 0400));
    EXPECT_FALSE(IsFileMutable(file));
    EXPECT_FALSE(IsFileMutable(folder.filePath(QStringLiteral("missing"))));

    EXPECT_TRUE(CanWriteToFolder(folder.path()));
    EXPECT_EQ(FolderNames(folder.path()), QStringList{QStringLiteral("a.txt")}) << "the probe is removed";
    EXPECT_FALSE(CanWriteToFolder(folder.filePath(QStringLiteral("missing"))));
}

TEST(FileSupport, PathForUserFolderCreatesTheFolder)
{
    QTemporaryDir home;
    ScopedEnvironment environment;
    // None of the three levels exists yet, so the call has to create the parents too.
    const QString cache = home.filePath(QStringLiteral("a/b/cache"));
    environment.set("XDG_CACHE_HOME", cache);
    EXPECT_EQ(PathForUserFolder(platform::UserFolder::Caches), cache);
    EXPECT_TRUE(QFileInfo(cache).isDir());

    // A file where the folder should be.
    ASSERT_TRUE(WriteTestFile(home.filePath(QStringLiteral("blocked")), "x"));
    // A folder cannot be created below a plain file, so the result must be empty and not a path
    // that is unusable.
    environment.set("XDG_CACHE_HOME", home.filePath(QStringLiteral("blocked/cache")));
    EXPECT_EQ(PathForUserFolder(platform::UserFolder::Caches), std::nullopt);
}

TEST(FileSupport, SetsTheModificationDate)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(WriteTestFile(file, "x"));
    // The extra 250 milliseconds make the comparison fail if the date is stored in whole seconds
    // only.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1000000000).addMSecs(250);
    SetFileModificationDate(file, date);
    EXPECT_EQ(QFileInfo(file).lastModified(), date);
    // Nothing is expected here beyond the call returning normally for a missing file.
    SetFileModificationDate(folder.filePath(QStringLiteral("missing")), date);
}

TEST(FinderAttributes, AreReadFromTheItemAndNeverInventedForAMissingOne)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(WriteTestFile(file, "x"));
    FinderAttributes attributes;
    // A leftover value is planted so that the later check for 0 proves the field was really
    // overwritten by the call.
    attributes.labelNumber = 3;
    GetFinderAttributes(nullptr, file, attributes);
    EXPECT_TRUE(attributes.valid);
    EXPECT_FALSE(attributes.locked);
    EXPECT_EQ(attributes.labelNumber, 0);
    EXPECT_FALSE(attributes.extensionHidden);
    // Where the file system keeps a birth time it is the file's, else none.
    const double now = double(QDateTime::currentSecsSinceEpoch());
    // The date is in seconds since the epoch, with 0 meaning none. A minute of tolerance covers
    // the time between creating the file and taking the clock.
    EXPECT_TRUE(attributes.creationDate == 0 || std::abs(attributes.creationDate - now) < 60)
        << attributes.creationDate;

    // Set again before the call, so that false afterwards must come from the failed lookup.
    attributes.valid = true;
    GetFinderAttributes(nullptr, folder.filePath(QStringLiteral("missing")), attributes);
    EXPECT_FALSE(attributes.valid);
    GetFinderAttributes(nullptr, QString(), attributes);
    EXPECT_FALSE(attributes.valid);
}
