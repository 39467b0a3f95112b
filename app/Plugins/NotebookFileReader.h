#pragma once

#include "BWFileReader.h"

#include <QString>
#include <QtEndian>

#include <cstdint>
#include <memory>

// What the plug-in readers share to read notebook files.

// Opens a notebook file: only a regular file is opened, so that a FIFO or a
// device given in its place cannot hold the reader waiting. Read-only: the
// readers never write, and take no write mutex.
std::unique_ptr<BWFileReader> OpenNotebookFileReader(const QString &path);

// The little-endian field at the offset of a record read from the file.
template <typename T>
T RecordField(const uint8_t *record, uint64_t offset)
{
    return qFromLittleEndian<T>(record + offset);
}

// Whether [start, start + length) ends at or before end, without overflow:
// every offset and length read from a file is checked this way.
constexpr bool EndsWithin(uint64_t start, uint64_t length, uint64_t end)
{
    return start <= end && length <= end - start;
}
