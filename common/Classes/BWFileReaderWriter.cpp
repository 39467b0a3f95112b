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

int BWFileReaderWriter::readType() const
{
    return O_RDWR;
}

template <typename Call>
bool BWFileReaderWriter::changeFile(Call call)
{
    std::lock_guard lock(m_lock);
    const FileErrorCode code = call();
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
    return changeFile([&] { return WriteFully(fileNumber(), bytes, length, offset); });
}

bool BWFileReaderWriter::sync()
{
    return changeFile([&] { return WriteCallOutcome(RetryInterrupted([&] { return fsync(fileNumber()); })); });
}

bool BWFileReaderWriter::syncData()
{
    return changeFile([&] { return WriteCallOutcome(RetryInterrupted([&] { return fdatasync(fileNumber()); })); });
}

bool BWFileReaderWriter::truncateToLength(uint64_t length)
{
    return changeFile(
        [&] { return WriteCallOutcome(RetryInterrupted([&] { return ftruncate(fileNumber(), off_t(length)); })); });
}
