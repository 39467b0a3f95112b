#pragma once

#include "knots/pictureObjects.h"

#include "bwWholeFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

#include <sys/stat.h>

// The files of the text format. A reader opens only regular files, never
// waits on a FIFO or a device and reads no more than a limit; inside a package
// it follows no symbolic link, and a save replaces a file rather than writing
// through a link that stands in its place (see lumxPackageWriter.h).

// The most bytes a picture file, and an XML file or part, may hold.
inline constexpr int64_t kMaxLumxPictureBytes = int64_t(512) << 20;
inline constexpr int64_t kMaxLumxXmlBytes = int64_t(1) << 30;
// The folder of a package that holds its pictures.
inline constexpr char kLumxImagesFolder[] = "Images";

// Why a file gave no data; inside a package a link is kNotAFile.
using LumxFileFailure = WholeFileFailure;

struct LumxFileData
{
    QByteArray data;
    LumxFileFailure failure = LumxFileFailure::kNone;
    int errorNumber = 0;
    // The version of the regular file that was opened, also when it was too
    // large to read.
    std::optional<FileVersion> version;

    bool ok() const { return failure == LumxFileFailure::kNone; }
};

// The file at a path (links followed).
LumxFileData ReadLumxFile(const QString &path, int64_t limit);

// The folder of a package, opened once: parts and pictures are read and written
// by name inside it, so that no link inside the package is followed.
class LumxPackageFolder
{
public:
    // Opens an existing folder (a link naming the package itself is followed).
    explicit LumxPackageFolder(const QString &path);
    ~LumxPackageFolder();
    LumxPackageFolder(const LumxPackageFolder &) = delete;
    LumxPackageFolder &operator=(const LumxPackageFolder &) = delete;

    bool isOpen() const { return m_folder >= 0; }
    int errorNumber() const { return m_errorNumber; }

    // A regular file directly inside the package, or inside its "Images" folder.
    LumxFileData readPart(const QString &name, int64_t limit) const;
    LumxFileData readPicture(const QString &fileName, int64_t limit) const;

private:
    int m_folder = -1;
    int m_errorNumber = 0;
};

// A name that is one component inside a folder.
bool IsSingleFileName(const QByteArray &name);

// The version of the file open at fd.
FileVersion VersionOfStatus(const struct stat &status);
