#include "bwZipper.h"

#include "BWFileSystem.h"
#include "bwCalendar.h"
#include "bwErrorReason.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwSafeFileReplace.h"
#include "bwStrings.h"
#include "bwFileTransfer.h"

#include <QDir>
#include <QFile>

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Made by a Unix host (3) with format version 2.0: readers then take the unix
// permissions from the external attributes.
constexpr uLong kVersionMadeBy = (3 << 8) | 20;

// The library's calendar; Gregorian before the library has started.
const QCalendar &ZipCalendar()
{
    static const QCalendar gregorian;
    const QCalendar *calendar = g_calendar.load();
    return calendar ? *calendar : gregorian;
}

// Marks names with a byte beyond ASCII as UTF-8 (general-purpose bit 11), so
// that readers do not take them for the DOS code page; ASCII names keep no flag.
constexpr uLong kUtf8NameFlag = 1u << 11;

// One archive being written, with the one compression state and the buffers
// that all its entries share: each entry resets the state rather than making a
// new one, so the heap is not given back and grown again around every entry.
class ArchiveWriter
{
public:
    explicit ArchiveWriter(zipFile archive) : m_archive(archive), m_input(kZipBufferSize), m_output(kZipBufferSize)
    {
        m_ready = deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~ArchiveWriter()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;

    // Adds one entry: a folder (name ending in "/") without data, or the
    // file's contents deflated at zlib's default level.
    bool addFile(const QString &source, const QString &name, const platform::ItemAttributes &attributes);

private:
    // Deflates what the input buffer holds (the end of the entry when finish
    // is set) and hands the deflated bytes to the archive.
    bool deflateInto(uInt count, bool finish);

    zipFile m_archive;
    z_stream m_stream{};
    bool m_ready = false;
    std::vector<char> m_input;
    std::vector<char> m_output;
};

bool ArchiveWriter::deflateInto(uInt count, bool finish)
{
    m_stream.next_in = reinterpret_cast<Bytef *>(m_input.data());
    m_stream.avail_in = count;
    int status = Z_OK;
    do {
        m_stream.next_out = reinterpret_cast<Bytef *>(m_output.data());
        m_stream.avail_out = uInt(m_output.size());
        status = deflate(&m_stream, finish ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR)
            return false;
        const uInt produced = uInt(m_output.size()) - m_stream.avail_out;
        if (produced > 0 && zipWriteInFileInZip(m_archive, m_output.data(), produced) != ZIP_OK)
            return false;
    } while (m_stream.avail_out == 0 || (finish && status != Z_STREAM_END));
    return m_stream.avail_in == 0;
}

bool ArchiveWriter::addFile(const QString &source, const QString &name, const platform::ItemAttributes &attributes)
{
    if (!m_ready)
        return false;
    zip_fileinfo info{};
    if (attributes.modificationDate > 0)
        info.dosDate = DosDateTimeFromDate(QDateTime::fromSecsSinceEpoch(int64_t(attributes.modificationDate)));
    info.external_fa = (uLong(attributes.permissions) << 16) | 0x80000000u;

    const bool isFolder = name.endsWith(QLatin1Char('/'));
    int descriptor = -1;
    if (!isFolder) {
        descriptor = RetryInterrupted([&] { return open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC); });
        if (descriptor < 0)
            return false;
    }
    // Zip64 sizes only where the deflated or plain size may pass 32 bits: the
    // local header needs the room before the data is written.
    const uLong size = uLong(attributes.size);
    const int zip64 = (size >= 0xFFFFFFFFu || compressBound(size) >= 0xFFFFFFFFu) ? 1 : 0;
    const QByteArray entryName = name.toUtf8();
    const bool ascii = std::all_of(entryName.begin(), entryName.end(), [](char c) { return uint8_t(c) < 0x80; });
    // Opened raw: the data is deflated here, with the archive's own state.
    bool success = zipOpenNewFileInZip4_64(m_archive, entryName.constData(), &info, nullptr, 0, nullptr, 0,
                                           nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS,
                                           8, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy,
                                           ascii ? 0 : kUtf8NameFlag, zip64) == ZIP_OK;
    const bool opened = success;
    success = success && deflateReset(&m_stream) == Z_OK;
    uLong crc = crc32(0, nullptr, 0);
    uint64_t total = 0;
    while (success && !isFolder) {
        const ssize_t count = RetryInterrupted([&] { return read(descriptor, m_input.data(), m_input.size()); });
        if (count <= 0) {
            success = count == 0;
            break;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef *>(m_input.data()), uInt(count));
        total += uint64_t(count);
        success = deflateInto(uInt(count), false);
    }
    success = success && deflateInto(0, true);
    if (descriptor >= 0)
        close(descriptor);
    // Closing fails, rather than cutting sizes to 32 bits, when a member grew
    // past 4 GiB after it was opened without Zip64 room.
    const bool closed = opened && zipCloseFileInZipRaw64(m_archive, total, crc) == ZIP_OK;
    return success && closed;
}

