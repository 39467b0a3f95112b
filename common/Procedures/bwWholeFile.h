#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

#include <sys/stat.h>

// Reads a whole file that someone outside named: a file opened, dropped or
// handed over, or a settings file anyone could have replaced. The open never
// waits (a FIFO without a writer would block it for good), only a regular file
// is read, and its size is checked against a limit before a byte is read, so
// that a FIFO, a device, a folder or a huge sparse file is refused at once
// with its reason instead of hanging the program or filling its memory.

// The most bytes a text file opened, dropped or pasted as a file may hold: far
// more than anyone writes in a note, and little enough to decode and lay out.
inline constexpr int64_t kMaxTextFileBytes = 50'000'000;

// Why a file gave no data.
enum class WholeFileFailure {
    kNone,
    kMissing,     // nothing of that name
    kUnreadable,  // the system refused: errorNumber says why (a folder: EISDIR)
    kNotAFile,    // a device, FIFO or socket; or a link where none is followed
    kTooLarge,    // over the limit, or it grew past the limit while read
};

struct WholeFileData
{
    QByteArray data;
    WholeFileFailure failure = WholeFileFailure::kNone;
    int errorNumber = 0;
    // The status of the regular file that was opened, also when it was too
    // large to read.
    std::optional<struct stat> status;

    bool ok() const { return failure == WholeFileFailure::kNone; }
};

// The file at a path, links followed.
WholeFileData ReadWholeFile(const QString &path, int64_t limit);

// The file of that name in the folder open at folder (AT_FDCWD: the current
// folder). With noFollow a symbolic link in its place is refused as kNotAFile.
WholeFileData ReadWholeFileAt(int folder, const QByteArray &name, int64_t limit, bool noFollow);

// Why the read failed, for a log record or an alert: "it is not a regular
// file", "it is larger than 16 MB" ...; empty when it did not fail.
QString WholeFileFailureReason(const WholeFileData &result, int64_t limit);
