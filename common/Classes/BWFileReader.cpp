#include "BWFileReader.h"

#include "FileItems.h"
#include "ThreadIdentity.h"
#include "bwFileTransfer.h"
#include "bwLog.h"
#include "bwMemory.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<BWFileReader> BWFileReader::create(const QString &path)
{
    return create(path, kWriteMutexNormal, nullptr, nullptr);
}

std::unique_ptr<BWFileReader> BWFileReader::create(const QString &path, QString *owner, FileErrorCode *error)
{
    return create(path, kWriteMutexNormal, owner, error);
}

std::unique_ptr<BWFileReader> BWFileReader::create(const QString &path, int32_t mutexOption, QString *owner,
                                                   FileErrorCode *error)
{
    return createOpened<BWFileReader>(path, mutexOption, owner, error);
}

BWFileReader::~BWFileReader()
{
    if (m_fileNumber >= 0)
        close(m_fileNumber);
    free(m_readBuffer);
}

int BWFileReader::readType() const
{
    return O_RDONLY;
}

FileErrorCode BWFileReader::openFile(const QString &path, int32_t mutexOption, QString *owner)
{
    if (owner)
        *owner = QString();
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    if (!name)
        return kFileErrorNotFound;
    const int flags = readType();
    m_fileNumber = RetryInterrupted([&] { return ::open(name->constData(), flags | O_CLOEXEC); });
    if (m_fileNumber < 0)
        return ConvertUnixErrorCore(kFileActionOpen, errno);
    struct stat status;
    if (fstat(m_fileNumber, &status) != 0)
        return kFileErrorCantOpen;
    m_readBuffer = static_cast<uint8_t *>(AllocateMemory(kBlockSize));
    if (!m_readBuffer)
        return kFileErrorNoMemory;
    m_fileSize = uint64_t(status.st_size);
    if ((flags & O_ACCMODE) == O_RDWR && mutexOption != kWriteMutexNone) {
        FileErrorCode code = 0;
        m_mutex = BWWriteMutex::create(path, mutexOption == kWriteMutexForce, owner, &code);
        if (code != 0)
            return code;
    }
    m_filePath = path;
    return 0;
}

uint64_t BWFileReader::fileSize()
{
    return m_fileSizeChanged ? actualFileSize() : m_fileSize.load();
}

uint64_t BWFileReader::actualFileSize()
{
    // Cleared first: a change made while the size is read marks it again.
    m_fileSizeChanged = false;
    struct stat status;
    if (fstat(m_fileNumber, &status) == 0)
        m_fileSize = uint64_t(status.st_size);
    else
        LogString("actualFileSize: Can't get size of file %s: %d", qUtf8Printable(m_filePath), errno);
    return m_fileSize;
}

bool BWFileReader::readDataTo(void *destination, uint64_t length, uint64_t offset)
{
    const uint64_t size = fileSize();
    BW_ASSERT(length <= size && offset <= size - length, "Attempt to read past end of file", return false);
    const FileErrorCode code = ReadFully(m_fileNumber, destination, length, offset);
    if (code != 0)
        m_error = code;
    return code == 0;
}

const uint8_t *BWFileReader::readDataFrom(uint64_t offset, uint64_t &length)
{
    BW_ASSERT(platform::IsMainThread(), "Not safe on secondary thread");
    length = 0;
    const uint64_t size = fileSize();
    // Beyond the end there is not even an empty block.
    if (offset > size) {
        m_error = kFileErrorCantRead;
        return nullptr;
    }
    const uint64_t count = std::min(kBlockSize, size - offset);
    const FileErrorCode code = ReadFully(m_fileNumber, m_readBuffer, count, offset);
    if (code != 0) {
        m_error = code;
        return nullptr;
    }
    length = count;
    return m_readBuffer;
}

const uint8_t *BWFileReader::readBlock(uint64_t blockNumber, uint64_t &length)
{
    return readDataFrom(blockNumber * kBlockSize, length);
}
