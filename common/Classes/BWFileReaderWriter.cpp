#include "BWFileReaderWriter.h"

#include "bwFileTransfer.h"
#include "bwLog.h"

#include <fcntl.h>
#include <unistd.h>

std::unique_ptr<BWFileReaderWriter> BWFileReaderWriter::create(const QString &path)
{
    return create(path, kWriteMutexNormal, nullptr, nullptr);
}

std::unique_ptr<BWFileReaderWriter> BWFileReaderWriter::create(const QString &path, QString *owner,
                                                               FileErrorCode *error)
{
    return create(path, kWriteMutexNormal, owner, error);
}

std::unique_ptr<BWFileReaderWriter> BWFileReaderWriter::create(const QString &path, int32_t mutexOption,
                                                               QString *owner, FileErrorCode *error)
{
    return createOpened<BWFileReaderWriter>(path, mutexOption, owner, error);
}

// The file is closed before the mutex that guarded it is released.
BWFileReaderWriter::~BWFileReaderWriter()
{
    closeFile();
}

int BWFileReaderWriter::readType() const
{
    return O_RDWR;
}

FileErrorCode BWFileReaderWriter::guardFile(const QString &path, int32_t mutexOption, QString *owner)
{
    if (mutexOption == kWriteMutexNone)
        return 0;
    FileErrorCode code = 0;
    m_mutex = BWWriteMutex::create(path, mutexOption == kWriteMutexForce, owner, &code);
    return code;
}

// The size kept stays good through writes within the file and
// synchronisations: only a call that reaches past its end (a truncation
// always does) or fails (a failed write may have written part) has it read
// again. What the call changes, [from, reach), leaves the read window.
template <typename Call>
bool BWFileReaderWriter::changeFile(uint64_t from, uint64_t reach, Call call)
{
    std::lock_guard lock(m_lock);
    const bool beyondEnd = reach > fileSize();
    const FileErrorCode code = call();
    if (reach > from)
        dropReadWindow(from, reach);
    if (beyondEnd || code != 0)
        markSizeChanged();
    if (code != 0)
        setError(code);
    return code == 0;
}

bool BWFileReaderWriter::writeData(const void *, uint64_t)
{
    BW_ASSERT_FAILED("Current position not supported");
    setError(kFileErrorCantAccess);
    return false;
}

bool BWFileReaderWriter::writeData(const void *bytes, uint64_t length, uint64_t offset)
{
    const uint64_t reach = offset > UINT64_MAX - length ? UINT64_MAX : offset + length;
    return changeFile(offset, reach, [&] { return WriteFully(fileNumber(), bytes, length, offset); });
}

bool BWFileReaderWriter::writeData(std::span<const iovec> pieces, uint64_t offset)
{
    uint64_t reach = offset;
    for (const iovec &piece : pieces)
        reach = reach > UINT64_MAX - piece.iov_len ? UINT64_MAX : reach + piece.iov_len;
    return changeFile(offset, reach, [&] { return WriteFullyGathered(fileNumber(), pieces, offset); });
}

bool BWFileReaderWriter::sync()
{
    return changeFile(0, 0, [&] { return WriteCallOutcome(RetryInterrupted([&] { return fsync(fileNumber()); })); });
}

bool BWFileReaderWriter::syncData()
{
    return changeFile(0, 0,
                      [&] { return WriteCallOutcome(RetryInterrupted([&] { return fdatasync(fileNumber()); })); });
}

bool BWFileReaderWriter::truncateToLength(uint64_t length)
{
    return changeFile(0, UINT64_MAX, [&] {
        return WriteCallOutcome(RetryInterrupted([&] { return ftruncate(fileNumber(), off_t(length)); }));
    });
}
