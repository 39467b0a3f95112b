/*
 * Turns encoded picture bytes and files into LumaretImage objects and writes such images out
 * beside an exported document. The first bytes choose the route: QuickDraw and EMF data are drawn
 * onto a PDF page whose bytes become the image, while other data goes straight to
 * NewImageFromData. For a file on disk the extension picks out EMF and SVG too, and the caller's
 * path then moves to a PDF in the temporary folder. SavePicture prefers copying the source file
 * and otherwise encodes the pixels.
 */
#include "import/imageServices.h"

#include "BWImage.h"
#include "bwEmfOpen.h"
#include "bwImageBitmaps.h"
#include "bwImageFormat.h"
#include "bwImageSaving.h"
#include "bwLog.h"
#include "bwQuickdrawImport.h"
#include "bwUniqueName.h"
#include "host/LumaretHost.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxPictureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

ImageFormat FormatOf(const QByteArray &data)
{
    return ImageFormatFromBuffer(reinterpret_cast<const uint8_t *>(data.constData()), uint64_t(data.size()));
}

// QuickDraw and EMF pictures need a converter of their own.
bool NeedsConverter(ImageFormat format)
{
    return format == kImageFormatPICT || format == kImageFormatEMF;
}

// A converted picture is kept as the PDF page it was drawn on, which the
// image then holds: the temporary file goes.
LumaretImage *ImageOfConvertedPage(const QString &pdfPath)
{
    QFile pdf(pdfPath);
    const QByteArray page = pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
    // QFile closes the file before removing it, so the page has to be read first. A file that
    // couldn't be opened leaves page empty, which gives null.
    pdf.remove();
    return page.isEmpty() ? nullptr : NewImageFromData(page, QStringLiteral("pdf"));
}

LumaretImage *NewImageFromQuickdraw(const QByteArray &data)
{
    // The format is known by now; the bytes are looked at again for the flag that goes on to the
    // converter.
    bool behindHeader = false;
    ImageFormatFromBuffer(reinterpret_cast<const uint8_t *>(data.constData()), uint64_t(data.size()), &behindHeader);
    QuickdrawConversion conversion;
    if (!CreateImageFromQuickdrawPict(data, behindHeader, &conversion))
        return nullptr;
    return ImageOfConvertedPage(conversion.pdfPath);
}

LumaretImage *NewImageFromEmf(const QByteArray &data)
{
    EmfConversion conversion;
    if (!CreateImageFromEmf(data, &conversion))
        return nullptr;
    return ImageOfConvertedPage(conversion.pdfPath);
}

// The extension an image made from data keeps as its type; empty where the
// first bytes don't tell.
QString ExtensionOf(ImageFormat format)
{
    switch (format) {
    case kImageFormatHEIC:
        return QStringLiteral("heic");
    case kImageFormatJPEG:
        return QStringLiteral("jpg");
    case kImageFormatPDF:
        return QStringLiteral("pdf");
    case kImageFormatPNG:
        return QStringLiteral("png");
    case kImageFormatTIFF:
        return QStringLiteral("tiff");
    case kImageFormatBMP:
        return QStringLiteral("bmp");
    case kImageFormatGIF:
        return QStringLiteral("gif");
    // PICT and EMF would land here too, but CreateImageFromData sends them to their converters
    // before it asks for an extension.
    default:
        return QString();
    }
}

LumaretObject *FailedToLoad(const QString &guid, const QString &path)
{
    LogString(QStringLiteral("Failed to load image %1 at \"%2\"").arg(guid, path));
    return nullptr;
}

// Encodes the image into a file at the path (quality 1.0, an existing file
// replaced); answers the path written, with the format's extension, or
// nothing.
QString WriteImage(const LumaretImage &image, const QString &path, ImageFormat format)
{
    const std::unique_ptr<BWImage> picture = BWImage::initWithCGImage(image.image(), QSizeF());
    ImageSaveInfo save;
    save.path = path;
    save.format = format;
    save.quality = 1.0;
    if (!picture || !SaveImageCore(picture.get(), save, 0, 0) || save.writeFailed)
        return QString();
    return save.path;
}

// Encodes the picture at folder/name: JPEG when asked for, otherwise
// transparency chooses PNG over JPEG.
bool EncodePicture(const LumaretImage &image, const QString &folder, QString *name, bool asJpeg)
{
    // A JPEG request settles the format before PictureHasAlpha runs, which saves the pixel scan.
    const ImageFormat format = asJpeg || !PictureHasAlpha(&image) ? kImageFormatJPEG : kImageFormatPNG;
    const QString written = WriteImage(image, QDir(folder).filePath(*name), format);
    // On failure *name keeps the base name it came with.
    if (written.isEmpty())
        return false;
    *name = QFileInfo(written).fileName();
    return true;
}

} // namespace

