#include "LBClipboard.h"

#include "attributedText.h"

#include "BWArray.h"
#include "PasteboardTypes.h"
#include "bwLog.h"
#include "bwStrings.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "host/pasteboard.h"
#include "knots/knot.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxWriter.h"
#include "rtf/rtfWriter.h"
#include "rtf/rtfdArchive.h"
#include "text/visibleText.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QTextDocument>

#include <cmath>
#include <exception>

namespace {

// The scale of a picture kink in thousandths; 0 and the fit value mean unscaled.
bool IsScaled(uint16_t scale)
{
    return scale != 0 && scale != kPictureZoomFit && scale != 1000;
}

QByteArray TiffOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    return writer.write(image) ? bytes : QByteArray();
}

// The picture as drawn: its own image, or one of its scaled size (and a PDF
// picture always) drawn afresh.
QImage PictureImage(const PictureEntry &entry, uint16_t scale)
{
    const LumaretImage *image = ObjectImage(entry.image);
    if (!image || image->image().isNull())
        return {};
    const bool pdf = QFileInfo(ObjectText(entry.path)).suffix().compare(u"pdf", Qt::CaseInsensitive) == 0
                     || image->type().compare(u"pdf", Qt::CaseInsensitive) == 0;
    if (!IsScaled(scale) && !pdf)
        return image->image();
    QSize size = image->image().size();
    if (IsScaled(scale))
        size = QSize(int(std::ceil(size.width() * scale / 1000.0)), int(std::ceil(size.height() * scale / 1000.0)));
    QImage drawn(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), drawn.size()), image->image());
    return drawn;
}

void StorePictureFlavours(LumaretDoc *clip, LumaretPasteboard *pasteboard)
{
    const DocRange body = ClipBody(clip);
    KinkEntry kink{};
    KinkEntryAtCp(clip, body.firstCp, &kink);
    const PictureEntry entry = clip->pictureInfos->valueAt<PictureEntry>(0);
    try {
        const QByteArray tiff = TiffOf(PictureImage(entry, kink.half1));
        if (!tiff.isEmpty())
            pasteboard->setData(tiff, QLatin1String(platform::kPasteboardTypeTiff));
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("StoreImageOnClipboard failed"));
    }
    pasteboard->setString(ObjectText(entry.name), QLatin1String(g_pictureGuidClipboardType));
}

// The package of the text and its pictures, zipped: the RTFD flavour.
void StoreRtfdFlavour(LumaretDoc *clip, LumaretPasteboard *pasteboard)
{
    const QString folder = QDir::tempPath() + QLatin1Char('/') + guidString() + QStringLiteral(".rtfd");
    if (!QDir().mkdir(folder)) {
        LogString(QStringLiteral("The RTFD copy's folder could not be made"));
        return;
    }
    const DocRange range{clip, KnotLimitCp(clip, 0), clip->documentLength};
    QString error;
    if (!WriteRtfdPackage(range, folder, kRtfNoDocumentProperties, &error))
        LogString(QStringLiteral("The RTFD copy could not be written: %1").arg(error));
    else if (const std::optional<QByteArray> archive = PackRtfdArchive(folder))
        pasteboard->setData(*archive, QLatin1String(platform::kPasteboardTypeRtfd));
    QDir(folder).removeRecursively();
}

void StoreTextFlavours(LumaretDoc *clip, LumaretPasteboard *pasteboard)
{
    const DocRange body = ClipBody(clip);
    // Pictures travel inside the engine's own text.
    clip->forcePicturesLocal = 1;
    QString error;
    if (const std::optional<QString> xml = LumxFromDoc(clip, &error))
        StoreStringOnClipboardCore(*xml, QLatin1String(kLumaretClipboardType));
    else
        LogString(QStringLiteral("Copy of the engine's text failed: %1").arg(error));
    try {
        const QString rtf = ExportRtf(body, QString(), kRtfNoDocumentProperties);
        pasteboard->setData(rtf.toLatin1(), QLatin1String(platform::kPasteboardTypeRtf));
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("StoreRTFOnClipboard failed"));
    }
    try {
        if (clip->pictureInfos && clip->pictureInfos->count() > 0)
            StoreRtfdFlavour(clip, pasteboard);
        if (g_lumaretConfig.copyHtml) {
            const std::unique_ptr<QTextDocument> text = ExportAttributedText(clip, body.firstCp, body.limitCp);
            if (!text->isEmpty())
                pasteboard->setString(text->toHtml(), QLatin1String(platform::kPasteboardTypeHtml));
            else
                LogString(QStringLiteral("HTML export failed. %1").arg(QStringLiteral("nothing to export")));
        }
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("StoreFormattedTextOnClipboard failed"));
    }
    const QString plain = ExtractPlainText(body, true);
    if (!plain.isEmpty())
        pasteboard->setString(plain, QLatin1String(platform::kPasteboardTypeString));
}

} // namespace

DocRange ClipBody(LumaretDoc *clip)
{
    return {clip, KnotLimitCp(clip, 0), clip->userLength - 1};
}

bool CpInKnotOfType(LumaretDoc *document, int32_t cp, uint32_t knotType, DocRange *knot)
{
    *knot = {document, cp, cp};
    return cp >= 0 && cp < document->documentLength && CpIsWithinKnot(document, cp, knotType, knot, false);
}

bool IsSinglePicture(LumaretDoc *document, const DocRange &range)
{
    KnotInfo knot;
    return range.limitCp - range.firstCp == 1 && FetchKnot(document, range.firstCp, &knot, kKnotAny)
           && knot.kink.knotType == kKnotPicture;
}

void StoreClipFlavours(LumaretDoc *clip)
{
    LumaretPasteboard *pasteboard = CopyPasteboard();
    if (!clip || !pasteboard)
        return;
    using namespace platform;
    const bool picture = clip->clipContents == kClipPicture;
    QStringList types;
    if (picture) {
        types = {QLatin1String(kPasteboardTypeTiff), QLatin1String(g_pictureGuidClipboardType)};
    } else {
        types = {QLatin1String(kLumaretClipboardType), QLatin1String(kPasteboardTypeRtf)};
        if (clip->pictureInfos && clip->pictureInfos->count() > 0)
            types << QLatin1String(kPasteboardTypeRtfd);
        if (g_lumaretConfig.copyHtml)
            types << QLatin1String(kPasteboardTypeHtml);
        types << QLatin1String(kPasteboardTypeString);
    }
    try {
        pasteboard->declareTypes(types, g_addPasteboardTypes);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Copy failed"));
        return;
    }
    if (picture)
        StorePictureFlavours(clip, pasteboard);
    else
        StoreTextFlavours(clip, pasteboard);
    try {
        pasteboard->publish();
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Copy failed"));
    }
}
