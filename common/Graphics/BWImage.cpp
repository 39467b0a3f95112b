#include "BWImage.h"

#include "BWPDFPage.h"
#include "PasteboardTypes.h"
#include "bwEmfOpen.h"
#include "bwImageBitmaps.h"
#include "bwImageFormat.h"
#include "bwImageSaving.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <mutex>
#include <optional>

namespace {

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Qt refuses on its own to allocate more than this for one image; the limit
// lets every image within the library's limits through.
void SetDecoderAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(int(kMaxImagePixels * 4 / (1024 * 1024)) + 1); });
}

std::optional<BWImageRep> ReadPdfRep(const QByteArray &data, QString *error)
{
    const std::shared_ptr<BWPDFDocument> document = BWPDFDocument::open(data);
    std::shared_ptr<const BWPDFPage> page = BWPDFPage::initWithPage(document, 0);
    if (!page) {
        SetError(error, QStringLiteral("The PDF cannot be opened."));
        return std::nullopt;
    }
    const QSizeF size = page->bounds().size();
    if (!(size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) && std::isfinite(size.height()))) {
        SetError(error, QStringLiteral("The PDF's first page is empty."));
        return std::nullopt;
    }
    return BWImageRep{QImage(), std::move(page), size};
}

std::nullopt_t RefuseSize(const QSize &size, QString *error)
{
    SetError(error, QStringLiteral("The image is %1 × %2 pixels; images of more than %3 pixels a side or %4 "
                                   "megapixels are not read.")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(kMaxImageSide)
                        .arg(kMaxImagePixels / 1000000));
    return std::nullopt;
}

// The first image of the data. Its dimensions are read from its header and
// checked before anything is decoded.
std::optional<BWImageRep> ReadRep(const QByteArray &data, QString *error)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
    if (ImageFormatFromBuffer(bytes, uint64_t(data.size())) == kImageFormatPDF)
        return ReadPdfRep(data, error);
    SetDecoderAllocationLimit();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    if (!reader.canRead()) {
        SetError(error, QStringLiteral("The data holds no image that can be read."));
        return std::nullopt;
    }
    // A decoder that cannot tell the size beforehand is held to the
    // allocation limit, and its result to the library's limits.
    const QSize size = reader.size();
    if (size.isValid() && !ImageSizeAllowed(size))
        return RefuseSize(size, error);
    QImage pixels = reader.read();
    if (pixels.isNull()) {
        SetError(error, QStringLiteral("The image cannot be decoded: %1").arg(reader.errorString()));
        return std::nullopt;
    }
    if (!ImageSizeAllowed(pixels.size()))
        return RefuseSize(pixels.size(), error);
    const QSizeF pointSize = pixels.size();
    return BWImageRep{std::move(pixels), nullptr, pointSize};
}

// A size without a width or a height (QSizeF() is -1 x -1) asks for nothing.
bool IsZero(const QSizeF &size)
{
    return !(size.width() > 0.0 && size.height() > 0.0);
}

// Of the bitmaps the smallest at least as wide as the device rectangle, else
// the widest.
const BWImageRep *BestBitmap(const std::vector<BWImageRep> &reps, double deviceWidth)
{
    const BWImageRep *best = nullptr;
    for (const BWImageRep &rep : reps) {
        if (!rep.hasPixels())
            continue;
        if (!best) {
            best = &rep;
            continue;
        }
        const int width = rep.bitmap.width();
        const int bestWidth = best->bitmap.width();
        const bool fits = width >= deviceWidth;
        const bool bestFits = bestWidth >= deviceWidth;
        if ((fits && (!bestFits || width < bestWidth)) || (!fits && !bestFits && width > bestWidth))
            best = &rep;
    }
    return best;
}

// Draws a page stretched over the rectangle at the device's resolution.
void DrawPageRep(const BWPDFPage &page, QPainter &painter, const QRectF &rect)
{
    const QSizeF bounds = page.bounds().size();
    if (IsZero(bounds))
        return;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / bounds.width(), rect.height() / bounds.height());
    page.drawInRect(painter, QRectF(QPointF(0, 0), bounds));
    painter.restore();
}

} // namespace

QSizeF ImageSizeFromReps(const BWImage &image)
{
    const BWImageRep *smallest = nullptr;
    for (const BWImageRep &rep : image.representations()) {
        const double width = rep.hasPixels() ? rep.bitmap.width() : rep.size.width();
        const double smallestWidth = !smallest ? 0.0
                                     : smallest->hasPixels() ? smallest->bitmap.width()
                                                             : smallest->size.width();
        if (!smallest || width < smallestWidth)
            smallest = &rep;
    }
    if (!smallest)
        return QSizeF(0, 0);
    return smallest->hasPixels() ? QSizeF(smallest->bitmap.size()) : smallest->size;
}

std::unique_ptr<BWImage> BWImage::initWithSize(const QSizeF &size)
{
    auto image = std::make_unique<BWImage>();
    image->m_cachedSize = size;
    return image;
}

std::unique_ptr<BWImage> BWImage::initWithContentsOfFile(const QString &path, QString *error)
{
    const std::optional<QByteArray> data = ReadImageFile(path, error);
    return data ? initWithData(*data, QSizeF(), error) : nullptr;
}

std::unique_ptr<BWImage> BWImage::initWithContentsOfFile(const QString &path, const QSizeF &size, QString *error)
{
    const std::optional<QByteArray> data = ReadImageFile(path, error);
    return data ? initWithData(*data, size, error) : nullptr;
}

