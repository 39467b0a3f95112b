#pragma once

#include "bwFileErrors.h"

#include <QString>

#include <cstdint>
#include <memory>

class BWFileReader;

// Writes a file that it creates (it never opens an existing one), at explicit
// offsets or one piece after the other, and copies byte ranges out of a reader.
// Keeps the code of its last failure. One thread uses it at a time.
class BWFileWriter
{
public:
    // Creates the new, empty file (mode 0666 less the process's mask); nothing
    // when that fails, kFileErrorExistsOrMissing when an item is at the path.
    static std::unique_ptr<BWFileWriter> create(const QString &path, FileErrorCode *error = nullptr);
    // Creates the file and copies the reader's range into it from offset 0; a
    // file whose copy failed is removed again.
    static bool writeFile(const QString &path, BWFileReader &reader, uint64_t sourceOffset, uint64_t length);

    ~BWFileWriter();
    BWFileWriter(const BWFileWriter &) = delete;
    BWFileWriter &operator=(const BWFileWriter &) = delete;

    // Writes all the bytes at the offset.
    bool writeData(const void *bytes, uint64_t length, uint64_t offset);
    // Writes all the bytes after those of the previous call of this form
    // (asserted when a write at an offset came first).
    bool writeData(const void *bytes, uint64_t length);
    // Copies the range of the reader's file to the offset; it must lie within
    // that file (the part beyond its end fails with kFileErrorCantRead). On a
    // failed read the reader's code becomes the writer's. Uses the reader's
    // block buffer: main thread only.
    bool writeTo(uint64_t destinationOffset, BWFileReader &reader, uint64_t sourceOffset, uint64_t length);
    // Flushes the file to the disk (fsync).
    bool sync();
    // The file's size now; 0 with the error set when it cannot be read.
    uint64_t fileSize();

    FileErrorCode error() const { return m_error; }
    int fileNumber() const { return m_fileNumber; }

private:
    BWFileWriter() = default;
    bool succeeded(FileErrorCode code);

    QString m_filePath;
    int m_fileNumber = -1;
    FileErrorCode m_error = 0;
    bool m_offsetGiven = false;
};
