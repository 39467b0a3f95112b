#include "bwBundle.h"

#include "BWImage.h"
#include "bwLog.h"

#include <QFile>
#include <QGuiApplication>

QString appName()
{
    return QGuiApplication::applicationDisplayName();
}

std::unique_ptr<BWImage> loadImage(const QString &name, const QString &type)
{
    const QString path = QStringLiteral(":/images/") + name + QLatin1Char('.') + type;
    if (name.isEmpty() || !QFile::exists(path)) {
        BW_ASSERT_FAILED("Image not found");
        return nullptr;
    }
    std::unique_ptr<BWImage> image = BWImage::initWithContentsOfFile(path);
    if (!image) {
        BW_ASSERT_FAILED("Image can't be loaded");
        return nullptr;
    }
    image->size();
    return image;
}
