/*
 * Exercises reading, in-place writing and creating of files through BWFileReader,
 * BWFileReaderWriter and BWFileWriter, with the fixture supplying a fresh 10000-byte file for each
 * test. Failures are expected in two places: create returns null and fills an error code, while a
 * failed call on an open object returns false or null and leaves its code in error(). Misuse also
 * logs an assertion, which LogCapture collects while the test runs on. Objects that hold a lock or
 * a new file are reset before the test looks at the result on disk.
 */
#include "BWFileReaderWriter.h"
#include "BWFileWriter.h"
#include "LogCapture.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>
#include <vector>

namespace {

// Bytes whose value tells their offset apart within any block.
QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    // i * 7 alone would repeat every 256 bytes, so all 4096-byte blocks would look the same. The i
    // / 251 term shifts them: offsets 0, 4096 and 8192 hold 0, 16 and 32, and a read from the
    // wrong block shows up.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class FileReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("data.bin"));
        // 10000 bytes make two full blocks of 4096 and a last one of 1808, so block reads meet
        // both a full and a short block.
        m_content = Pattern(10000);
        ASSERT_TRUE(WriteTestFile(m_path, m_content));
    }

    QString path(const char *name) const { return m_folder.filePath(QString::fromUtf8(name)); }
    // The lock lies beside the file under its name, with a leading dot and ".write_mutex" added.
    QString lockPath() const { return m_folder.filePath(QStringLiteral(".data.bin.write_mutex")); }

    QTemporaryDir m_folder;
    QString m_path;
    QByteArray m_content;
};

} // namespace

TEST_F(FileReaderTest, OpeningAMissingFileFailsWithoutALock)
{
    // Set to -1 before calls whose code is checked, so that a value left unwritten cannot pass for
    // a result.
    FileErrorCode error = -1;
    EXPECT_FALSE(BWFileReader::create(path("missing"), nullptr, &error));
    EXPECT_EQ(error, kFileErrorExistsOrMissing);
    error = -1;
    EXPECT_FALSE(BWFileReaderWriter::create(path("missing"), nullptr, &error));
    EXPECT_EQ(error, kFileErrorExistsOrMissing);
    EXPECT_FALSE(QFileInfo::exists(path(".missing.write_mutex")));
    EXPECT_FALSE(BWFileReader::create(QString(), nullptr, &error));
    EXPECT_EQ(error, kFileErrorNotFound);
}

// A FIFO would block the open until a writer came; a folder opens but never
// reads. Both are refused at once, for reading and for writing.
TEST_F(FileReaderTest, FifosAndFoldersAreRefused)
{
    ASSERT_EQ(mkfifo(qPrintable(path("fifo")), 0600), 0);
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder")));
    for (const char *name : {"fifo", "folder"}) {
        SCOPED_TRACE(name);
        FileErrorCode error = -1;
        EXPECT_FALSE(BWFileReader::create(path(name), nullptr, &error));
        // Only a nonzero code is required, as the two kinds of item need not fail with the same
        // one.
        EXPECT_NE(error, 0);
        error = -1;
        EXPECT_FALSE(BWFileReaderWriter::create(path(name), nullptr, &error));
        EXPECT_NE(error, 0);
    }
}

