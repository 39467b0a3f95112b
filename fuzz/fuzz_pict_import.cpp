// Feeds any bytes to the QuickDraw picture importer, read behind a file header
// where the bytes show one. A conversion either gives an image of the page it
// reports, its PDF kept at the path reported, or no image, a reason and no
// file left behind.

#include "BWImage.h"
#include "FuzzGuiApplication.h"
#include "FuzzSupport.h"
#include "bwImageFormat.h"
#include "bwQuickdrawImport.h"

#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    // Text runs are laid out in installed fonts, which needs a GUI application.
    static const bool started = [] {
        StartGuiApplication();
        return true;
    }();
    (void)started;

    bool behindHeader = false;
    ImageFormatFromBuffer(data, size, &behindHeader);
    QuickdrawConversion report;
    const std::unique_ptr<BWImage> image = CreateImageFromQuickdrawPictCore(data, size, behindHeader, &report);
    if (!image) {
        Check(!report.failure.isEmpty());
        Check(!QFile::exists(report.pdfPath));
        return 0;
    }
    Check(report.failure.isEmpty());
    Check(report.frameSize.width() > 0 && report.frameSize.height() > 0);
    Check(QFile::remove(report.pdfPath));
    return 0;
}
