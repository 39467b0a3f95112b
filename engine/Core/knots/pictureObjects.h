#pragma once

#include "host/LumaretObject.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

// The objects a picture entry holds: its name and path as texts, its image
// with the encoded bytes it was made from.

class LumaretText : public LumaretObject
{
public:
    explicit LumaretText(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// A version of a file: a file replaced or changed since differs in one of these.
struct FileVersion
{
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNanoseconds = 0;

    bool operator==(const FileVersion &) const = default;
};

// A picture file in a package's "Images" folder: the folder's absolute path,
// the file's name in it and the version it had.
struct StoredPictureFile
{
    QString folder;
    QString fileName;
    FileVersion version;
};

class LumaretImage : public LumaretObject
{
public:
    // data: the encoded bytes, type: their file extension; either may be empty.
    LumaretImage(QImage image, QByteArray data, QString type)
        : m_image(std::move(image)), m_data(std::move(data)), m_type(std::move(type))
    {
    }
    const QImage &image() const { return m_image; }
    const QByteArray &data() const { return m_data; }
    const QString &type() const { return m_type; }

    // The package file that holds this image's bytes (or, for an image that
    // stands in for a picture that was not read, the picture itself), so that
    // a save can keep that file rather than write the bytes again. Recording
    // it changes nothing the image shows, so it may be done on a shared image.
    std::optional<StoredPictureFile> storedFile() const
    {
        const std::lock_guard<std::mutex> lock(m_storedFileMutex);
        return m_storedFile;
    }
    void setStoredFile(StoredPictureFile file) const
    {
        const std::lock_guard<std::mutex> lock(m_storedFileMutex);
        m_storedFile = std::move(file);
    }

private:
    QImage m_image;
    QByteArray m_data;
    QString m_type;
    mutable std::mutex m_storedFileMutex;
    mutable std::optional<StoredPictureFile> m_storedFile;
};

// The text of a text object; empty for null or another kind of object.
QString ObjectText(const LumaretObject *object);
// The image object, or null.
const LumaretImage *ObjectImage(const LumaretObject *object);

// A new text object (one reference, the caller's).
LumaretObject *NewTextObject(const QString &text);
