#include "bwQuickdrawImport.h"

#include "BWImage.h"
#include "bwImageFormat.h"
#include "bwLog.h"
#include "bwPdfPagePainter.h"
#include "bwQuickdrawPicture.h"
#include "bwStrings.h"

#include <QDir>
#include <QFile>

namespace {

// One pass of the interpreter over the picture onto a page of the frame's size
// written to path. The status keeps what the pass found.
void ConvertPicture(PictureStatus &status, const QString &path)
{
    PdfPagePainter page(path, status.frame);
    if (!page.painter()) {
        status.fail(page.failure());
        return;
    }
    status.painter = page.painter();
    RunPictureOpcodes(status);
    status.painter = nullptr;
    page.finish();
    if (!status.failed && !status.drewSomething)
        status.fail(QStringLiteral("The picture draws nothing"));
}

// A fresh status for a pass over the picture, on the frame.
PictureStatus NewStatus(const uint8_t *start, int64_t size, const QRectF &frame)
{
    PictureStatus status;
    status.start = start;
    status.size = size;
    status.frame = frame;
    return status;
}

} // namespace

std::unique_ptr<BWImage> CreateImageFromQuickdrawPictCore(const uint8_t *bytes, uint64_t length, bool hasHeader,
                                                          QuickdrawConversion *report)
{
    QuickdrawConversion local;
    QuickdrawConversion &out = report ? *report : local;
    out = QuickdrawConversion();
    out.pdfPath = QDir(QDir::tempPath()).filePath(guidString() + QStringLiteral(".pdf"));
    const uint64_t skipped = hasHeader ? kPictFileHeaderLength : 0;
    const auto refuse = [&out](const QString &why) {
        out.failure = why;
        LogString(QStringLiteral("Can't convert the QuickDraw picture: %1").arg(why));
        QFile::remove(out.pdfPath);
        return nullptr;
    };
    if (!bytes || length < skipped + kPictureOpcodesOffset)
        return refuse(QStringLiteral("The picture is too short"));
    if (int64_t(length) > kMaxQuickdrawPictureBytes)
        return refuse(QStringLiteral("The picture is too large"));
    const uint8_t *start = bytes + skipped;
    const int64_t size = int64_t(length - skipped);
    PictureStatus status = NewStatus(start, size, QRectF());
    const QRectF pictureFrame = status.rectAt(2);
    out.frameSize = pictureFrame.size();
    if (!(pictureFrame.width() > 0 && pictureFrame.height() > 0))
        return refuse(QStringLiteral("The picture's frame is empty"));
    status.frame = pictureFrame;
    ConvertPicture(status, out.pdfPath);
    out.version2 = status.version == 1;
    // Bitmaps drawn outside the frame: the page grows to hold them.
    if (!status.failed && status.frame != pictureFrame) {
        const QRectF grown = status.frame;
        status = NewStatus(start, size, grown);
        ConvertPicture(status, out.pdfPath);
    }
    out.frameSize = status.frame.size();
    if (status.failed)
        return refuse(status.failure);
    QString error;
    std::unique_ptr<BWImage> image = BWImage::initWithContentsOfFile(out.pdfPath, &error);
    if (!image)
        return refuse(error);
    return image;
}

std::unique_ptr<BWImage> CreateImageFromQuickdrawPict(const QByteArray &data, bool hasHeader,
                                                      QuickdrawConversion *report)
{
    return CreateImageFromQuickdrawPictCore(reinterpret_cast<const uint8_t *>(data.constData()),
                                            uint64_t(data.size()), hasHeader, report);
}
