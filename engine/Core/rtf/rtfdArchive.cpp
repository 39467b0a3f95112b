#include "rtf/rtfdArchive.h"

#include "BWFileSystem.h"
#include "bwLog.h"
#include "bwZipper.h"

#include <QDir>
#include <QFileInfo>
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
    if (resolved.isEmpty() || !resolved.startsWith(root + QLatin1Char('/')) || !QFileInfo(resolved).isFile())
        return std::nullopt;
    return resolved;
}
