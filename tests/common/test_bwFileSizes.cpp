/*
 * Checks how byte counts are written as text and how folder sizes are added up, using small trees
 * built in temporary folders. The limit tests use sparse files, so that totals around 25 million
 * bytes need hardly any disk space.
 */
#include "TestFiles.h"
#include "bwFileSizes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A file of the size without its bytes on the disk.
bool MakeSparseFile(const QString &path, qint64 size)
{
    // QFile::open does not create parent folders, so they are made first. Resizing the new file
    // then sets its length without writing data.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

} // namespace

TEST(FileSizeString, WritesThousandsWithCutDecimals)
{
    // Units step by 1000, and decimals are cut rather than rounded: 999999 bytes are 999.999 KB
    // and must read 999.99 KB. Whole values such as 1000000 show no decimals.
    const struct {
        uint64_t bytes;
        const char *text;
    } cases[] = {
        {0, "0 KB"},
        {1500, "1.50 KB"},
        {999999, "999.99 KB"},
        {1000000, "1 MB"},
        {2000000, "2 MB"},
        {2500000000ULL, "2.50 GB"},
        {3000000000000ULL, "3 TB"},
        {1234567890123456ULL, "1,234.56 TB"},
    };
    for (const auto &test : cases)
        EXPECT_EQ(FileSizeString(test.bytes), QString::fromUtf8(test.text)) << test.bytes;
}

TEST(FolderSizes, CountFilesThroughSubfoldersButNeverThroughLinks)
{
    QTemporaryDir folder;
    const QString root = folder.filePath(QStringLiteral("root"));
    ASSERT_TRUE(WriteTestFile(root + QStringLiteral("/a"), QByteArray(100, 'a')));
    ASSERT_TRUE(WriteTestFile(root + QStringLiteral("/sub/b"), QByteArray(20, 'b')));
    ASSERT_TRUE(WriteTestFile(root + QStringLiteral("/sub/.hidden"), QByteArray(3, 'c')));
    // A link back up would otherwise be walked round and round.
    ASSERT_EQ(symlink("..", QFile::encodeName(root + QStringLiteral("/sub/up")).constData()), 0);

    EXPECT_EQ(SizeOfFile(root + QStringLiteral("/a")), 100);
    EXPECT_EQ(SizeOfFile(root + QStringLiteral("/missing")), 0);
    // The final 2 is the length of the link's target text, "..", which is the size a symbolic link
    // has itself.
    EXPECT_EQ(SizeOfFolder(root), 100 + 20 + 3 + 2) << "the link counts with its own size";
    EXPECT_EQ(SizeOfFolder(root + QStringLiteral("/missing")), 0);
}

TEST(FolderSizes, ExceedsSizeAtTwentyFiveMillionBytes)
{
    QTemporaryDir folder;
    const QString root = folder.filePath(QStringLiteral("root"));
    // 20000000 + 4999999 is 24999999, one byte short of the limit.
    ASSERT_TRUE(MakeSparseFile(root + QStringLiteral("/a"), 20000000));
    ASSERT_TRUE(MakeSparseFile(root + QStringLiteral("/sub/b"), 4999999));
    EXPECT_FALSE(FolderExceedsSize(root));

    // The second argument is a running total that the call starts from and updates: 1 + 24999999
    // just reaches the limit, and reaching it already counts as exceeding.
    uint64_t total = 1;
    EXPECT_TRUE(FolderExceedsSize(root, total));
    EXPECT_GE(total, kFolderSizeLimit);

    ASSERT_TRUE(MakeSparseFile(root + QStringLiteral("/sub/deeper/c"), 1));
    EXPECT_TRUE(FolderExceedsSize(root));

    total = kFolderSizeLimit;
    EXPECT_FALSE(FolderExceedsSize(root + QStringLiteral("/missing"), total)) << "a folder that cannot be listed";
    const QString empty = folder.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    EXPECT_TRUE(FolderExceedsSize(empty, total));
}
