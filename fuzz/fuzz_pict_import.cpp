// Feeds any bytes to the QuickDraw picture importer, read behind a file header
// where the bytes show one. The opcodes are first interpreted onto a picture
// in memory: a pass that fails says why. Only a picture that passes is
// converted (writing a PDF page costs far more than interpreting), and it must
// then give an image of the page it reports, its PDF at the path reported.

#include "BWImage.h"
#include "FuzzGuiApplication.h"
#include "FuzzSupport.h"
#include "bwFonts.h"
#include "bwImageFormat.h"
#include "bwQuickdrawImport.h"
#include "bwQuickdrawPicture.h"

#include <QFile>
#include <QPainter>
#include <QPicture>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Text runs are laid out in installed fonts, which needs a GUI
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
    bool behindHeader = false;
    ImageFormatFromBuffer(data, size, &behindHeader);
    const uint64_t skipped = behindHeader ? kPictFileHeaderLength : 0;
    if (size < skipped + kPictureOpcodesOffset)
        return 0;

    PictureStatus status;
    status.start = data + skipped;
    status.size = int64_t(size - skipped);
    status.frame = status.rectAt(2);
    const QRectF pictureFrame = status.frame;
    QPicture recording;
    {
        QPainter painter(&recording);
        status.painter = &painter;
        RunPictureOpcodes(status);
        status.painter = nullptr;
    }
    Check(status.failed == !status.failure.isEmpty());
    Check(status.frame.contains(pictureFrame) || !(pictureFrame.width() > 0 && pictureFrame.height() > 0));
    if (status.failed || !status.drewSomething || !(pictureFrame.width() > 0 && pictureFrame.height() > 0))
        return 0;

    QuickdrawConversion report;
    const std::unique_ptr<BWImage> image = CreateImageFromQuickdrawPictCore(data, size, behindHeader, &report);
    Check(image != nullptr);
    Check(report.failure.isEmpty());
    Check(report.frameSize == status.frame.size());
    Check(QFile::remove(report.pdfPath));
    return 0;
}
