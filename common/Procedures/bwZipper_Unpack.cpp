#include "bwZipper.h"

#include "BWFileSystem.h"
#include "BWUnzipper.h"
#include "bwCalendar.h"
#include "bwErrorReason.h"
#include "bwFileSupportCore.h"
#include "bwFileTransfer.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwStrings.h"
#include "bwUniqueName.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsSymbolicLinkEntry(const BWUnzipper::HeaderAbstract &header)
{
    return (header.externalAttributes >> 28) == 0xA && (header.versionMadeBy >> 8) == 3;
}

// The entry's path below the work folder, "\" read as "/", with "." and empty
// components dropped and ".." taken back; none when the name is absolute or
// climbs above the folder. A folder's path keeps its final "/".
std::optional<QString> ContainedPath(const QString &name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QStringList kept;
    for (const QString &component : path.split(QLatin1Char('/'))) {
        if (component.isEmpty() || component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (kept.isEmpty())
                return std::nullopt;
            kept.removeLast();
            continue;
        }
        kept.append(component);
    }
    QString contained = kept.join(QLatin1Char('/'));
    if (!contained.isEmpty() && path.endsWith(QLatin1Char('/')))
        contained += QLatin1Char('/');
    return contained;
}

// The archive's permission bits for an item that now has the current ones: no
// set-id or sticky bits; the owner may always read and write (and search a
// folder); group and others get write rights only where the item, made under
// the user's file-creation mask, already has them.
uint32_t SafePermissions(uint32_t archived, uint32_t current, bool isFolder)
{
    const uint32_t owner = isFolder ? 0700 : 0600;
    return (archived & 0755) | (archived & current & 0022) | owner;
}

// Whether every entry's local header and data lie apart from every other's:
// entries that share their data (a few kilobytes of directory records naming
// one large member again and again) would unpack it many times over. An entry
// whose local header cannot be read fails here too.
bool EntriesApart(BWUnzipper &reader)
{
    std::vector<std::pair<uint64_t, uint64_t>> extents;
    extents.reserve(size_t(reader.numberOfFiles()));
    for (uint64_t index = 0; index < reader.numberOfFiles(); ++index) {
        const std::optional<std::pair<uint64_t, uint64_t>> extent = reader.memberExtent(index);
        if (!extent)
            return false;
        extents.push_back(*extent);
    }
    std::sort(extents.begin(), extents.end());
    for (size_t index = 1; index < extents.size(); ++index) {
        if (extents[index].first < extents[index - 1].second)
            return false;
    }
    return true;
}

// Refuses, before anything is written, an archive whose entries or sizes pass
// the limits, or whose entries overlap.
bool WithinLimits(BWUnzipper &reader, const QString &archivePath, const UnzipLimits &limits)
{
    // Many members each below the ratio floor add up: their sum is held to the
    // ratio as well, against the whole archive.
    const uint64_t ratioTotal = limits.maxRatio == 0 || reader.fileLength() > UINT64_MAX / limits.maxRatio
                                    ? UINT64_MAX
                                    : std::max(limits.ratioFloor, reader.fileLength() * limits.maxRatio);
    uint64_t total = 0;
    bool within = reader.numberOfFiles() <= limits.maxEntries;
    for (uint64_t index = 0; within && index < reader.numberOfFiles(); ++index) {
        const BWUnzipper::HeaderAbstract header = *reader.headerAtIndex(index);
        const bool bomb = header.method == Z_DEFLATED && limits.maxRatio != 0 &&
                          header.uncompressedSize > limits.ratioFloor &&
                          header.uncompressedSize / limits.maxRatio > header.compressedSize;
        within = !bomb && !__builtin_add_overflow(total, header.uncompressedSize, &total) &&
                 total <= limits.maxTotalBytes && total <= ratioTotal;
    }
    if (!within) {
        LogString("Unzip of %s refused: it would unpack more than the limits allow", qUtf8Printable(archivePath));
        return false;
    }
    if (!EntriesApart(reader)) {
        LogString("Unzip of %s refused: its entries overlap or lie outside it", qUtf8Printable(archivePath));
        return false;
    }
    return true;
}