// The second parameter is unnamed and not read, which is why CreateImageFromFlavour can pass null
// for it.
LumaretObject *CreateImageFromData(const QByteArray &data, QString *)
{
    const ImageFormat format = FormatOf(data);
    switch (format) {
    case kImageFormatPICT: return NewImageFromQuickdraw(data);
    case kImageFormatEMF: return NewImageFromEmf(data);
    default: return NewImageFromData(data, ExtensionOf(format));
    }
}

LumaretObject *CreateImageFromFlavour(const QByteArray &data, const QString &type)
{
    return NeedsConverter(FormatOf(data)) ? CreateImageFromData(data, nullptr) : NewImageFromData(data, type);
}

// Changes *path only once the image exists, so a failure is logged with the path the caller gave.
LumaretObject *CreateImageFromFile(QString *path, const QString &guid)
{
    if (path->isEmpty()) {
        LumaretHost *host = CurrentLumaretHost();
        LumaretObject *image = host ? host->CreateImageFromGuid(guid) : nullptr;
        return image ? image : FailedToLoad(guid, *path);
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return FailedToLoad(guid, *path);
    const QByteArray data = file.readAll();
    const QString extension = QFileInfo(*path).suffix().toLower();
    if (extension == QLatin1String("emf")) {
        // The page drawn stays in the temporary folder as the picture's source.
        EmfConversion conversion;
        const std::unique_ptr<BWImage> page = CreateImageFromEmf(data, &conversion);
        const std::optional<QByteArray> pdf = page ? ReadImageFile(conversion.pdfPath) : std::nullopt;
        LumaretImage *image = pdf ? NewImageFromData(*pdf, QStringLiteral("pdf")) : nullptr;
        if (!image)
            return FailedToLoad(guid, *path);
        *path = conversion.pdfPath;
        return image;
    }
    // PICT data, and EMF data under another extension, is not converted for a file: it counts as a
    // failed load.
    if (NeedsConverter(FormatOf(data)))
        return FailedToLoad(guid, *path);
    LumaretImage *image = NewImageFromData(data, extension);
    if (!image)
        return FailedToLoad(guid, *path);
    if (extension == QLatin1String("svg")) {
        const QString pdf =
            WriteImage(*image, UniqueFileName(QDir::tempPath(), NewGuidString(), QStringLiteral("pdf")), kImageFormatPDF);
        // The decoded image is usable without the PDF, so a failed save is only logged and *path
        // goes on naming the SVG.
        if (pdf.isEmpty())
            LogString(QStringLiteral("Can't save SVG \"%1\" as PDF").arg(QFileInfo(*path).fileName()));
        else
            *path = pdf;
    }
    return image;
}

bool SavePicture(const PictureEntry &entry, const QString &folder, bool tiffAsJpeg, QString *name, QString *error)
{
    const LumaretImage *image = ObjectImage(entry.image);
    if (!image)
        return true;
    const QString source = ObjectText(entry.path);
    const QFileInfo sourceInfo(source);
    const QString extension = sourceInfo.suffix();
    const bool tiff = extension.compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0
                      || extension.compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0;
    // Has to come before the copy below, which would keep an existing TIFF as it is. Without
    // tiffAsJpeg a TIFF is treated like any other source.
    if (tiff && tiffAsJpeg)
        return EncodePicture(*image, folder, name, true);
    if (!source.isEmpty() && sourceInfo.isAbsolute() && sourceInfo.exists()) {
        // The suffix keeps the source's own case: the name "picture" and a source "scan.PNG" give
        // "picture.PNG".
        const QString copyName = extension.isEmpty() ? *name : *name + u'.' + extension;
        const QString copy = QDir(folder).filePath(copyName);
        QFile::remove(copy);  // the copy replaces an earlier one, as an encoded picture does
        QFile original(source);
        if (original.copy(copy)) {
            *name = copyName;
            return true;
        }
        // The picture is still encoded below, so the call can succeed and yet leave a reason in
        // *error.
        if (error)
            *error = original.errorString();
    }
    return EncodePicture(*image, folder, name, false);
}

bool PictureHasAlpha(const LumaretObject *object)
{
    const LumaretImage *image = ObjectImage(object);
    if (!image || image->image().isNull())
        return true;
    if (!image->image().hasAlphaChannel())
        return false;
    // In ARGB32 each pixel is one 32-bit QRgb, so a row can be read as an array of them whatever
    // layout the image had.
    const QImage pixels = image->image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // An alpha channel alone proves nothing: with 255 throughout, the image counts as
            // opaque, while a single 254 answers true at once.
            if (qAlpha(row[x]) != 255)
                return true;
        }
    }
    return false;
}
