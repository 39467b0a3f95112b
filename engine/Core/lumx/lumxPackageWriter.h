#pragma once

#include "knots/pictureObjects.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// A new version of a package, made in a new folder beside it and put in its
// place in one step (SafeFileReplace), so that after a failure, or a kill at
// any moment, the package is the whole old version or the whole new one. The
// new folder holds only what the save puts there: its parts, the pictures it
// writes and the picture files it keeps (linked, not copied, where the file
// system allows), and whatever else stood in the old package beside the parts
// and "Images" (linked over); a picture file of the old package that the new
// version does not name is gone with the old version. Every file is written
// and flushed by this writer, inside the folders it opened, so that no link
// in the old package is ever written through.
class LumxPackageWriter
{
public:
    // The package at path (a link naming the package is followed, so that the
    // package it names gets the new version).
    explicit LumxPackageWriter(const QString &path);
    // Removes the new version unless it was put in place.
    ~LumxPackageWriter();
    LumxPackageWriter(const LumxPackageWriter &) = delete;
    LumxPackageWriter &operator=(const LumxPackageWriter &) = delete;

    // Makes the new folder. False with the system's reason in error, as for
    // every call below.
    bool begin(QString *error);
    // A new file directly inside the package.
    bool writePart(const QString &name, const QByteArray &data, QString *error);
    // A new picture file in "Images"; what it stores is recorded for commit.
    bool writePicture(const QString &fileName, const QByteArray &data, QString *error);
    // Takes a stored picture file into "Images" as it is, when it still has
    // the version recorded: false without error when it has not (or is gone).
    bool keepPicture(const QString &fileName, const StoredPictureFile &file, QString *error);
    // Flushes the new version and puts it in the package's place; the old
    // version is removed.
    bool commit(QString *error);

    // Where a picture written or kept under the name is stored once the new
    // version is in place (valid after commit).
    std::optional<StoredPictureFile> storedPicture(const QString &fileName) const;

private:
    bool makeImagesFolder(QString *error);
    bool carryOverOtherItems(QString *error);

    QString m_target;     // the package's path, a link resolved
    QString m_temporary;  // the new folder's path until commit
    int m_folder = -1;    // the new folder, held (flock) while this lives
    int m_images = -1;
    bool m_committed = false;
    QHash<QString, FileVersion> m_pictures;  // written or kept, by file name
};

// A test's stand-in for a failing disk: called, when set, before each step of
// a package save that writes, with the step's name; answering an error number
// other than 0 makes the step fail with it. Null unless a test sets it.
using LumxWriteFaultHook = int (*)(const char *step);
void SetLumxWriteFaultHook(LumxWriteFaultHook hook);