// Writes the member's data to a new file at the path; false when the data is
// damaged (its length or CRC-32 is not what the directory states) or cannot be
// written.
bool WriteEntryData(BWUnzipper &reader, uint64_t index, const QString &path)
{
    const int descriptor = RetryInterrupted([&] {
        return open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    });
    if (descriptor < 0) {
        LogString("Unzip: couldn't create %s. %s", qUtf8Printable(path), qUtf8Printable(reason(ErrorForErrno(errno))));
        return false;
    }
    bool writeFailed = false;
    const bool read = reader.writeFileAtIndex(index, [&](const char *bytes, size_t count) {
        writeFailed = WriteSequentially(descriptor, bytes, count) != 0;
        return !writeFailed;
    });
    close(descriptor);
    if (!read && !writeFailed)
        LogString("Unzip: the data of %s is damaged", qUtf8Printable(path));
    else if (writeFailed)
        LogString("Unzip: couldn't write %s", qUtf8Printable(path));
    return read;
}

class Unpacker
{
public:
    Unpacker(BWFileSystem &fileSystem, BWUnzipper &reader, const QString &work)
        : m_fileSystem(fileSystem), m_reader(reader), m_work(work)
    {
    }

    bool unpackAll()
    {
        for (uint64_t index = 0; index < m_reader.numberOfFiles(); ++index) {
            if (!unpackEntry(index))
                return false;
        }
        return true;
    }

    // Folder permissions and dates, set once every file is written: a folder
    // without write rights would refuse its files, and writing them would
    // change its date.
    void finishFolders()
    {
        for (auto folder = m_folderPermissions.cbegin(); folder != m_folderPermissions.cend(); ++folder)
            applyPermissions(folder.key(), folder.value(), true);
        for (auto folder = m_folderDates.cbegin(); folder != m_folderDates.cend(); ++folder)
            SetFileModificationDate(folder.key(), folder.value());
    }

private:
    bool unpackEntry(uint64_t index)
    {
        const BWUnzipper::HeaderAbstract header = *m_reader.headerAtIndex(index);
        if (IsSymbolicLinkEntry(header))
            return true;
        const QString name = *m_reader.filePathAtIndex(index);
        const std::optional<QString> relative = name.contains(QChar(0)) ? std::nullopt : ContainedPath(name);
        if (!relative) {
            LogString("Unzip: refused the entry %s, which leads outside the folder", qUtf8Printable(name));
            return false;
        }
        if (relative->isEmpty())
            return true;
        const bool isFolder = relative->endsWith(QLatin1Char('/'));
        const QString full = m_work + QLatin1Char('/') + *relative;
        const QString folder = isFolder ? full.chopped(1) : full.section(QLatin1Char('/'), 0, -2);

        BWError error;
        if (!m_fileSystem.createFolder(folder, true, &error)) {
            LogString("Unzip: couldn't create target folder %s. %s", qUtf8Printable(folder),
                      qUtf8Printable(reason(error)));
            return false;
        }
        const QDateTime date = header.dosDateTime ? DateFromDosDateTime(header.dosDateTime) : QDateTime();
        if (date.isValid()) {
            QDateTime &latest = m_folderDates[folder];
            if (!latest.isValid() || latest < date)
                latest = date;
        }
        const uint32_t permissions = header.externalAttributes >> 16;
        if (isFolder) {
            if (permissions != 0)
                m_folderPermissions.insert(folder, permissions);
            return true;
        }
        // The first entry of a name wins.
        if (m_fileSystem.attributesOfItem(full))
            return true;
        if (!WriteEntryData(m_reader, index, full))
            return false;
        if (date.isValid())
            SetFileModificationDate(full, date);
        if (permissions != 0)
            applyPermissions(full, permissions, false);
        return true;
    }

    void applyPermissions(const QString &path, uint32_t archived, bool isFolder)
    {
        const std::optional<platform::ItemAttributes> attributes = m_fileSystem.attributesOfItem(path);
        if (attributes && !attributes->isSymbolicLink)
            m_fileSystem.setPermissions(path, SafePermissions(archived, attributes->permissions, isFolder));
    }

    BWFileSystem &m_fileSystem;
    BWUnzipper &m_reader;
    QString m_work;
    QHash<QString, QDateTime> m_folderDates;
    QHash<QString, uint32_t> m_folderPermissions;
};

