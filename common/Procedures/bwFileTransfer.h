#pragma once

#include "bwFileErrors.h"

#include <cerrno>
#include <cstdint>
#include <span>
#include <sys/uio.h>

// Whole transfers on a file descriptor. The C library may move fewer bytes than
// asked, or be interrupted by a signal before moving any: these go on until all
// bytes have moved. The answer is 0, or the FileErrorCode of the failure; a
// transfer that stops short without an error (the end of the file) is
// kFileErrorCantRead or kFileErrorCantWrite.

FileErrorCode ReadFully(int descriptor, void *buffer, uint64_t count, uint64_t offset);
FileErrorCode WriteFully(int descriptor, const void *bytes, uint64_t count, uint64_t offset);
// The pieces one after the other from the offset, in one call where the C
// library takes them all.
FileErrorCode WriteFullyGathered(int descriptor, std::span<const iovec> pieces, uint64_t offset);
// At the descriptor's current position, which moves on.
FileErrorCode WriteSequentially(int descriptor, const void *bytes, uint64_t count);

// Opens a regular file for reading, or else answers -1 with errno set (EINVAL
// for a FIFO, a device, a socket or a folder). Never blocks on a FIFO, and
// follows a symbolic link only to a regular file.
int OpenRegularFileForReading(const char *path);

// 0 for a call to a file open for writing (fsync, ftruncate) that answered 0;
// else the code of its errno.
FileErrorCode WriteCallOutcome(int result);

// Runs a C library call again for as long as it is interrupted by a signal;
// answers its last result.
template <typename Call>
auto RetryInterrupted(Call call)
{
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}
