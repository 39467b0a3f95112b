// Feeds any bytes to the EMF importer. The records are first played in
// memory: the measuring pass, then the drawing pass onto a picture. Only a
// metafile that draws within a page is converted (writing a PDF page costs
// far more than playing the records), and it must then give an image of the
// page it measured, its PDF at the path reported.

#include "BWImage.h"
#include "FuzzGuiApplication.h"
#include "FuzzSupport.h"
#include "bwEmfOpen.h"
#include "bwEmfOpenRecords.h"
#include "bwFonts.h"
#include "bwImageBitmaps.h"
#include "bwImageFormat.h"

#include <QFile>
#include <QPainter>
#include <QPicture>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Text is measured and laid out in installed fonts, which needs a GUI
    // application; it starts, and the font lists are read, here, outside the
    // time of the first input.
    StartGuiApplication();
    FontExists(QStringLiteral("Helvetica"));
    DefaultUserFontOfSize(12);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    PdfTarget target;
    QString error;
    const bool metafile = ImportEmf(data, size, target, &error);
    Check(metafile == (ImageFormatFromBuffer(data, size) == kImageFormatEMF));
    Check(metafile == error.isEmpty());
    if (!metafile)
        return 0;
    const QRectF bounds = target.measuredBounds;
    const bool drawn = bounds.width() > 0 && bounds.height() > 0;
    Check(!drawn || (std::isfinite(bounds.width()) && std::isfinite(bounds.height())));

    QPicture recording;
    {
        QPainter painter(&recording);
        PdfTarget drawing;
        drawing.context = &painter;
        Check(ImportEmf(data, size, drawing, &error));
    }
    if (!drawn || bounds.width() > kMaxImageSide || bounds.height() > kMaxImageSide)
        return 0;

    EmfConversion report;
    const std::unique_ptr<BWImage> image = CreateImageFromEmf(data, size, &report);
    Check(image != nullptr);
    Check(report.failure.isEmpty());
    Check(report.bounds == bounds);
    Check(QFile::remove(report.pdfPath));
    return 0;
}
