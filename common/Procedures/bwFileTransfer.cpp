#include "bwFileTransfer.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Moves the bytes in pieces through the transfer (which answers what the C
// library's call answers for a piece at the given distance from the start).
template <typename Transfer>
FileErrorCode TransferFully(FileAction action, uint64_t count, Transfer transfer)
{
    const FileErrorCode cameShort = action == kFileActionRead ? kFileErrorCantRead : kFileErrorCantWrite;
    uint64_t done = 0;
    while (done < count) {
        const ssize_t moved = RetryInterrupted([&] { return transfer(done, count - done); });
        if (moved == 0)
            return cameShort;
        if (moved < 0) {
            const FileErrorCode code = ConvertUnixErrorCore(action, errno);
            return code != 0 ? code : cameShort;
        }
        done += uint64_t(moved);
    }
    return 0;
}

} // namespace

FileErrorCode ReadFully(int descriptor, void *buffer, uint64_t count, uint64_t offset)
{
    return TransferFully(kFileActionRead, count, [&](uint64_t done, uint64_t left) {
        return pread(descriptor, static_cast<char *>(buffer) + done, left, off_t(offset + done));
    });
}

FileErrorCode WriteFully(int descriptor, const void *bytes, uint64_t count, uint64_t offset)
{
    return TransferFully(kFileActionWrite, count, [&](uint64_t done, uint64_t left) {
        return pwrite(descriptor, static_cast<const char *>(bytes) + done, left, off_t(offset + done));
    });
}

FileErrorCode WriteFullyGathered(int descriptor, std::span<const iovec> pieces, uint64_t offset)
{
    std::vector<iovec> left(pieces.begin(), pieces.end());
    std::erase_if(left, [](const iovec &piece) { return piece.iov_len == 0; });
    uint64_t count = 0;
    for (const iovec &piece : left)
        count += piece.iov_len;
    size_t first = 0;
    uint64_t passed = 0;  // bytes already taken off the front of the pieces
    return TransferFully(kFileActionWrite, count, [&](uint64_t done, uint64_t) {
        // A call that wrote part: the rest goes in the next one.
        for (uint64_t advance = done - passed; advance > 0;) {
            const uint64_t step = std::min<uint64_t>(advance, left[first].iov_len);
            left[first].iov_base = static_cast<char *>(left[first].iov_base) + step;
            left[first].iov_len -= step;
            advance -= step;
            if (left[first].iov_len == 0)
                ++first;
        }
        passed = done;
        const int pieceCount = int(std::min<size_t>(left.size() - first, IOV_MAX));
        return pwritev(descriptor, left.data() + first, pieceCount, off_t(offset + done));
    });
}

FileErrorCode WriteSequentially(int descriptor, const void *bytes, uint64_t count)
{
    return TransferFully(kFileActionWrite, count, [&](uint64_t done, uint64_t left) {
        return write(descriptor, static_cast<const char *>(bytes) + done, left);
    });
}

int OpenRegularFileForReading(const char *path)
{
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    const int descriptor = RetryInterrupted([&] { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    if (descriptor < 0)
        return -1;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        errno = EINVAL;
        return -1;
    }
    return descriptor;
}

FileErrorCode WriteCallOutcome(int result)
{
    if (result == 0)
        return 0;
    const FileErrorCode code = ConvertUnixErrorCore(kFileActionWrite, errno);
    return code != 0 ? code : kFileErrorCantWrite;
}
