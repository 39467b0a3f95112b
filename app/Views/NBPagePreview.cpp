/*
 * Renders a page through a temporary page view onto a paper-sized image, then scales that image
 * down to the thumbnail and, given a path, has it written as a JPEG. Drawing and scaling share one
 * try block; a failed write is only logged, so the caller still gets the image.
 */
#include "Views/NBPagePreview.h"

#include "Model/NBPage.h"
#include "Views/NBPageView.h"

#include "BWImage.h"
#include "bwImageSaving.h"
#include "bwLog.h"

#include <QPainter>

#include <cmath>
#include <exception>

namespace {

constexpr double kPaperWidth = 612;
constexpr double kPaperHeight = 792;
constexpr double kJpegQuality = 0.7;

QImage DrawPage(const std::shared_ptr<NBPage> &page)
{
    // Set before setPage, which grows the page to enclose its zidir; whatever then lies beyond the
    // paper is cut off at the sheet's edge.
    page->setSize(QSizeF(kPaperWidth, kPaperHeight));
    // A page view of its own, in no window: nothing of the window that shows
    // the original page is touched.
    NBPageView view(nullptr);
    view.setPage(page);
    // The view draws at its zoom and the painter undoes it: at zoom 2 an area of 1224 by 1584 is
    // scaled by 0.5 onto 612 by 792.
    const double zoom = view.zoomValue() > 0 ? view.zoomValue() : 1.0;
    QImage sheet(QSize(int(kPaperWidth), int(kPaperHeight)), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        painter.scale(1 / zoom, 1 / zoom);
        view.render(&painter, QPoint(), QRegion(0, 0, int(std::ceil(kPaperWidth * zoom)), int(std::ceil(kPaperHeight * zoom))),
                    QWidget::DrawChildren);
    }
    view.setPage(nullptr);
    return sheet;
}

} // namespace

QImage PreviewImageSavedToPath(const std::shared_ptr<NBPage> &page, const QString &path)
{
    if (!page)
        return QImage();
    QImage preview;
    try {
        const QImage sheet = DrawPage(page);
        // 400 / 792 is about 0.505, so the thumbnail is 309 by 400 pixels.
        const double scale = kPagePreviewHeight / kPaperHeight;
        preview = QImage(QSize(int(kPaperWidth * scale), int(kPagePreviewHeight)), QImage::Format_RGB32);
        preview.fill(Qt::white);
        QPainter painter(&preview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(preview.size())), sheet);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("previewImageSavedToPath: failed"));
        // Null means the failure came before the thumbnail was allocated; after a later one the
        // image goes on to the write.
        if (preview.isNull())
            return QImage();
    }
    if (!path.isEmpty()) {
        const std::unique_ptr<BWImage> image = BWImage::initWithCGImage(preview, QSizeF(preview.size()));
        ImageSaveInfo info;
        info.path = path;
        info.format = kImageFormatJPEG;
        info.quality = kJpegQuality;
        if (!image || !SaveImageCore(image.get(), info, 0, 0))
            LogString(QStringLiteral("The page's thumbnail could not be written to %1").arg(path));
    }
    return preview;
}