// The single top-level item the work folder holds ("__MACOSX" beside it does
// not count), the work folder itself for several, none for nothing.
std::optional<QString> ResultItem(BWFileSystem &fileSystem, const QString &work)
{
    const std::optional<QStringList> names = fileSystem.contentsOfFolder(work);
    if (!names || names->isEmpty())
        return std::nullopt;
    if (names->size() == 1)
        return work + QLatin1Char('/') + names->first();
    if (names->size() == 2 && names->contains(QStringLiteral("__MACOSX"))) {
        const QString &other = names->at(0) == QLatin1String("__MACOSX") ? names->at(1) : names->at(0);
        return work + QLatin1Char('/') + other;
    }
    return work;
}

} // namespace

std::optional<QString> Unzipper(BWFileSystem &fileSystem, const QString &archivePath, const QString &destination,
                                const UnzipLimits &limits)
{
    const std::unique_ptr<BWUnzipper> reader = BWUnzipper::initWithFile(archivePath);
    if (!reader || reader->numberOfFiles() == 0) {
        LogString("Unzip of %s refused: it is not a zip archive, or holds no entry", qUtf8Printable(archivePath));
        return std::nullopt;
    }
    BW_ASSERT(g_calendar.load(), "Call InitBramwick first");

    const QString work = destination + QLatin1Char('/') + guidString();
    bool success = WithinLimits(*reader, archivePath, limits) && fileSystem.createFolder(work, true);
    std::optional<Unpacker> unpacker;
    if (success) {
        unpacker.emplace(fileSystem, *reader, work);
        success = unpacker->unpackAll();
        unpacker->finishFolders();
    }

    std::optional<QString> result = success ? ResultItem(fileSystem, work) : std::nullopt;
    if (!result) {
        // A refused or damaged archive leaves nothing behind.
        fileSystem.removeItem(work);
        return std::nullopt;
    }
    if (*result == work)
        return work;
    const QString name = result->section(QLatin1Char('/'), -1);
    const QString extension = pathExtension(name);
    const QString moved = UniqueFileNameCore(fileSystem, destination, fileNameMinusExtension(name), extension);
    BWError error;
    if (!fileSystem.moveItem(*result, moved, &error)) {
        LogString("Can't move unzipped file to %s. %s", qUtf8Printable(moved), qUtf8Printable(reason(error)));
        fileSystem.removeItem(work);
        return std::nullopt;
    }
    fileSystem.removeItem(work);
    return moved;
}

std::optional<QString> UnzipFile(BWFileSystem &fileSystem, const QString &archive, const QString &target,
                                 const QStringList &extensions)
{
    const QString temporary = QDir::tempPath() + QLatin1Char('/') + guidString();
    BWError error;
    if (!fileSystem.createFolder(temporary, true, &error)) {
        LogString("Can't create the unzip folder %s. %s", qUtf8Printable(temporary), qUtf8Printable(reason(error)));
        return std::nullopt;
    }
    if (!Unzipper(fileSystem, archive, temporary)) {
        LogString("Unzip of %s to %s failed", qUtf8Printable(archive), qUtf8Printable(temporary));
        fileSystem.removeItem(temporary);
        return std::nullopt;
    }
    QStringList items = fileSystem.contentsOfFolder(temporary).value_or(QStringList());
    if (!extensions.isEmpty()) {
        items.removeIf([&](const QString &item) {
            const QString extension = pathExtension(item);
            return extension.isEmpty() || !extensions.contains(extension, Qt::CaseInsensitive);
        });
    }
    if (items.size() != 1) {
        LogString("Contents of %s were not as expected", qUtf8Printable(archive));
        fileSystem.removeItem(temporary);
        return std::nullopt;
    }
    const QString item = temporary + QLatin1Char('/') + items.first();
    const QString moved = !target.isEmpty() ? target
                                            : UniqueFileNameCore(fileSystem, QDir::tempPath(),
                                                                 fileNameMinusExtension(item), pathExtension(items.first()));
    const bool success = fileSystem.moveItem(item, moved, &error);
    if (success)
        GiveUserFilePermissions(&fileSystem, moved);
    else
        LogString("Can't move %s to %s. %s", qUtf8Printable(item), qUtf8Printable(moved), qUtf8Printable(reason(error)));
    fileSystem.removeItem(temporary);
    return success ? std::optional<QString>(moved) : std::nullopt;
}
