#include "BWFileSystem.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

TEST(BWFileSystem, MovesWithoutEverReplacing)
{
    QTemporaryDir folder;
    const QString a = folder.filePath(QStringLiteral("a"));
    const QString b = folder.filePath(QStringLiteral("b"));
    ASSERT_TRUE(WriteTestFile(a, "a"));
    ASSERT_TRUE(WriteTestFile(b, "b"));
    BWFileSystem &files = BWFileSystem::defaultFileSystem();
    BWError error;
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
    if (!there.isValid() || stat(QFile::encodeName(here.path()).constData(), &hereStatus) != 0 ||
        stat(QFile::encodeName(there.path()).constData(), &thereStatus) != 0 ||
        hereStatus.st_dev == thereStatus.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    const QString source = here.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(WriteTestFile(source + QStringLiteral("/inner/a.txt"), "a"));
    ASSERT_EQ(symlink("inner/a.txt", QFile::encodeName(source + QStringLiteral("/link")).constData()), 0);
    const QString destination = there.filePath(QStringLiteral("tree"));
    EXPECT_TRUE(BWFileSystem::defaultFileSystem().moveItem(source, destination));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(ReadTestFile(destination + QStringLiteral("/inner/a.txt")), QByteArray("a"));
    EXPECT_EQ(QFileInfo(destination + QStringLiteral("/link")).symLinkTarget(),
              destination + QStringLiteral("/inner/a.txt"));
}

TEST(BWFileSystem, CreatesFoldersAndListsHiddenItems)
{
    QTemporaryDir folder;
    BWFileSystem &files = BWFileSystem::defaultFileSystem();
    const QString deep = folder.filePath(QStringLiteral("a/b/c"));
    BWError error;
    EXPECT_FALSE(files.createFolder(deep, false, &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_TRUE(files.createFolder(deep, true));
    EXPECT_TRUE(files.createFolder(deep, true)) << "an existing folder is fine";
    EXPECT_FALSE(files.createFolder(deep, false, &error));
    EXPECT_EQ(error.code, EEXIST);
    ASSERT_TRUE(WriteTestFile(folder.filePath(QStringLiteral("a/.hidden")), "x"));
    EXPECT_FALSE(files.createFolder(folder.filePath(QStringLiteral("a/.hidden/d")), true));

    QStringList names = files.contentsOfFolder(folder.filePath(QStringLiteral("a"))).value_or(QStringList());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral(".hidden"), QStringLiteral("b")}));
    EXPECT_EQ(files.contentsOfFolder(folder.filePath(QStringLiteral("missing"))), std::nullopt);
}
