#include "BWFileReader.h"

#include "FileItems.h"
#include "ThreadIdentity.h"
#include "bwFileTransfer.h"
#include "bwLog.h"
#include "bwMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
    closeFile();
    free(m_readBuffer);
}

void BWFileReader::closeFile()
{
    if (m_fileNumber >= 0)
        close(m_fileNumber);
    m_fileNumber = -1;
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
    // Opened without blocking, so that a FIFO under a file's name cannot hang
    // the caller until some writer appears; FIFOs and folders are refused.
    const int flags = readType();
    m_fileNumber = RetryInterrupted([&] { return ::open(name->constData(), flags | O_CLOEXEC | O_NONBLOCK); });
    if (m_fileNumber < 0)
        return ConvertUnixErrorCore(kFileActionOpen, errno);
    struct stat status;
    if (fstat(m_fileNumber, &status) != 0 || S_ISFIFO(status.st_mode) || S_ISDIR(status.st_mode))
        return kFileErrorCantOpen;
    if (fcntl(m_fileNumber, F_SETFL, fcntl(m_fileNumber, F_GETFL) & ~O_NONBLOCK) != 0)
        return kFileErrorCantOpen;
    m_readBuffer = static_cast<uint8_t *>(AllocateMemory(kBlockSize));
    if (!m_readBuffer)
        return kFileErrorNoMemory;
    m_fileSize = uint64_t(status.st_size);
    if (const FileErrorCode code = guardFile(path, mutexOption, owner); code != 0)
        return code;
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

namespace {

// Reads of at most this many bytes go through the window, which holds this many.
constexpr uint64_t kWindowedRead = 4096;
constexpr uint64_t kReadWindow = 128 * 1024;

} // namespace

bool BWFileReader::readDataTo(void *destination, uint64_t length, uint64_t offset)
{
    const uint64_t size = fileSize();
    BW_ASSERT(length <= size && offset <= size - length, "Attempt to read past end of file", return false);
    if (length <= kWindowedRead && readThroughWindow(destination, length, offset, size))
        return true;
    const FileErrorCode code = ReadFully(m_fileNumber, destination, length, offset);
    if (code != 0)
        m_error = code;
    return code == 0;
}

bool BWFileReader::readThroughWindow(void *destination, uint64_t length, uint64_t offset, uint64_t size)
{
    std::lock_guard lock(m_windowLock);
    const bool follows = offset >= m_lastReadEnd && offset - m_lastReadEnd <= kReadWindow;
    m_lastReadEnd = offset + length;
    // A read elsewhere ends the run: it and those after it see the file as
    // it is now, also where another process wrote it.
    if (!follows) {
        m_window.clear();
        return false;
    }
    const auto inWindow = [&] { return offset >= m_windowStart && offset + length <= m_windowStart + m_window.size(); };
    if (!inWindow()) {
        m_window.resize(std::min(kReadWindow, size - offset));
        m_windowStart = offset;
        if (ReadFully(m_fileNumber, m_window.data(), m_window.size(), offset) != 0)
            m_window.clear();
    }
    if (!inWindow())
        return false;
    std::memcpy(destination, m_window.data() + (offset - m_windowStart), length);
    return true;
}

void BWFileReader::dropReadWindow(uint64_t from, uint64_t to)
{
    std::lock_guard lock(m_windowLock);
    if (from < m_windowStart + m_window.size() && to > m_windowStart)
        m_window.clear();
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
