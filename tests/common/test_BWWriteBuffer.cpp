#include "BWWriteBuffer.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace BWWriteBufferTests {

namespace {

struct Write {
    uint64_t offset;
    int length;
    char fill;
};

// Applies the writes to bytes in memory, as the file must end up.
QByteArray Expected(const std::vector<Write> &writes)
{
    QByteArray bytes;
    for (const Write &write : writes) {
        const qsizetype end = qsizetype(write.offset) + write.length;
        if (bytes.size() < end)
            bytes.resize(end, '\0');
        bytes.replace(qsizetype(write.offset), write.length, QByteArray(write.length, write.fill));
    }
    return bytes;
}

} // namespace

// Whatever the order, size and place of the writes, the file holds what
// writing each directly would have left, once the buffer is flushed: writes
// elsewhere do not overtake gathered ones, and pieces larger than the buffer
// pass it without losing what it gathered before them.
TEST(WriteBufferTest, TheFlushedFileHoldsEveryWriteInItsOrder)
{
    constexpr int kLarge = int(BWWriteBuffer::kCapacity) + 10;
    const struct {
        const char *name;
        std::vector<Write> writes;
    } cases[] = {
        {"one after the other", {{0, 64, 'p'}, {64, 100, 'a'}, {164, 7, 'b'}, {171, 3000, 'c'}}},
        {"back over gathered bytes", {{0, 64, 'p'}, {64, 100, 'a'}, {8, 16, 's'}, {164, 5, 'b'}}},
        {"a gap, then on", {{0, 10, 'a'}, {500, 10, 'b'}, {510, 10, 'c'}}},
        {"a piece larger than the buffer between small ones",
         {{0, 64, 'p'}, {64, kLarge, 'L'}, {64 + uint64_t(kLarge), 20, 'z'}, {70, 4, 'o'}}},
        {"filling the buffer past its size", {{0, int(BWWriteBuffer::kCapacity) - 1, 'a'},
                                              {BWWriteBuffer::kCapacity - 1, 2, 'b'},
                                              {BWWriteBuffer::kCapacity + 1, 3, 'c'}}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("written"));
        ASSERT_TRUE(WriteTestFile(path, QByteArray()));
        const std::unique_ptr<BWFileReaderWriter> file =
            BWFileReaderWriter::create(path, kWriteMutexNone, nullptr, nullptr);
        ASSERT_TRUE(file);
        BWWriteBuffer buffer(*file);
        for (const Write &write : test.writes)
            ASSERT_TRUE(buffer.writeData(QByteArray(write.length, write.fill).constData(), uint64_t(write.length),
                                         write.offset));
        ASSERT_TRUE(buffer.flush());
        EXPECT_TRUE(ReadTestFile(path) == Expected(test.writes));
    }
}

// A write that fails while it is gathered fails the flush, with the file's
// reason; nothing claims the bytes were written.
TEST(WriteBufferTest, AFailedWriteFailsTheFlushWithItsReason)
{
    const std::unique_ptr<BWFileReaderWriter> full =
        BWFileReaderWriter::create(QStringLiteral("/dev/full"), kWriteMutexNone, nullptr, nullptr);
    ASSERT_TRUE(full);
    BWWriteBuffer buffer(*full);
    EXPECT_TRUE(buffer.writeData("x", 1, 0));
    EXPECT_FALSE(buffer.flush());
    EXPECT_EQ(buffer.error(), kFileErrorDiskFull);
}

} // namespace BWWriteBufferTests
