/*
 * Checks reading a file in one go under a size limit, and the reason given when a read is refused.
 * A read answers with the data, the file's status and a failure code, and a second function turns
 * that answer into words. Sizes around the limit are tried first, then items that could block or
 * never end, then links.
 */
#include "HostileFiles.h"
#include "TestFiles.h"
#include "bwWholeFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test_bwWholeFileTests {

// In bytes. The messages count 1000 bytes as 1 KB, so the expected texts below depend on this
// value.
constexpr int64_t kLimit = 1000;

TEST(WholeFile, ReadsARegularFileUpToTheLimitAndKeepsItsStatus)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    // An empty file is a success with empty data, and a file of exactly the limit is still
    // accepted.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(kLimit)}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(WriteTestFile(path, QByteArray(size, 'a')));
        const WholeFileData read = ReadWholeFile(path, kLimit);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.data, QByteArray(size, 'a'));
        ASSERT_TRUE(read.status);
        EXPECT_EQ(read.status->st_size, size);
        EXPECT_TRUE(WholeFileFailureReason(read, kLimit).isEmpty());
    }
    // One byte over is refused unread, and says how large a file may be.
    ASSERT_TRUE(WriteTestFile(path, QByteArray(kLimit + 1, 'a')));
    const WholeFileData over = ReadWholeFile(path, kLimit);
    EXPECT_EQ(over.failure, WholeFileFailure::kTooLarge);
    EXPECT_TRUE(over.data.isEmpty());
    // The status is filled in even on refusal, so a caller can still look at the file's size.
    EXPECT_TRUE(over.status);
    EXPECT_EQ(WholeFileFailureReason(over, kLimit), QStringLiteral("it is larger than 1 KB"));
}

// Each is refused at once with its reason: nothing waits for a writer, and
// nothing is read of what never ends or would fill the memory.
TEST(WholeFile, RefusesWhatIsNotARegularFileOfBoundedSize)
{
    QTemporaryDir folder;
    const HostileFiles hostile(folder.path(), QStringLiteral("notes.txt"));
    ASSERT_TRUE(hostile.isValid());
    // Matched by position with the list from HostileFiles, so a new kind of file there needs its
    // reason at the same index here.
    const QString reasons[] = {QStringLiteral("it is not a regular file"), QStringLiteral("it is not a regular file"),
                               QStringLiteral("it is a folder"), QStringLiteral("it is larger than 1 KB")};
    for (size_t i = 0; i < hostile.files().size(); ++i) {
        const HostileFile &file = hostile.files()[i];
        SCOPED_TRACE(file.what);
        // Set up before the read and made anew for each file, so a read that hangs on the pipe is
        // noticed and tied to the right file.
        const FifoWatch watch(hostile.fifo());
        const WholeFileData read = ReadWholeFile(file.path, kLimit);
        EXPECT_FALSE(watch.released()) << "the read waited for a writer";
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.data.isEmpty());
        EXPECT_EQ(WholeFileFailureReason(read, kLimit), reasons[i]);
    }
    const WholeFileData missing = ReadWholeFile(folder.filePath(QStringLiteral("none")), kLimit);
    EXPECT_EQ(missing.failure, WholeFileFailure::kMissing);
    EXPECT_EQ(WholeFileFailureReason(missing, kLimit), QStringLiteral("there is no such file"));
}

TEST(WholeFile, WithoutFollowingLinksALinkIsNotAFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(WriteTestFile(folder.filePath(QStringLiteral("target")), "words"));
    // The link's target is relative and is resolved from the folder that holds the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("target"), folder.filePath(QStringLiteral("link"))));
    // The last argument forbids following links. The path is absolute, so the folder descriptor
    // AT_FDCWD has no influence on it. ReadWholeFile below follows the same link and gets the
    // target's words.
    EXPECT_EQ(ReadWholeFileAt(AT_FDCWD, QFile::encodeName(folder.filePath(QStringLiteral("link"))), kLimit, true)
                  .failure,
              WholeFileFailure::kNotAFile);
    EXPECT_EQ(ReadWholeFile(folder.filePath(QStringLiteral("link")), kLimit).data, QByteArray("words"));
}

} // namespace test_bwWholeFileTests
