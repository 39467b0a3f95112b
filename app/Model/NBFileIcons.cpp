/*
 * Finds a picture for a file by trying its sources in a fixed order. FileIconImage asks by
 * extension first, then by the file at the path, and ends with one shared picture of a missing
 * file. IconOfType answers null for a type it has no picture for, and that null is what moves the
 * search on to the next source.
 */
#include "Model/NBFileIcons.h"

#include "BWImage.h"

#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>

namespace {

// The theme's icon of the type, else of its generic type; null when the
// theme has neither.
std::shared_ptr<BWImage> IconOfType(const QMimeType &type)
{
    // An extension unknown to the MIME database yields the default type, application/octet-stream;
    // refusing it here lets the search go on to the file itself.
    if (!type.isValid() || type.isDefault())
        return nullptr;
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        return nullptr;
    const QImage pixels = icon.pixmap(QSize(kFileIconSide, kFileIconSide)).toImage();
    if (pixels.isNull())
        return nullptr;
    return std::shared_ptr<BWImage>(BWImage::initWithCGImage(pixels, QSizeF(kFileIconSide, kFileIconSide)));
}

// The theme's picture of a missing file, else a blank sheet with a question
// mark, made once.
const std::shared_ptr<BWImage> &MissingFileImage()
{
    static const std::shared_ptr<BWImage> missing = [] {
        const QIcon icon = QIcon::fromTheme(QStringLiteral("image-missing"));
        QImage pixels = icon.isNull() ? QImage() : icon.pixmap(QSize(kFileIconSide, kFileIconSide)).toImage();
        if (pixels.isNull()) {
            pixels = QImage(kFileIconSide, kFileIconSide, QImage::Format_ARGB32_Premultiplied);
            pixels.fill(Qt::transparent);
            QPainter painter(&pixels);
            painter.setRenderHint(QPainter::Antialiasing);
            // Centred in the 512-point square: 96 + 320 + 96 across, 32 + 448 + 32 down.
            const QRectF sheet(96, 32, 320, 448);
            painter.setPen(QPen(QColor(120, 120, 120), 12));
            painter.setBrush(Qt::white);
            painter.drawRect(sheet);
            QFont font;
            font.setPixelSize(240);
            painter.setFont(font);
            painter.drawText(sheet, Qt::AlignCenter, QStringLiteral("?"));
        }
        return std::shared_ptr<BWImage>(BWImage::initWithCGImage(pixels, QSizeF(kFileIconSide, kFileIconSide)));
    }();
    return missing;
}

} // namespace

std::shared_ptr<BWImage> FileIconImage(const QString &path, const QString &extension)
{
    static QHash<QString, std::shared_ptr<BWImage>> byExtension;
    const QMimeDatabase types;
    if (!extension.isEmpty()) {
        const QString key = extension.toLower();
        auto found = byExtension.constFind(key);
        // A null result is stored too, so an extension without an icon is looked up only once. The
        // made-up name, "file.pdf" for "PDF", is enough because MatchExtension doesn't read the
        // file.
        if (found == byExtension.constEnd())
            found = byExtension.insert(key, IconOfType(types.mimeTypeForFile(QStringLiteral("file.") + key,
                                                                            QMimeDatabase::MatchExtension)));
        if (*found)
            return *found;
    }
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        if (std::shared_ptr<BWImage> icon = IconOfType(types.mimeTypeForFile(path)))
            return icon;
    }
    return MissingFileImage();
}
