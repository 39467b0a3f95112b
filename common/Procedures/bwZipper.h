#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

class BWFileSystem;

// The size of the work buffers of a zip or unzip call.
inline constexpr size_t kZipBufferSize = 65536;

// Zip archives packed from and unpacked to the file system (minizip over zlib):
// zipped notebooks, templates and archive files. Entry names are relative
// paths with "/" in UTF-8, a folder's ending in "/" (a name with a byte beyond
// ASCII carries the UTF-8 flag, general-purpose bit 11); dates are the entries'
// DOS date and time in local time; permissions travel in the upper 16 bits of
// the external attributes. File data moves through 65,536-byte buffers, never
// whole; a zip call keeps one compression state and its buffers for the whole
// archive.

// Packs the file, or everything below the folder (symbolic links and devices
// left out), into a new archive written in the temporary folder. With a target
// the archive then replaces the target safely and the target's path is
// answered; without one the temporary archive's path. None on failure, with
// nothing left behind. A member of 4 GiB or more is written with Zip64 sizes.
// The archive is owner-only (0600) while it is written; then it takes the
// permissions given, or without them stays 0600 (a replaced target's own
// permissions pass to its replacement).
std::optional<QString> ZipFile(BWFileSystem &fileSystem, const QString &source, const QString &target,
                               std::optional<uint32_t> permissions = std::nullopt);

// What an archive may unpack; beyond any of these the archive is refused
// before anything is written.
struct UnzipLimits {
    uint64_t maxTotalBytes = 4ull << 30;   // the sum of the members' sizes
    uint64_t maxEntries = 100000;
    // A deflated member larger than ratioFloor may expand at most maxRatio
    // times; the sum of the members' sizes may pass ratioFloor only up to
    // maxRatio times the archive's length.
    uint64_t maxRatio = 200;
    uint64_t ratioFloor = 16ull << 20;
};

// Unpacks the archive into a new folder (named by a new GUID) in the
// destination folder, then moves its single top-level item (a "__MACOSX"
// beside it is dropped) into the destination under a free name and answers
// that path; with several top-level items the GUID folder itself is the answer.
// Entries that would land outside the folder (absolute names, "..", in "/" or
// "\" form) refuse the archive, and so do entries that share their local
// header or data with another; symbolic-link entries are skipped; the unix
// permissions of an entry lose set-id bits and never widen group or other write
// rights. A member whose CRC-32 or length does not match fails. On failure
// nothing is left in the destination and none is answered.
std::optional<QString> Unzipper(BWFileSystem &fileSystem, const QString &archive, const QString &destination,
                                const UnzipLimits &limits = UnzipLimits());

// Unpacks the archive into a fresh temporary folder and moves the one item it
// held, whose extension (when any are given) is one of the extensions ignoring
// case, to the target, or without one to a free name in the temporary folder.
// None, logged, when unpacking fails or there is not exactly one such item.
std::optional<QString> UnzipFile(BWFileSystem &fileSystem, const QString &archive, const QString &target,
                                 const QStringList &extensions);

// The DOS date and time of a moment in local time (seconds in steps of two;
// moments outside 1980 to 2107 are held at the nearest end), and back.
uint32_t DosDateTimeFromDate(const QDateTime &date);
QDateTime DateFromDosDateTime(uint32_t dosDateTime);
