#include "lumx/lumxPictureFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QUuid>

namespace {

// Extensions whose format the image writer knows.
bool IsWritableType(const QString &type)
{
    return !type.isEmpty() && QImageWriter::supportedImageFormats().contains(type.toLower().toLatin1());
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
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return nullptr;
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    return new LumaretImage(std::move(image), data, type.toLower());
}

LumaretImage *NewImageFromFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    return NewImageFromData(file.readAll(), QFileInfo(path).suffix());
}

LumaretImage *NewCautionImage()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(255, 204, 0));
    return new LumaretImage(std::move(image), QByteArray(), QString());
}

QByteArray EncodedImageData(const LumaretImage &image, QString *type)
{
    if (!IsWritableType(*type))
        *type = QStringLiteral("jpg");
    if (!image.data().isEmpty() && image.type().compare(*type, Qt::CaseInsensitive) == 0)
        return image.data();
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
