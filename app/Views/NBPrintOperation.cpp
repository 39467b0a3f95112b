#include "Views/NBPrintOperation.h"

#include "bwImageBitmaps.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPointsPerInch = 72;

// Draws the view's rectangle (view units) with the painter, scaled by the
// view's pageScale, the rectangle's top-left corner at the origin.
void DrawViewUnits(NBPrintView &view, QPainter &painter, const QRectF &rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(view.pageScale(), view.pageScale());
    painter.translate(-rect.topLeft());
    view.drawRect(painter, rect);
}

} // namespace

NBPrintJob PrintJobForPrinter(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    NBPrintJob job;
    job.printInfo = PrintInfoForLayout(layout);
    job.margins = layout.margins(QPageLayout::Point);
    return job;
}

bool PrintSheets(NBPrintView &view, QPrinter &printer)
{
    NBPrintJob job = PrintJobForPrinter(printer);
    view.setPrintJob(&job);
    const uint64_t count = view.knowsPageRange().second;
    uint64_t first = 1;
    uint64_t last = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = uint64_t(printer.fromPage());
        last = std::min(count, uint64_t(std::max(printer.toPage(), printer.fromPage())));
    }
    job.pageRangeLength = last >= first ? last - first + 1 : 0;
    bool printed = true;
    if (job.pageRangeLength > 0) {
        QPainter painter;
        printed = painter.begin(&printer);
        // A full-page printer draws from the paper's corner: the sheet starts
        // inside the margins.
        const double pixelsPerPoint = printer.resolution() / kPointsPerInch;
        const QPointF origin = printer.fullPage() ? QPointF(job.margins.left(), job.margins.top()) * pixelsPerPoint
                                                  : QPointF();
        for (uint64_t sheet = first; printed && sheet <= last; ++sheet) {
            if (sheet != first)
                printed = printer.newPage();
            job.currentPage = sheet;
            painter.save();
            painter.translate(origin);
            DrawViewRect(view, painter, view.rectForPage(sheet));
            painter.restore();
            view.endPage();
        }
        if (painter.isActive())
            painter.end();
    }
    view.setPrintJob(nullptr);
    return printed;
}

void DrawViewRect(NBPrintView &view, QPainter &painter, const QRectF &rect)
{
    // Widgets drawn straight onto a printer come out as pictures: recorded
    // first, they print as the drawing commands they are.
    QPicture picture;
    {
        QPainter recorder(&picture);
        DrawViewUnits(view, recorder, rect);
    }
    // A picture plays scaled from its own resolution to the device's; the
    // view's units are points.
    painter.save();
    painter.scale(picture.logicalDpiX() / kPointsPerInch, picture.logicalDpiY() / kPointsPerInch);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

QByteArray PdfDataInsideRect(NBPrintView &view, const QRectF &rect)
{
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || rect.isEmpty())
        return QByteArray();
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(rect.size(), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            return QByteArray();
        DrawViewRect(view, painter, rect);
        painter.end();
    }
    return data;
}

QImage PictureInsideRect(NBPrintView &view, const QRectF &rect)
{
    const QSize size(int(std::ceil(rect.width())), int(std::ceil(rect.height())));
    if (rect.isEmpty() || !ImageSizeAllowed(size))
        return QImage();
    // Opaque paper: nothing shows through, and the JPEG it becomes takes its
    // rows as they are.
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::white);
    // Widgets draw onto pixels directly, as on screen; a pixel is a point.
    QPainter painter(&picture);
    DrawViewUnits(view, painter, rect);
    painter.end();
    return picture;
}
