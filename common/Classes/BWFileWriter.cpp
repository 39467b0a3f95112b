#include "BWFileWriter.h"

#include "BWFileReader.h"
#include "FileItems.h"
#include "bwFileTransfer.h"
#include "bwLog.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<BWFileWriter> BWFileWriter::create(const QString &path, FileErrorCode *error)
{
    std::unique_ptr<BWFileWriter> writer(new BWFileWriter);
    FileErrorCode code = 0;
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    if (!name) {
        code = kFileErrorNotFound;
    } else {
        writer->m_fileNumber = RetryInterrupted(
            [&] { return open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
        if (writer->m_fileNumber < 0)
            code = ConvertUnixErrorCore(kFileActionCreate, errno);
    }
    if (error)
        *error = code;
    if (code != 0)
        return nullptr;
    writer->m_filePath = path;
    return writer;
}

bool BWFileWriter::writeFile(const QString &path, BWFileReader &reader, uint64_t sourceOffset, uint64_t length)
{
    std::unique_ptr<BWFileWriter> writer = create(path);
    if (!writer)
        return false;
    const bool copied = writer->writeTo(0, reader, sourceOffset, length);
    writer.reset();
    if (!copied) {
        if (const std::optional<QByteArray> name = platform::FileSystemRepresentation(path))
            unlink(name->constData());
    }
    return copied;
}

BWFileWriter::~BWFileWriter()
{
    if (m_fileNumber >= 0)
        close(m_fileNumber);
}

bool BWFileWriter::succeeded(FileErrorCode code)
{
    if (code != 0)
        m_error = code;
    return code == 0;
}

bool BWFileWriter::writeData(const void *bytes, uint64_t length, uint64_t offset)
{
    m_offsetGiven = true;
    return succeeded(WriteFully(m_fileNumber, bytes, length, offset));
}

bool BWFileWriter::writeData(const void *bytes, uint64_t length)
{
    BW_ASSERT(!m_offsetGiven, "Current position assumed after offset specified");
    return succeeded(WriteSequentially(m_fileNumber, bytes, length));
}

bool BWFileWriter::writeTo(uint64_t destinationOffset, BWFileReader &reader, uint64_t sourceOffset,
                           uint64_t length)
{
    while (length > 0) {
        uint64_t blockLength = 0;
        const uint8_t *block = reader.readDataFrom(sourceOffset, blockLength);
        if (!block) {
            const FileErrorCode code = reader.error();
            return succeeded(code != 0 ? code : kFileErrorCantRead);
        }
        // The reader's file ended before the range did.
        if (blockLength == 0)
            return succeeded(kFileErrorCantRead);
        const uint64_t count = std::min(blockLength, length);
        if (!writeData(block, count, destinationOffset))
            return false;
        destinationOffset += count;
        sourceOffset += count;
        length -= count;
    }
    return true;
}

bool BWFileWriter::sync()
{
    return succeeded(WriteCallOutcome(RetryInterrupted([&] { return fsync(m_fileNumber); })));
}

uint64_t BWFileWriter::fileSize()
{
    struct stat status;
    if (fstat(m_fileNumber, &status) == 0)
        return uint64_t(status.st_size);
    succeeded(WriteCallOutcome(-1));
    return 0;
}
