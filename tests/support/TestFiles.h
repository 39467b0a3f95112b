#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Small helpers for tests that make and read files.

// Writes the bytes to a new or emptied file, making its folder first.
inline bool WriteTestFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The file's bytes; none when it cannot be read.
inline std::optional<QByteArray> ReadTestFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// A PDF manual of many pages that a Debian package installs (shared-mime-info,
// which the build installs anyway): the first PDF in its documentation folder.
inline QString DebianManualPdf()
{
    const QDir folder(QStringLiteral("/usr/share/doc/shared-mime-info"));
    const QStringList pdfs = folder.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    return pdfs.isEmpty() ? QString() : folder.filePath(pdfs.first());
}

// The names in a folder, hidden ones included, sorted.
inline QStringList FolderNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The item's permission bits (07777), its link followed; 0 when it cannot be read.
inline uint32_t FilePermissions(const QString &path)
{
    struct stat status;
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Fills the file system that holds the path with a file of zeros there: true
// when it is then full.
inline bool FillDisk(const QString &path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0)
        return false;
    const QByteArray zeros(4096, '\0');
    while (::write(file, zeros.constData(), size_t(zeros.size())) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(file);
    return full;
}
