#include "bwNamedImages.h"

#include "BWImage.h"
#include "bwImageBitmaps.h"
#include "bwLog.h"
#include "bwResourceFork.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>

#include <map>
#include <memory>
#include <mutex>

namespace {

const QString kStopProgressName = QStringLiteral("NSImageNameStopProgressTemplate");

// A grey cross of 14 points on transparency, drawn in the appearance's
// colours as a template.
std::unique_ptr<BWImage> StopProgressImage()
{
    QImage pixels = CreateImageBitmap(QSize(14, 14));
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 200), 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(3.5, 3.5), QPointF(10.5, 10.5));
    painter.drawLine(QPointF(10.5, 3.5), QPointF(3.5, 10.5));
    painter.end();
    std::unique_ptr<BWImage> image = BWImage::initWithCGImage(pixels, QSizeF());
    image->setTemplate(true);
    return image;
}

std::unique_ptr<BWImage> LoadNamedImage(const QString &name)
{
    if (name == kStopProgressName)
        return StopProgressImage();
    const QString path = ImageResourcePath(name);
    return path.isEmpty() ? nullptr : BWImage::initWithContentsOfFile(path);
}

} // namespace

QString ImageResourcePath(const QString &name)
{
    if (name.isEmpty())
        return QString();
    const QString base = QStringLiteral(":/images/") + name;
    if (QFile::exists(base))
        return base;
    for (const QString &extension : BWImage::fileExtensions()) {
        const QString path = base + QLatin1Char('.') + extension;
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

BWImage *BWImage::imageNamed(const QString &name)
{
    static std::mutex mutex;
    static auto *images = new std::map<QString, std::unique_ptr<BWImage>>;
    const std::lock_guard lock(mutex);
    auto found = images->find(name);
    if (found == images->end()) {
        std::unique_ptr<BWImage> image = LoadNamedImage(name);
        if (!image)
            return nullptr;
        found = images->emplace(name, std::move(image)).first;
    }
    return found->second.get();
}

std::optional<QCursor> CreateCursorFromImage(const QString &name, int hotSpotX, int hotSpotY)
{
    const QString path = ImageResourcePath(name);
    const std::unique_ptr<BWImage> image = path.isEmpty() ? nullptr : BWImage::initWithContentsOfFile(path);
    if (!image) {
        BW_ASSERT_FAILED("Missing cursor image");
        return std::nullopt;
    }
    return QCursor(QPixmap::fromImage(image->bitmap()), hotSpotX, hotSpotY);
}

void LoadTemplateImages(const QStringList &names)
{
    for (const QString &name : names) {
        if (BWImage *image = BWImage::imageNamed(name))
            image->setTemplate(true);
    }
}

QList<BWImage *> ImagesFromNames(const QStringList &names)
{
    QList<BWImage *> images;
    for (const QString &name : names) {
        BWImage *image = BWImage::imageNamed(name);
        if (!image) {
            if (images.isEmpty())
                BW_ASSERT_FAILED("Missing image 0");
            else
                BW_ASSERT_FAILED("Missing image n");
            image = BWImage::imageNamed(kStopProgressName);
        }
        images.append(image);
    }
    return images;
}

std::unique_ptr<BWImage> CreateImageFromClipping(const QString &path)
{
    constexpr uint32_t kTiffType = 0x54494646;  // 'TIFF'
    constexpr uint32_t kPictType = 0x50494354;  // 'PICT'
    ResourceForkContents fork;
    if (!ReadResourceFork(path, fork))
        return nullptr;
    const ResourceEntry *picture = nullptr;
    for (const uint32_t type : {kTiffType, kPictType}) {
        for (const ResourceEntry &resource : fork.resources) {
            if (resource.type == type)
                picture = &resource;
        }
        if (picture)
            break;
    }
    return picture ? BWImage::initWithData(picture->data) : nullptr;
}
