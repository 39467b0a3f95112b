#pragma once

#include "BWFileReaderWriter.h"

#include <cstdint>
#include <vector>

// Gathers writes that continue one another and hands them to the file in
// large pieces: a file written from its start to its end in small pieces
// (a whole-file save, element after element) then costs one call into the
// system per piece gathered instead of one per write. A write elsewhere in
// the file sends what was gathered first. A failed write shows only when
// the gathered bytes go: flush() must succeed before the file counts as
// written; what was gathered and not flushed is dropped with the buffer.
class BWWriteBuffer
{
public:
    static constexpr uint64_t kCapacity = 1 << 20;

    explicit BWWriteBuffer(BWFileReaderWriter &file) : m_file(file) {}
    BWWriteBuffer(const BWWriteBuffer &) = delete;
    BWWriteBuffer &operator=(const BWWriteBuffer &) = delete;

    // Writes all the bytes at the offset, now or with the next flush.
    bool writeData(const void *bytes, uint64_t length, uint64_t offset);
    // Writes what was gathered.
    bool flush();

    FileErrorCode error() const { return m_file.error(); }

private:
    BWFileReaderWriter &m_file;
    std::vector<uint8_t> m_gathered;
    uint64_t m_gatheredOffset = 0;
};
