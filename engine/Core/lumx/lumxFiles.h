#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The files of the text format. A reader opens only regular files, never
// waits on a FIFO or a device and reads no more than a limit; inside a package
// it follows no symbolic link, and a save replaces a file rather than writing
// through a link that stands in its place.

// The most bytes a picture file, and an XML file or part, may hold.
inline constexpr int64_t kMaxLumxPictureBytes = int64_t(512) << 20;
inline constexpr int64_t kMaxLumxXmlBytes = int64_t(1) << 30;

// Why a file gave no data.
enum class LumxFileFailure {
    kNone,
    kMissing,      // nothing of that name
    kUnreadable,   // the system refused: errorNumber says why (a folder: EISDIR)
    kNotAFile,     // a device, FIFO or socket, or inside a package a link
    kTooLarge,     // over the limit
};

struct LumxFileData
{
    QByteArray data;
    LumxFileFailure failure = LumxFileFailure::kNone;
    int errorNumber = 0;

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

    // Writes a new file and renames it over the old one, flushed to the disk;
    // pictures go into the "Images" folder. False with the system's reason in
    // error.
    bool writePart(const QString &name, const QByteArray &data, QString *error);
    bool writePicture(const QString &fileName, const QByteArray &data, QString *error);
    // Opens the "Images" folder for pictures, making it, or putting it in
    // place of a link or file under its name.
    bool makeImagesFolder(QString *error);
    // Flushes the folders' changes to the disk.
    bool finishWriting(QString *error);

private:

    int m_folder = -1;
    int m_images = -1;  // opened for writing
    int m_errorNumber = 0;
};
