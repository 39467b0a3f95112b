#include "lumx/lumxPictureFiles.h"

#include "BWImage.h"
#include "bwImageFormat.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QUuid>

#include <mutex>

namespace {

// Extensions whose format the image writer knows.
bool IsWritableType(const QString &type)
{
    return !type.isEmpty() && QImageWriter::supportedImageFormats().contains(type.toLower().toLatin1());
}

// Qt refuses images over its allocation limit (128 MB by default), one setting
// for the whole process: a document picture that needs more, up to its own
// limit, raises it while it decodes, one such picture at a time, and puts it
// back. The size is known from the header, before anything is decoded.
QImage ReadDocumentImage(QImageReader &reader)
{
    constexpr int64_t kBytesPerPixel = 4;  // as Qt counts, at the least
    const QSize size = reader.size();
    const int64_t needed = size.isValid() ? int64_t(size.width()) * size.height() * kBytesPerPixel : 0;
    if (needed > kMaxLumxPictureDecodedBytes)
        return QImage();
    const int64_t qtLimit = int64_t(QImageReader::allocationLimit()) << 20;
    if (qtLimit == 0 || needed <= qtLimit)
        return reader.read();
    static std::mutex raising;
    const std::lock_guard<std::mutex> lock(raising);
    const int previous = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(int(kMaxLumxPictureDecodedBytes >> 20));
    QImage image = reader.read();
    QImageReader::setAllocationLimit(previous);
    return image;
}

} // namespace

QString NewGuidString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString SinglePathComponent(const QString &name)
{
    QString component = name;
    component.replace(u'\\', u'/');
    component = component.section(u'/', -1);
    component.remove(QChar(0));
    if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
        return NewGuidString();
    return component;
}

LumaretImage *NewImageFromData(const QByteArray &data, const QString &type)
{
    // A PDF shows its first page, rendered at its size in points, as the image
    // code shows PDF pages; its bytes stay as they are.
    if (ImageFormatFromBuffer(reinterpret_cast<const uint8_t *>(data.constData()), uint64_t(data.size()))
        == kImageFormatPDF) {
        const std::unique_ptr<BWImage> document = BWImage::initWithData(data);
        QImage page = document ? document->bitmap() : QImage();
        return page.isNull() ? nullptr : new LumaretImage(std::move(page), data, type.toLower());
    }
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return nullptr;
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    QImage image = ReadDocumentImage(reader);
    if (image.isNull())
        return nullptr;
    return new LumaretImage(std::move(image), data, type.toLower());
}

LumaretImage *NewCautionImage()
{
    return NewUndecodedImage(QByteArray(), QString());
}

LumaretImage *NewUndecodedImage(const QByteArray &data, const QString &type)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(255, 204, 0));
    return new LumaretImage(std::move(image), data, type.toLower());
}

QByteArray EncodedImageData(const LumaretImage &image, QString *type)
{
    if (!IsWritableType(*type))
        *type = QStringLiteral("jpg");
    if (image.image().isNull())
        return QByteArray();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, type->toLower().toLatin1());
    writer.setQuality(100);
    if (!writer.write(image.image()))
        return QByteArray();
    return data;
}

QString AbbreviatedHomePath(const QString &path)
{
    const QString home = QDir::homePath();
    if (!home.isEmpty() && (path == home || path.startsWith(home + u'/')))
        return u'~' + path.mid(home.size());
    return path;
}

QString ExpandedHomePath(const QString &path)
{
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}
