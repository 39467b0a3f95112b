#pragma once

#include "BWError.h"
#include "BWFileSystem.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

// A new version of a file, written beside it and then put in its place by
// SafeFileReplace, so that the file is its whole old or its whole new version
// at every moment. Files that must survive a crash are rewritten through one:
//
//     std::unique_ptr<BWReplacementFile> file = BWReplacementFile::create(path, 0666, &error);
//     bool saved = file && file->write(bytes, &error) && file->replaceTarget(&error);
//
// The file is created in the target's folder under a temporary name
// (TemporaryPathBeside), with the permissions given for a new file (less the
// process's mask; private files ask for 0600); moving in, it takes the old
// file's permissions where there is one. While the object lives it holds an OS lock (flock) on the file,
// so that a replacement of the same target in any process leaves it alone and
// removes it as a leftover only once its writer is gone. Destroying the object
// removes the file unless it has replaced its target.
class BWReplacementFile final
{
public:
    // Creates the empty file; nothing on failure, with the C library's error.
    static std::unique_ptr<BWReplacementFile> create(const QString &targetPath, uint32_t permissions = 0666,
                                                     BWError *error = nullptr);
    ~BWReplacementFile();
    BWReplacementFile(const BWReplacementFile &) = delete;
    BWReplacementFile &operator=(const BWReplacementFile &) = delete;

    const QString &path() const { return m_path; }
    const QString &targetPath() const { return m_targetPath; }
    // Open for reading and writing; write moves its position on. Writing at
    // offsets (pwrite) works too.
    int descriptor() const { return m_descriptor; }

    // Writes all the bytes at the descriptor's position.
    bool write(QByteArrayView bytes, BWError *error = nullptr);
    // Puts the file in the target's place (SafeFileReplace, which flushes it
    // to the disk first). On failure the target is untouched and the file stays
    // until the object is destroyed.
    bool replaceTarget(BWError *error = nullptr, BWFileSystem &fileSystem = BWFileSystem::defaultFileSystem());

private:
    BWReplacementFile(const QString &path, const QString &targetPath, int descriptor)
        : m_path(path), m_targetPath(targetPath), m_descriptor(descriptor)
    {
    }

    QString m_path;
    QString m_targetPath;
    int m_descriptor = -1;
    bool m_replaced = false;
};
