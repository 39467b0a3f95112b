// quilo-thumbnailer SIZE INPUT OUTPUT: the desktop's thumbnailer of notebook
// files. It writes the picture the notebook keeps of its cover as a PNG at
// OUTPUT, no larger than SIZE pixels on either side; it draws nothing itself.
// Without a stored picture it writes nothing and ends with 1; with wrong
// arguments it ends with 2. The library's records (the readers' assertions)
// go to the system log: the application's log file would bring file-system
// services that a program which only reads one file does without.

#include "QuickLookImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QSize>
#include <QString>

#include <cstdio>
#include <new>
#include <optional>

namespace {

enum ExitCode : int { kMadeThumbnail = 0, kNoThumbnail = 1, kBadArguments = 2 };

// The stored picture scaled to fit the size; larger ones are scaled while
// decoding, so that a big cover is never decoded whole.
QImage FittedPicture(const QByteArray &stored, int size)
{
    QBuffer buffer;
    buffer.setData(stored);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    const QSize bounds(size, size);
    if (full.isValid() && (full.width() > size || full.height() > size))
        reader.setScaledSize(full.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage picture = reader.read();
    // A decoder that ignored the scaled size.
    if (!picture.isNull() && (picture.width() > size || picture.height() > size))
        picture = picture.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

// Writes the PNG in one piece: a failed write leaves no file behind.
bool WritePng(const QImage &picture, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "png");
    return writer.write(picture) && file.commit();
}

int MakeThumbnail(int size, const QString &input, const QString &output)
{
    const std::optional<QByteArray> stored = CopyQuicklookImageData(input);
    if (!stored) {
        std::fprintf(stderr, "quilo-thumbnailer: %s keeps no cover picture\n", qPrintable(input));
        return kNoThumbnail;
    }
    const QImage picture = FittedPicture(*stored, size);
    if (picture.isNull()) {
        std::fprintf(stderr, "quilo-thumbnailer: the cover picture of %s cannot be read\n", qPrintable(input));
        return kNoThumbnail;
    }
    if (!WritePng(picture, output)) {
        std::fprintf(stderr, "quilo-thumbnailer: %s cannot be written\n", qPrintable(output));
        return kNoThumbnail;
    }
    return kMadeThumbnail;
}

} // namespace

int main(int argc, char *argv[])
{
    bool sizeRead = false;
    const int size = argc == 4 ? QByteArray(argv[1]).toInt(&sizeRead) : 0;
    if (!sizeRead || size <= 0) {
        std::fprintf(stderr, "Usage: quilo-thumbnailer SIZE INPUT OUTPUT\n"
                             "Writes the cover picture of the notebook file INPUT as a PNG file OUTPUT,\n"
                             "at most SIZE pixels wide and high.\n");
        return kBadArguments;
    }
    try {
        return MakeThumbnail(size, QFile::decodeName(argv[2]), QFile::decodeName(argv[3]));
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "quilo-thumbnailer: out of memory\n");
        return kNoThumbnail;
    }
}