// Adds every item below the folder, each folder before its contents.
bool AddFolder(BWFileSystem &fileSystem, ArchiveWriter &writer, const QString &folder, const QString &prefix)
{
    const std::optional<QStringList> names = fileSystem.contentsOfFolder(folder);
    if (!names)
        return false;
    for (const QString &name : *names) {
        const QString path = folder + QLatin1Char('/') + name;
        const std::optional<platform::ItemAttributes> attributes = fileSystem.attributesOfItem(path);
        if (!attributes)
            continue;
        if (attributes->isFolder) {
            const QString entry = prefix + name + QLatin1Char('/');
            if (!writer.addFile(path, entry, *attributes) || !AddFolder(fileSystem, writer, path, entry))
                return false;
        } else if (attributes->isRegularFile) {
            if (!writer.addFile(path, prefix + name, *attributes))
                return false;
        }
    }
    return true;
}

} // namespace

uint32_t DosDateTimeFromDate(const QDateTime &date)
{
    const QCalendar &calendar = ZipCalendar();
    const QDateTime local = date.toLocalTime();
    const QDate day = local.date();
    const QTime time = local.time();
    const int year = day.year(calendar);
    if (year < 1980)
        return (1u << 21) | (1u << 16);
    if (year > 2107)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    return (uint32_t(year - 1980) << 25) | (uint32_t(day.month(calendar)) << 21) |
           (uint32_t(day.day(calendar)) << 16) | (uint32_t(time.hour()) << 11) |
           (uint32_t(time.minute()) << 5) | uint32_t(time.second() / 2);
}

QDateTime DateFromDosDateTime(uint32_t dosDateTime)
{
    const QCalendar &calendar = ZipCalendar();
    const int year = 1980 + int(dosDateTime >> 25);
    const int month = int((dosDateTime >> 21) & 0xF);
    const int day = int((dosDateTime >> 16) & 0x1F);
    const QDate date(year, month, day, calendar);
    const QTime time(int((dosDateTime >> 11) & 0x1F), int((dosDateTime >> 5) & 0x3F),
                     int((dosDateTime & 0x1F) * 2));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::LocalTime);
}

std::optional<QString> ZipFile(BWFileSystem &fileSystem, const QString &source, const QString &target,
                               std::optional<uint32_t> permissions)
{
    const QString temporary = QDir::tempPath() + QLatin1Char('/') + guidString() + QStringLiteral(".zip");
    const std::optional<platform::ItemAttributes> attributes = fileSystem.attributesOfItem(source);
    BW_ASSERT(g_calendar.load(), "Call InitBramwick first");

    fileSystem.removeItem(temporary);
    // Owner-only while it is written in the shared folder: the archive may
    // hold private files. minizip then writes the file made here.
    const int created = RetryInterrupted([&] {
        return open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    });
    if (created >= 0)
        close(created);
    zipFile archive =
        created >= 0 ? zipOpen64(QFile::encodeName(temporary).constData(), APPEND_STATUS_CREATE) : nullptr;
    if (!archive) {
        LogString("Zip of %s to %s failed", qUtf8Printable(source), qUtf8Printable(temporary));
        fileSystem.removeItem(temporary);
        return std::nullopt;
    }
    bool success = false;
    {
        ArchiveWriter writer(archive);
        if (attributes && attributes->isRegularFile)
            success = writer.addFile(source, source.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty),
                                     *attributes);
        else if (attributes && attributes->isFolder)
            success = AddFolder(fileSystem, writer, source, QString());
    }
    const bool closed = zipClose(archive, nullptr) == ZIP_OK;
    if (!success || !closed) {
        LogString("Zip of %s to %s failed", qUtf8Printable(source), qUtf8Printable(temporary));
        fileSystem.removeItem(temporary);
        return std::nullopt;
    }

    QString result = temporary;
    if (!target.isEmpty()) {
        result = target;
        if (!SafeFileReplace(fileSystem, temporary, result)) {
            fileSystem.removeItem(temporary);
            return std::nullopt;
        }
    }
    BWError error;
    if (permissions && !fileSystem.setPermissions(result, *permissions, &error))
        LogString("Can't change permissions of %s. %s", qUtf8Printable(result), qUtf8Printable(reason(error)));
    GiveUserFilePermissions(&fileSystem, result);
    return result;
}