TEST_F(FileReaderTest, ReadsRangesAndBlocks)
{
    const std::unique_ptr<BWFileReader> reader = BWFileReader::create(m_path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->filePath(), m_path);
    EXPECT_EQ(reader->fileSize(), 10000u);
    EXPECT_EQ(reader->mutex(), nullptr);

    QByteArray range(300, '\0');
    // 9700 + 300 ends exactly at the file size, the last range that is still allowed.
    EXPECT_TRUE(reader->readDataTo(range.data(), 300, 9700));
    EXPECT_EQ(range, m_content.mid(9700));

    uint64_t length = 0;
    const uint8_t *block = reader->readBlock(1, length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 4096u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(block), 4096), m_content.mid(4096, 4096));
    // The offset need not lie on a block boundary. The returned data starts at 9900 itself and the
    // length tells how much follows, here the 100 bytes up to the end.
    block = reader->readDataFrom(9900, length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 100u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(block), 100), m_content.mid(9900));
    // Reading exactly at the end is no error: the pointer is not null and the length is 0.
    // Starting from 7 shows that the length is written. One byte further on counts as a failure,
    // as RefusesReadsPastTheEndAndKeepsTheLastError checks.
    length = 7;
    EXPECT_NE(reader->readDataFrom(10000, length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(reader->error(), 0);
}

TEST_F(FileReaderTest, BlockReadsWarnOffOtherThreadsButStillRead)
{
    const std::unique_ptr<BWFileReader> reader = BWFileReader::create(m_path);
    ASSERT_TRUE(reader);
    LogCapture capture;
    QByteArray block;
    // The lambda uses locals by reference, so the thread is joined at once, and block is read only
    // after that. Block 2 is the short last one with 1808 bytes.
    std::thread([&] {
        uint64_t length = 0;
        if (const uint8_t *bytes = reader->readBlock(2, length))
            block = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length));
    }).join();
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Not safe on secondary thread")});
    EXPECT_EQ(block, m_content.mid(8192));
}

