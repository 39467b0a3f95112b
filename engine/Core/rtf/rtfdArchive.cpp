/*
 * Moves RTFD packages between archive bytes and folders on disk, and writes RTF text to files.
 * Unpacking goes from bytes through a temporary zip to a new folder, which is left on disk for the
 * caller on success; packing goes from a folder through a zip file back to bytes. Writing a
 * package runs the exporter on the folder first, then stores the text it returns there.
 */
#include "rtf/rtfdArchive.h"

#include "BWFileSystem.h"
#include "bwLog.h"
#include "bwZipper.h"
#include "rtf/rtfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUuid>

namespace {

constexpr char kRtfdText[] = "TXT.rtf";

// A pasted package is small: these keep a hostile archive from filling the disk.
UnzipLimits RtfdLimits()
{
    UnzipLimits limits;
    limits.maxTotalBytes = 1ull << 30;
    limits.maxEntries = 10000;
    return limits;
}

} // namespace

std::optional<QString> UnpackRtfdArchive(const QByteArray &archive)
{
    QTemporaryFile zip(QDir::tempPath() + QStringLiteral("/rtfd-XXXXXX.zip"));
    // The zip is read back by its name, so the bytes must be flushed out of this object's buffer
    // first.
    if (!zip.open() || zip.write(archive) != archive.size() || !zip.flush())
        return std::nullopt;
    const QString folder =
        QDir::tempPath() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".rtfd");
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const std::optional<QString> unpacked = Unzipper(BWFileSystem::defaultFileSystem(), zip.fileName(), folder, RtfdLimits());
    if (unpacked) {
        // One top-level folder is the package; loose files are its contents.
        const QString package = QFileInfo(*unpacked).isDir() ? *unpacked : folder;
        if (QFileInfo(package + QLatin1Char('/') + QLatin1String(kRtfdText)).isFile())
            return package;
    }
    LogString(QStringLiteral("An RTFD archive could not be unpacked"));
    // Removes the whole new folder, even when the package looked at was a folder inside it.
    QDir(folder).removeRecursively();
    return std::nullopt;
}

std::optional<QString> RtfdAttachmentPath(const QString &folder, const QString &name)
{
    const QString trimmed = name.trimmed();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (trimmed.isEmpty() || root.isEmpty() || QDir::isAbsolutePath(trimmed))
        return std::nullopt;
    // The canonical path resolves "..", "." and symbolic links alike.
    const QFileInfo file(root + QLatin1Char('/') + trimmed);
    const QString resolved = file.canonicalFilePath();
    // A missing file has an empty canonical path. The added slash keeps siblings out: with root
    // /tmp/a.rtfd, the path /tmp/a.rtfd2/x starts with the root but not with /tmp/a.rtfd/.
    if (resolved.isEmpty() || !resolved.startsWith(root + QLatin1Char('/')) || !QFileInfo(resolved).isFile())
        return std::nullopt;
    return resolved;
}

bool WriteRtfFile(const QString &path, const QString &rtf, QString *error)
{
    // Until commit() succeeds, an existing file at the path keeps its old content. `error` is
    // written without a null check, so callers must pass a string.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf.toLatin1()) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool WriteRtfdPackage(const DocRange &range, const QString &folder, uint32_t options, QString *error)
{
    const QString rtf = ExportRtf(range, folder, options);
    return WriteRtfFile(folder + QLatin1Char('/') + QLatin1String(kRtfdText), rtf, error);
}

std::optional<QByteArray> PackRtfdArchive(const QString &folder)
{
    const std::optional<QString> zip = ZipFile(BWFileSystem::defaultFileSystem(), folder, QString());
    if (!zip) {
        LogString(QStringLiteral("An RTFD package could not be packed"));
        return std::nullopt;
    }
    QFile file(*zip);
    std::optional<QByteArray> bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // The bytes are in memory by now. The zip is deleted even if it couldn't be opened, and the
    // result is then empty.
    file.remove();
    return bytes;
}