std::unique_ptr<BWImage> BWImage::initWithData(const QByteArray &data, const QSizeF &size, QString *error)
{
    std::optional<BWImageRep> rep = ReadRep(data, error);
    if (!rep)
        return nullptr;
    auto image = std::make_unique<BWImage>();
    image->m_reps.push_back(std::move(*rep));
    image->size();
    image->newImageWithRequestedSize(size);
    return image;
}

std::unique_ptr<BWImage> BWImage::initWithCGImage(const QImage &pixels, QSizeF size)
{
    if (pixels.isNull())
        return nullptr;
    if (!(size.width() > 0.0))
        size.setWidth(pixels.width());
    if (!(size.height() > 0.0))
        size.setHeight(pixels.height());
    auto image = std::make_unique<BWImage>();
    image->m_reps.push_back(BWImageRep{pixels, nullptr, QSizeF(pixels.size())});
    image->newImageWithRequestedSize(size);
    return image;
}

std::unique_ptr<BWImage> BWImage::initWithPasteboard(const QMimeData &pasteboard)
{
    const QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return initWithPasteboard(pasteboard, screen ? screen->devicePixelRatio() : 1.0);
}

std::unique_ptr<BWImage> BWImage::initWithPasteboard(const QMimeData &pasteboard, double backingScaleFactor)
{
    std::unique_ptr<BWImage> image;
    for (const char *type : {"application/pdf", "image/tiff", "image/png", "image/jpeg", "image/gif", "image/bmp"}) {
        const QString mimeType = QLatin1String(type);
        if (pasteboard.hasFormat(mimeType) && (image = initWithData(pasteboard.data(mimeType))))
            break;
    }
    // A metafile becomes the PDF page it draws.
    for (const char *type : {platform::kPasteboardTypeEmf, platform::kPasteboardTypeEmfAlias}) {
        const QString mimeType = QLatin1String(type);
        if (!image && pasteboard.hasFormat(mimeType))
            image = CreateImageFromEmf(pasteboard.data(mimeType));
    }
    if (!image && pasteboard.hasImage()) {
        const QImage pixels = qvariant_cast<QImage>(pasteboard.imageData());
        if (ImageSizeAllowed(pixels.size()))
            image = initWithCGImage(pixels, QSizeF());
    }
    if (!image)
        return nullptr;
    image->size();
    if (backingScaleFactor > 1.0) {
        image->m_cachedSize /= backingScaleFactor;
        image->newImageWithRequestedSize(image->m_cachedSize);
    }
    return image;
}

std::unique_ptr<BWImage> BWImage::initWithImage(const BWImage &image, const QSizeF &size)
{
    ImageSaveInfo info;
    info.format = kImageFormatUnknown;
    info.quality = 1.0;
    const QSizeF requested = IsZero(size) ? QSizeF(0, 0) : size;
    if (!SaveImageCore(&image, info, int32_t(requested.width()), int32_t(requested.height())))
        return nullptr;
    return initWithData(info.data);
}

QSizeF BWImage::size() const
{
    if (!IsZero(m_cachedSize))
        return m_cachedSize;
    const QSizeF fromReps = sizeFromReps();
    if (!IsZero(fromReps)) {
        m_cachedSize = fromReps;
        return m_cachedSize;
    }
    m_cachedSize = m_reps.empty() ? QSizeF(0, 0) : m_reps.front().size;
    return m_cachedSize;
}

QSizeF BWImage::sizeFromReps() const
{
    return ImageSizeFromReps(*this);
}

void BWImage::newImageWithRequestedSize(const QSizeF &size)
{
    if (IsZero(size))
        return;
    m_cachedSize = size;
    if (sizeFromReps() == size)
        return;
    QImage canvas = CreateImageBitmap(QSize(int(size.width()), int(size.height())));
    if (canvas.isNull())
        return;
    {
        QPainter painter(&canvas);
        drawInRect(painter, QRectF(QPointF(0, 0), size));
    }
    m_reps = {BWImageRep{std::move(canvas), nullptr, size}};
}

void BWImage::drawInRect(QPainter &painter, const QRectF &rect) const
{
    drawReps(painter, rect, true);
}

void BWImage::drawInRectNormally(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (painter.deviceTransform().m22() < 0) {
        // Turned back about the rectangle's middle, so that the top stays on top.
        painter.translate(0, rect.top() + rect.bottom());
        painter.scale(1, -1);
    }
    drawReps(painter, rect, false);
    painter.restore();
}

void BWImage::drawReps(QPainter &painter, const QRectF &rect, bool smooth) const
{
    const double deviceWidth = painter.deviceTransform().mapRect(rect).width();
    if (const BWImageRep *bitmap = BestBitmap(m_reps, deviceWidth)) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.drawImage(rect, bitmap->bitmap);
        painter.restore();
        return;
    }
    for (const BWImageRep &rep : m_reps) {
        if (rep.page) {
            DrawPageRep(*rep.page, painter, rect);
            return;
        }
    }
}

QImage BWImage::bitmap() const
{
    if (m_reps.empty())
        return QImage();
    const BWImageRep &first = m_reps.front();
    if (first.hasPixels())
        return first.bitmap;
    QImage canvas = CreateImageBitmap(QSize(int(std::ceil(first.size.width())), int(std::ceil(first.size.height()))));
    if (canvas.isNull() || !first.page)
        return QImage();
    QPainter painter(&canvas);
    DrawPageRep(*first.page, painter, QRectF(QPointF(0, 0), first.size));
    painter.end();
    return canvas;
}

QStringList BWImage::fileExtensions()
{
    QStringList extensions;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        extensions.append(QString::fromLatin1(format).toLower());
    extensions << QStringLiteral("pdf") << QStringLiteral("ai");
    extensions.removeDuplicates();
    return extensions;
}