TEST_F(FileReaderTest, RefusesReadsPastTheEndAndKeepsTheLastError)
{
    const std::unique_ptr<BWFileReader> reader = BWFileReader::create(m_path);
    ASSERT_TRUE(reader);
    uint64_t length = 7;
    EXPECT_EQ(reader->readDataFrom(10001, length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(reader->error(), kFileErrorCantRead);

    // Capturing starts after the failed readDataFrom, so the two assertions below belong to the
    // readDataTo calls.
    LogCapture capture;
    char bytes[10];
    EXPECT_FALSE(reader->readDataTo(bytes, 10, 9995));
    // In 64 bits, UINT64_MAX - 5 + 10 wraps round to 4, which would look like a range inside the
    // file. The range check must not rely on that sum.
    EXPECT_FALSE(reader->readDataTo(bytes, 10, UINT64_MAX - 5)) << "no wrap-around";
    EXPECT_EQ(capture.assertions(), QStringList(2, QStringLiteral("Attempt to read past end of file")));
    EXPECT_EQ(reader->error(), kFileErrorCantRead) << "the error field keeps its value";
}

TEST_F(FileReaderTest, AFileThatShrankUnderTheReaderIsAReadError)
{
    const std::unique_ptr<BWFileReader> reader = BWFileReader::create(m_path);
    ASSERT_TRUE(reader);
    // The reader still goes by the 10000 bytes found on opening, so 4500 to 5500 passes its range
    // check and the read itself comes up short. Block 1 has 904 bytes left on disk, but it is
    // refused whole and not handed out in part.
    ASSERT_TRUE(QFile::resize(m_path, 5000));
    char bytes[1000];
    EXPECT_FALSE(reader->readDataTo(bytes, 1000, 4500));
    EXPECT_EQ(reader->error(), kFileErrorCantRead);
    uint64_t length = 0;
    EXPECT_EQ(reader->readBlock(1, length), nullptr);
    EXPECT_EQ(length, 0u);
}

TEST_F(FileReaderTest, ReaderWriterWritesAtOffsetsAndKnowsTheNewSize)
{
    const std::unique_ptr<BWFileReaderWriter> file = BWFileReaderWriter::create(m_path, kWriteMutexNone, nullptr, nullptr);
    ASSERT_TRUE(file);
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    EXPECT_TRUE(file->writeData("tail", 4, 10000));
    EXPECT_EQ(file->fileSize(), 10004u);
    EXPECT_TRUE(file->writeData("head", 4, 0));
    EXPECT_TRUE(file->sync());
    EXPECT_TRUE(file->truncateToLength(8));
    EXPECT_EQ(file->fileSize(), 8u);
    EXPECT_EQ(ReadTestFile(m_path), QByteArray("head") + m_content.mid(4, 4));
    // Pieces written one after the other, within the file and past its end.
    char first[] = "ab";
    char second[] = "cde";
    // The pieces fill offsets 1 to 5 and the empty one adds nothing, so the size stays 8. The next
    // call starts at 6 with 5 bytes and moves the end to 11.
    EXPECT_TRUE(file->writeData(std::vector<iovec>{{first, 2}, {nullptr, 0}, {second, 3}}, 1));
    EXPECT_EQ(file->fileSize(), 8u);
    EXPECT_TRUE(file->writeData(std::vector<iovec>{{second, 3}, {first, 2}}, 6));
    EXPECT_EQ(file->fileSize(), 11u);
    EXPECT_EQ(ReadTestFile(m_path), QByteArray("habcde") + "cdeab");

    LogCapture capture;
    // A write without an offset is refused here, whereas BWFileWriter accepts it and continues
    // from its current position.
    EXPECT_FALSE(file->writeData("x", 1));
    EXPECT_EQ(file->error(), kFileErrorCantAccess);
    EXPECT_TRUE(capture.hasAssertion(QStringLiteral("Current position not supported")));
}

// Small reads in file order come from a window read ahead: a write through
// the object between them, within the window or reaching past it, is what
// the next read sees, as is a read back to an earlier place.
TEST_F(FileReaderTest, ReadsInFileOrderSeeTheWritesBetweenThem)
{
    const std::unique_ptr<BWFileReaderWriter> file = BWFileReaderWriter::create(m_path, kWriteMutexNone, nullptr, nullptr);
    ASSERT_TRUE(file);
    QByteArray expected = m_content;
    // Checks each read against expected, a copy in memory that must be given the same change after
    // every write or truncation.
    const auto read = [&](uint64_t offset, uint64_t length) {
        QByteArray bytes(qsizetype(length), '\0');
        EXPECT_TRUE(file->readDataTo(bytes.data(), length, offset));
        EXPECT_EQ(bytes, expected.mid(qsizetype(offset), qsizetype(length))) << "at " << offset;
    };
    read(0, 64);
    read(64, 64);
    ASSERT_TRUE(file->writeData("written", 7, 200));
    expected.replace(200, 7, "written");
    read(128, 100);
    ASSERT_TRUE(file->writeData(std::vector<iovec>{{const_cast<char *>("tail"), 4}}, 9998));
    // Only two bytes are left at 9998, so replacing those two with four lengthens the copy to
    // 10002, just as the write lengthens the file. The read of 12 bytes from 9990 then ends
    // exactly at the new end.
    expected.replace(9998, 2, "tail");
    read(300, 64);
    read(9990, 12);
    ASSERT_TRUE(file->truncateToLength(5000));
    expected.truncate(5000);
    read(100, 200);
}

// On Linux, /dev/full opens normally and fails every write with ENOSPC, so a full disk is tested
// without filling one.
TEST_F(FileReaderTest, ReaderWriterReportsADiskFull)
{
    const std::unique_ptr<BWFileReaderWriter> full =
        BWFileReaderWriter::create(QStringLiteral("/dev/full"), kWriteMutexNone, nullptr, nullptr);
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->writeData("x", 1, 0));
    EXPECT_EQ(full->error(), kFileErrorDiskFull);
}

TEST_F(FileReaderTest, ReaderWriterGuardsTheFileWithAWriteMutex)
{
    for (const int32_t option : {kWriteMutexNormal, kWriteMutexForce}) {
        std::unique_ptr<BWFileReaderWriter> file = BWFileReaderWriter::create(m_path, option, nullptr, nullptr);
        ASSERT_TRUE(file);
        ASSERT_NE(file->mutex(), nullptr);
        EXPECT_EQ(file->mutex()->mutexPath(), lockPath());
        EXPECT_TRUE(QFileInfo::exists(lockPath()));
        // The lock lives as long as the object, so destroying it must remove the lock file.
        file.reset();
        EXPECT_FALSE(QFileInfo::exists(lockPath())) << option;
    }
    {
        const std::unique_ptr<BWFileReader> reader = BWFileReader::create(m_path, kWriteMutexForce, nullptr, nullptr);
        EXPECT_FALSE(QFileInfo::exists(lockPath())) << "reading needs no lock";
    }

    // Puts a lock of another owner in place by hand. The fields are separated by commas, and the
    // owner text expected below is made from the first and the third.
    ASSERT_TRUE(WriteTestFile(lockPath(), "Bo,T3RoZXI=,attic"));
    QString owner;
    FileErrorCode error = -1;
    EXPECT_FALSE(BWFileReaderWriter::create(m_path, &owner, &error));
    EXPECT_EQ(error, kFileErrorInUse);
    EXPECT_EQ(owner, QStringLiteral("Bo on \"attic\""));
    EXPECT_TRUE(BWFileReaderWriter::create(m_path, kWriteMutexNone, &owner, &error));
    EXPECT_EQ(error, 0);
    // Forcing gets past a lock that made the normal option fail. The owner text from that refusal
    // must be gone afterwards, so a caller does not report an owner after a success.
    const std::unique_ptr<BWFileReaderWriter> forced = BWFileReaderWriter::create(m_path, kWriteMutexForce, &owner, &error);
    EXPECT_TRUE(forced);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(owner.isNull());
}

TEST_F(FileReaderTest, WriterOnlyCreatesNewFiles)
{
    FileErrorCode error = -1;
    EXPECT_FALSE(BWFileWriter::create(m_path, &error));
    EXPECT_EQ(error, kFileErrorExistsOrMissing);
    EXPECT_EQ(ReadTestFile(m_path), m_content) << "the existing file is untouched";

    const QString newPath = path("new.bin");
    std::unique_ptr<BWFileWriter> writer = BWFileWriter::create(newPath, &error);
    ASSERT_TRUE(writer);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(writer->writeData("abc", 3));
    EXPECT_TRUE(writer->writeData("de", 2));
    // Overwrites offsets 1 and 2 inside the five bytes already written, so the size stays 5.
    EXPECT_TRUE(writer->writeData("XY", 2, 1));
    EXPECT_TRUE(writer->sync());
    EXPECT_EQ(writer->fileSize(), 5u);
    LogCapture capture;
    // After a write at a given offset, one without an offset still succeeds but logs an assertion.
    // The "f" lands at 5, behind the sequential data, and not at 3 where the "XY" ended.
    EXPECT_TRUE(writer->writeData("f", 1));
    EXPECT_TRUE(capture.hasAssertion(QStringLiteral("Current position assumed after offset specified")));
    writer.reset();
    EXPECT_EQ(ReadTestFile(newPath), QByteArray("aXYdef"));
}

TEST_F(FileReaderTest, WriterCopiesRangesOutOfAReader)
{
    const std::unique_ptr<BWFileReader> reader = BWFileReader::create(m_path);
    ASSERT_TRUE(reader);
    const QString copyPath = path("copy.bin");
    std::unique_ptr<BWFileWriter> writer = BWFileWriter::create(copyPath);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->writeTo(0, *reader, 20000, 0)) << "nothing to copy, nothing read";
    // The arguments are the target offset, the reader, the source offset and the length. Starting
    // at 5 in an empty file leaves a gap in front that reads back as zeros, and 9000 bytes span
    // more than one block.
    EXPECT_TRUE(writer->writeTo(5, *reader, 100, 9000));
    writer.reset();
    EXPECT_EQ(ReadTestFile(copyPath), QByteArray(5, '\0') + m_content.mid(100, 9000));

    EXPECT_TRUE(BWFileWriter::writeFile(path("whole.bin"), *reader, 0, 10000));
    EXPECT_EQ(ReadTestFile(path("whole.bin")), m_content);
    // A range beyond the reader's file fails, and the file made for it goes again.
    EXPECT_FALSE(BWFileWriter::writeFile(path("long.bin"), *reader, 100, 10000));
    EXPECT_FALSE(QFileInfo::exists(path("long.bin")));
    // An existing file is neither written nor removed.
    EXPECT_FALSE(BWFileWriter::writeFile(copyPath, *reader, 0, 10));
    EXPECT_TRUE(QFileInfo::exists(copyPath));

    writer = BWFileWriter::create(path("past.bin"));
    ASSERT_TRUE(writer);
    // 9990 + 20 runs past the 10000 bytes of the source. The failure happens on the reading side,
    // yet the writer reports it through its own error().
    EXPECT_FALSE(writer->writeTo(0, *reader, 9990, 20));
    EXPECT_EQ(writer->error(), kFileErrorCantRead);
}
