#include "bwImageBitmaps.h"

#include "FileItems.h"
#include "bwFileTransfer.h"
#include "bwMemory.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::nullopt_t Refuse(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> ReadImageFile(const QString &path, QString *error)
{
    // The application's own resources are compiled in, never a FIFO or a device.
    if (path.startsWith(QLatin1Char(':'))) {
        QFile resource(path);
        if (!resource.open(QIODevice::ReadOnly) || resource.size() > kMaxImageFileSize)
            return Refuse(error, QStringLiteral("The resource %1 cannot be read.").arg(path));
        return resource.readAll();
    }
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    const int descriptor = name ? OpenRegularFileForReading(name->constData()) : -1;
    if (descriptor < 0)
        return Refuse(error, QStringLiteral("The file cannot be read: %1")
                                 .arg(QString::fromLocal8Bit(strerror(name ? errno : EINVAL))));
    struct stat status;
    std::optional<QByteArray> bytes;
    if (fstat(descriptor, &status) != 0 || status.st_size > kMaxImageFileSize) {
        Refuse(error, QStringLiteral("The file is larger than %1 MB, the most an image may take.")
                          .arg(kMaxImageFileSize / 1000000));
    } else {
        try {
            bytes.emplace(qsizetype(status.st_size), Qt::Uninitialized);
            if (ReadFully(descriptor, bytes->data(), uint64_t(status.st_size), 0) != 0)
                bytes = Refuse(error, QStringLiteral("The file cannot be read."));
        } catch (const std::bad_alloc &) {
            bytes = Refuse(error, QStringLiteral("There is not enough memory to read the file."));
        }
    }
    close(descriptor);
    return bytes;
}

bool ImageSizeAllowed(const QSize &size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxImageSide &&
           size.height() <= kMaxImageSide && int64_t{size.width()} * size.height() <= kMaxImagePixels;
}

int BitmapRowBytes(int width)
{
    return (4 * width + 15) / 16 * 16;
}

QImage CreateImageBitmap(const QSize &size)
{
    if (!ImageSizeAllowed(size))
        return QImage();
    const int rowBytes = BitmapRowBytes(size.width());
    auto *pixels = static_cast<uchar *>(AllocateAndClearMemory(uint64_t(rowBytes) * uint64_t(size.height())));
    if (!pixels)
        return QImage();
    return QImage(pixels, size.width(), size.height(), rowBytes, QImage::Format_ARGB32_Premultiplied, free,
                  pixels);
}
