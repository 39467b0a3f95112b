/*
 * Runs the shared file system object against real items in temporary folders, checking both what
 * is on disk afterwards and the errno value a refused call leaves in its BWError. POSIX calls
 * prepare what needs exact bytes, such as a relative symbolic link or file names that are not
 * UTF-8. Each test builds its own QTemporaryDir, which removes its content when it goes out of
 * scope, so the tests share no items.
 */
#include "BWFileSystem.h"
#include "FileItems.h"
#include "LogCapture.h"
#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(BWFileSystem, MovesWithoutEverReplacing)
{
    QTemporaryDir folder;
    const QString a = folder.filePath(QStringLiteral("a"));
    const QString b = folder.filePath(QStringLiteral("b"));
    ASSERT_TRUE(WriteTestFile(a, "a"));
    ASSERT_TRUE(WriteTestFile(b, "b"));
    BWFileSystem &files = BWFileSystem::defaultFileSystem();
    BWError error;
    // The destination is taken, so the move must fail and leave b's bytes alone; a plain rename()
    // would replace b silently.
    EXPECT_FALSE(files.moveItem(a, b, &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_FALSE(error.failureReason.isEmpty());
    EXPECT_EQ(ReadTestFile(b), QByteArray("b"));
    const QString c = folder.filePath(QStringLiteral("c"));
    EXPECT_TRUE(files.moveItem(a, c));
    EXPECT_EQ(ReadTestFile(c), QByteArray("a"));
    EXPECT_FALSE(QFileInfo::exists(a));
}

TEST(BWFileSystem, MovesAFolderToAnotherFileSystem)
{
    QTemporaryDir here;
    QTemporaryDir there(QStringLiteral("/dev/shm/quilo-XXXXXX"));
    struct stat hereStatus, thereStatus;
    // rename() cannot cross file systems, so the two folders must differ in st_dev for this test
    // to mean anything. Validity is checked first, which skips the test before stat() is given the
    // path of a folder that was not made.
    if (!there.isValid() || stat(QFile::encodeName(here.path()).constData(), &hereStatus) != 0 ||
        stat(QFile::encodeName(there.path()).constData(), &thereStatus) != 0 ||
        hereStatus.st_dev == thereStatus.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    const QString source = here.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(WriteTestFile(source + QStringLiteral("/inner/a.txt"), "a"));
    // The link text is relative, so it resolves against whichever folder holds the link.
    ASSERT_EQ(symlink("inner/a.txt", QFile::encodeName(source + QStringLiteral("/link")).constData()), 0);
    const QString destination = there.filePath(QStringLiteral("tree"));
    EXPECT_TRUE(BWFileSystem::defaultFileSystem().moveItem(source, destination));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(ReadTestFile(destination + QStringLiteral("/inner/a.txt")), QByteArray("a"));
    // symLinkTarget() returns an absolute path. A target inside the destination shows that the
    // link arrived as a link with its relative text; one rewritten to an absolute path would still
    // point into the removed source.
    EXPECT_EQ(QFileInfo(destination + QStringLiteral("/link")).symLinkTarget(),
              destination + QStringLiteral("/inner/a.txt"));
}

TEST(BWFileSystem, CreatesFoldersAndListsHiddenItems)
{
    QTemporaryDir folder;
    BWFileSystem &files = BWFileSystem::defaultFileSystem();
    const QString deep = folder.filePath(QStringLiteral("a/b/c"));
    BWError error;
    // Without the flag the parent must exist: a and a/b are missing, hence ENOENT.
    EXPECT_FALSE(files.createFolder(deep, false, &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_TRUE(files.createFolder(deep, true));
    EXPECT_TRUE(files.createFolder(deep, true)) << "an existing folder is fine";
    EXPECT_FALSE(files.createFolder(deep, false, &error));
    EXPECT_EQ(error.code, EEXIST);
    ASSERT_TRUE(WriteTestFile(folder.filePath(QStringLiteral("a/.hidden")), "x"));
    // The parent here is a regular file, which even the creating of missing parents cannot get
    // past.
    EXPECT_FALSE(files.createFolder(folder.filePath(QStringLiteral("a/.hidden/d")), true));

    // A failed listing becomes an empty list, so the comparison below reports it instead of
    // reading an empty optional. Sorting makes the check independent of the listing order.
    QStringList names = files.contentsOfFolder(folder.filePath(QStringLiteral("a"))).value_or(QStringList());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral(".hidden"), QStringLiteral("b")}));
    EXPECT_EQ(files.contentsOfFolder(folder.filePath(QStringLiteral("missing"))), std::nullopt);
}

namespace BWFileSystemTests {

// Names as the file system holds them that are not UTF-8 are left out of a
// listing rather than listed under a decoded name that names another item:
// here the item whose name is the replacement character itself.
TEST(BWFileSystem, ListsOnlyNamesThatNameTheirItems)
{
    QTemporaryDir folder;
    const QByteArray base = QFile::encodeName(folder.path()) + '/';
    for (const QByteArray &name : {QByteArray("plain.txt"), QByteArray("\xFF.txt"), QByteArray("\xEF\xBF\xBD.txt"),
                                   QByteArray("caf\xC3\xA9.txt"), QByteArray("caf\xE9.txt")}) {
        // The names go to open() as raw bytes because a QString could not carry \xFF or a lone
        // \xE9 unchanged.
        const int descriptor = ::open((base + name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0) << name.toStdString();
        ::close(descriptor);
    }
    LogCapture log;
    QStringList names = BWFileSystem::defaultFileSystem().contentsOfFolder(folder.path()).value_or(QStringList());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("caf\u00E9.txt"), QStringLiteral("plain.txt"),
                                  QStringLiteral("\uFFFD.txt")}));
    // One record for each name left out: \xFF.txt and caf\xE9.txt.
    EXPECT_EQ(log.records().filter(QStringLiteral("not UTF-8")).size(), 2);
    for (const QString &name : names)
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
}

// A path with no exact UTF-8 form has no name for the C library either.
TEST(BWFileSystem, PathsWithoutAnExactNameAreRefused)
{
    QTemporaryDir folder;
    const QString lone = folder.filePath(QStringLiteral("x") + QChar(0xD800));
    // The replacement character's UTF-8 form would stand in for the lone surrogate.
    ASSERT_TRUE(WriteTestFile(folder.filePath(QStringLiteral("x\uFFFD")), "another file"));
    EXPECT_EQ(platform::FileSystemRepresentation(lone), std::nullopt);
    BWError error;
    // A lossy conversion would change the other file's permissions and return true; ENOENT shows
    // that the path was refused instead.
    EXPECT_FALSE(BWFileSystem::defaultFileSystem().setPermissions(lone, 0600, &error));
    EXPECT_EQ(error.code, ENOENT);
}

} // namespace BWFileSystemTests
