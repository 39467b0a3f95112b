#pragma once

#include "BWFileReader.h"
#include "BWWriteMutex.h"

#include <mutex>
#include <span>
#include <sys/uio.h>

// A reader that also writes, at explicit offsets, and synchronises and
// truncates the file. Those three are serialised on the object, so that
// several threads may write through one; reads take no lock. Opened for
// writing, the file is guarded by a write mutex unless told otherwise.
class BWFileReaderWriter : public BWFileReader
{
public:
    static std::unique_ptr<BWFileReaderWriter> create(const QString &path);
    static std::unique_ptr<BWFileReaderWriter> create(const QString &path, QString *owner, FileErrorCode *error);
    static std::unique_ptr<BWFileReaderWriter> create(const QString &path, int32_t mutexOption, QString *owner,
                                                      FileErrorCode *error);

    ~BWFileReaderWriter() override;

    // O_RDWR.
    int readType() const override;
    BWWriteMutex *mutex() const override { return m_mutex.get(); }

    // Refused: there is no current position. Asserts and sets kFileErrorCantAccess.
    bool writeData(const void *bytes, uint64_t length);
    // Writes all the bytes at the offset.
    bool writeData(const void *bytes, uint64_t length, uint64_t offset);
    // Writes the pieces one after the other from the offset, in one call
    // where the system takes them all.
    bool writeData(std::span<const iovec> pieces, uint64_t offset);
    // Flushes the file to the disk (fsync).
    bool sync();
    // Flushes the file's data and what reading it back needs, such as its
    // size, but not its times (fdatasync): what a commit needs.
    bool syncData();
    bool truncateToLength(uint64_t length);

protected:
    BWFileReaderWriter() = default;

private:
    friend class BWFileReader;
    // Takes the write mutex unless the option is kWriteMutexNone.
    FileErrorCode guardFile(const QString &path, int32_t mutexOption, QString *owner) override;
    // Takes the object's lock and runs the C library call, which changes the
    // file in [from, reach), marking the size stale when it reaches past the
    // end or fails; a negative answer sets the error.
    template <typename Call>
    bool changeFile(uint64_t from, uint64_t reach, Call call);

    std::recursive_mutex m_lock;
    std::unique_ptr<BWWriteMutex> m_mutex;
};
