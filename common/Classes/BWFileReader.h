#pragma once

#include "bwFileErrors.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class BWWriteMutex;

// What to do about the write mutex when a file is opened for writing.
enum WriteMutexOption : int32_t {
    kWriteMutexForce = 0,   // take it, also from another computer
    kWriteMutexNormal = 1,  // take it unless another computer holds it
    kWriteMutexNone = 2,    // no write mutex
};

// Reads an existing file at explicit offsets (pread: no shared position), into
// the caller's memory or in 4096-byte blocks into a buffer of its own, and
// keeps the code of its last failure. The file is open from a successful
// create until the object is destroyed. A reader never takes a write mutex
// (only a reader-writer does), so that a program that only reads files links
// nothing of the mutex's machinery.
class BWFileReader
{
public:
    static constexpr uint64_t kBlockSize = 4096;
    static uint64_t blockSize() { return kBlockSize; }

    // Opens the file; nothing on failure, with the code in error and, when
    // another computer holds the write mutex, its holder's text in owner (both
    // may be null). The shorter forms use kWriteMutexNormal, which matters only
    // to a reader-writer.
    static std::unique_ptr<BWFileReader> create(const QString &path);
    static std::unique_ptr<BWFileReader> create(const QString &path, QString *owner, FileErrorCode *error);
    static std::unique_ptr<BWFileReader> create(const QString &path, int32_t mutexOption, QString *owner,
                                                FileErrorCode *error);

    virtual ~BWFileReader();
    BWFileReader(const BWFileReader &) = delete;
    BWFileReader &operator=(const BWFileReader &) = delete;

    // The C library's access mode to open with: O_RDONLY here.
    virtual int readType() const;

    // The size in bytes, read again from the file system after this object changed the file.
    uint64_t fileSize();
    // Reads the size from the file system and keeps it; when that fails, logs
    // it and answers the size kept.
    uint64_t actualFileSize();

    // Copies exactly length bytes from the offset; a range past the end is
    // asserted and refused without touching error. Safe on any thread.
    //
    // Small reads that follow one another through the file (a notebook read
    // element by element in file order) are served from a window of the
    // file read ahead: one call into the system for many reads. Writes
    // through this object drop the window where they touch it.
    bool readDataTo(void *destination, uint64_t length, uint64_t offset);
    // The bytes from the offset in the object's block buffer (valid until the
    // next block read), as many as the file holds up to 4096, their count in
    // length; null on failure, with length 0. Main thread only (asserted).
    const uint8_t *readDataFrom(uint64_t offset, uint64_t &length);
    const uint8_t *readBlock(uint64_t blockNumber, uint64_t &length);

    FileErrorCode error() const { return m_error; }
    const QString &filePath() const { return m_filePath; }
    // The write mutex guarding the file, which only a reader-writer takes.
    virtual BWWriteMutex *mutex() const { return nullptr; }

protected:
    BWFileReader() = default;

    // Creates the object of the class and opens the file.
    template <typename Reader>
    static std::unique_ptr<Reader> createOpened(const QString &path, int32_t mutexOption, QString *owner,
                                        FileErrorCode *error)
    {
        std::unique_ptr<Reader> reader(new Reader);
        const FileErrorCode code = reader->openFile(path, mutexOption, owner);
        if (error)
            *error = code;
        if (code != 0)
            reader.reset();
        return reader;
    }

    int fileNumber() const { return m_fileNumber; }
    // Closes the file, once.
    void closeFile();
    void setError(FileErrorCode code) { m_error = code; }
    void markSizeChanged() { m_fileSizeChanged = true; }
    // The file changed in [from, to): the window read ahead goes where it overlaps.
    void dropReadWindow(uint64_t from, uint64_t to);

private:
    FileErrorCode openFile(const QString &path, int32_t mutexOption, QString *owner);
    // Guards the file just opened as the option says; 0 or the reason it could not.
    virtual FileErrorCode guardFile(const QString &, int32_t /*mutexOption*/, QString * /*owner*/) { return 0; }
    // Serves the read from the window, reading the window first when the
    // read follows the last one closely; false when it is not served so.
    bool readThroughWindow(void *destination, uint64_t length, uint64_t offset, uint64_t size);

    QString m_filePath;
    int m_fileNumber = -1;
    std::atomic<uint64_t> m_fileSize{0};
    uint8_t *m_readBuffer = nullptr;
    std::atomic<FileErrorCode> m_error{0};
    std::atomic<bool> m_fileSizeChanged{false};
    std::mutex m_windowLock;
    std::vector<uint8_t> m_window;
    uint64_t m_windowStart = 0;
    uint64_t m_lastReadEnd = 0;
};
