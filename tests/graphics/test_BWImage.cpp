/*
 * Checks loading, drawing, sizing, copying and locking of images. Loading is tried with sound,
 * damaged, oversized and special files, and a failure must give no image and, where an error
 * string is passed, a reason in it. Small generated pictures make the expected pixels easy to work
 * out: the checkerboard is white where x + y is even. The lock tests follow the current drawing
 * context, which LockImageFocus sets and UnlockImageFocus puts back, writing the drawing into the
 * image. The GIF case runs an external converter.
 */
#include "BWImage.h"
#include "BWPDFPage.h"
#include "ExternalTool.h"
#include "LogCapture.h"
#include "bwImageFocus.h"
#include "bwGraphics.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

#include <sys/stat.h>

namespace {

// The image is encoded in memory, so the tests can cut or alter the bytes before they are loaded.
QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return data;
}

// Pixels with an odd x + y are opaque black, or fully transparent when asked, and only then does
// the format have an alpha channel. The copy test needs both kinds.
QImage Checkerboard(int width, int height, bool transparent)
{
    QImage image(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgba(0, 0, 0, transparent ? 0 : 255) : qRgb(255, 255, 255));
    }
    return image;
}

// A small PNG whose header, checksum and all, claims the dimensions.
QByteArray PngClaiming(uint32_t width, uint32_t height)
{
    // A PNG starts with 8 signature bytes and 4 length bytes, so the name "IHDR" is at 12, the
    // width at 16 and the height at 20, both big-endian.
    QByteArray png = Encoded(Checkerboard(4, 4, false), "png");
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    const auto *header = reinterpret_cast<const Bytef *>(png.constData() + 12);  // "IHDR" and its 13 bytes
    // The checksum covers the 4 name bytes and 13 data bytes and is stored behind them, at 12 + 17
    // = 29. With a stale checksum the decoder could refuse the file as damaged, and the size limit
    // would not be tested.
    qToBigEndian(uint32_t(crc32(0, header, 17)), png.data() + 29);
    return png;
}

} // namespace

TEST(BWImageTest, ImagesOverTheLimitsAreRefusedFromTheirHeader)
{
    const struct {
        QByteArray data;
        const char *dimensions;
    } cases[] = {
        {PngClaiming(32768, 1), "32768 × 1"},
        {PngClaiming(1, 40000), "1 × 40000"},
        {PngClaiming(20000, 20000), "20000 × 20000"},  // each side allowed, 400 megapixels not
        {PngClaiming(16000, 16000), "16000 × 16000"},  // 256 megapixels, a gigabyte decoded
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(BWImage::initWithData(c.data, QSizeF(), &error));
        // The message has to name the claimed size. That shows the refusal came from the limit and
        // not from the pixel data, which is far too short for such a size.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.dimensions))) << error.toStdString();
    }
    // A GIF's decoder tells no size before it decodes: its result is checked.
    QByteArray gif = RunTool(QStringLiteral("/usr/bin/convert"),
                             {QStringLiteral("-size"), QStringLiteral("8x8"), QStringLiteral("xc:red"), QStringLiteral("gif:-")})
                         .value_or(QByteArray());
    // Without the converter the data is empty, and the test has to stop here, before the next line
    // writes into it.
    ASSERT_TRUE(gif.startsWith("GIF8"));
    // A GIF keeps the width of its logical screen in bytes 6 and 7, lowest byte first. The height
    // stays at 8, hence the "40000 × 8" in the message.
    qToLittleEndian(uint16_t(40000), gif.data() + 6);  // the logical screen's width
    QString error;
    EXPECT_FALSE(BWImage::initWithData(gif, QSizeF(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("40000 × 8"))) << error.toStdString();
}

TEST(BWImageTest, DamagedDataGivesNoImageAndAReason)
{
    // The cases cut these files short. The first 33 bytes of the PNG are the 8 of the signature
    // and the 25 of the header chunk, so that case has a valid size and no pixels.
    const QByteArray png = Encoded(Checkerboard(40, 30, false), "png");
    const QByteArray jpeg = Encoded(Checkerboard(40, 30, false), "jpeg");
    const struct {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"nothing", QByteArray()},
        {"text", QByteArray("just some words, not an image at all")},
        {"a truncated PNG", png.left(png.size() / 2)},
        {"a PNG without its data", png.left(33)},
        {"a truncated JPEG", jpeg.left(200)},
        {"a PDF that is not one", QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer <<>>\n")},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(BWImage::initWithData(c.data, QSizeF(), &error)) << c.what;
        // A failure without a reason would leave the caller with nothing to show, so the error
        // text is checked for each kind of damage.
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    QString error;
    EXPECT_FALSE(BWImage::initWithContentsOfFile(QStringLiteral("/nonexistent/picture.png"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(BWImageTest, OnlyRegularFilesAreReadAndNeverBlock)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("pipe.png"));
    const QString zero = folder.filePath(QStringLiteral("zero.png"));
    const QString png = folder.filePath(QStringLiteral("real.png"));
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // so here, so a loader that simply opened the path would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // /dev/zero never ends, so reading it to the end would not return. The link also shows that
    // the file type is checked behind the link and not by the name.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("missing")), png + QStringLiteral(".dangling")));
    for (const QString &path : {fifo, zero, folder.path(), png + QStringLiteral(".dangling")}) {
        QString error;
        EXPECT_FALSE(BWImage::initWithContentsOfFile(path, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
        // PDF documents are opened through a different call, which must refuse the same paths.
        EXPECT_FALSE(BWPDFDocument::openFile(path)) << path.toStdString();
    }
    // A link to a regular file is read.
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Encoded(Checkerboard(4, 3, false), "png"));
    file.close();
    ASSERT_TRUE(QFile::link(png, png + QStringLiteral(".link")));
    const std::unique_ptr<BWImage> image = BWImage::initWithContentsOfFile(png + QStringLiteral(".link"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSizeF(4, 3));
}

// An image whose top row is red and bottom row blue, drawn into a 4 x 4 bitmap.
TEST(BWImageTest, DrawnNormallyItStaysUprightOpaqueAndUnsmoothed)
{
    // Each pixel of this 2 x 2 image covers 2 x 2 pixels of the canvas, so rows 0 and 1 must be
    // red and rows 2 and 3 blue. Smoothing would mix the colours at the border.
    QImage pixels(2, 2, QImage::Format_ARGB32);
    pixels.setPixel(0, 0, qRgb(255, 0, 0));
    pixels.setPixel(1, 0, qRgb(255, 0, 0));
    pixels.setPixel(0, 1, qRgb(0, 0, 255));
    pixels.setPixel(1, 1, qRgb(0, 0, 255));
    const std::unique_ptr<BWImage> image = BWImage::initWithCGImage(pixels, QSizeF());
    ASSERT_TRUE(image);
    const struct {
        const char *what;
        bool flipped;
    } cases[] = {{"as the painter stands", false}, {"in a painter whose y axis points up", true}};
    for (const auto &c : cases) {
        QImage canvas(4, 4, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            if (c.flipped) {
                // The two steps map y to 4 - y, so a plain drawing call would put the blue row on
                // top. The method has to undo this itself.
                painter.translate(0, 4);
                painter.scale(1, -1);
            }
            // The opacity and the composition mode are set to disturb the result: if
            // drawInRectNormally kept either of them, the white canvas would show in the colours.
            painter.setOpacity(0.25);
            painter.setCompositionMode(QPainter::CompositionMode_Xor);
            image->drawInRectNormally(painter, QRectF(0, 0, 4, 4));
        }
        // Top on top, every pixel exactly the image's: no blending, no smoothing.
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(canvas.pixel(x, y), y < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << c.what << " " << x << "," << y;
        }
    }
}

TEST(BWImageTest, SizesFromTheCacheTheRepresentationsOrThePoints)
{
    const std::unique_ptr<BWImage> empty = BWImage::initWithSize(QSizeF(30, 20));
    EXPECT_EQ(empty->size(), QSizeF(30, 20));
    EXPECT_TRUE(empty->representations().empty());
    EXPECT_EQ(BWImage().size(), QSizeF(0, 0));

    BWImage image;
    // The representations are 64, 16 and 16 pixels wide but all 32 points wide, so a choice made
    // by points would take the first. By pixels the last two tie, and the earlier one gives 16 x
    // 12.
    image.setRepresentations({BWImageRep{Checkerboard(64, 64, false), nullptr, QSizeF(32, 32)},
                              BWImageRep{Checkerboard(16, 12, false), nullptr, QSizeF(32, 24)},
                              BWImageRep{Checkerboard(16, 8, false), nullptr, QSizeF(32, 16)}});
    // The narrowest representation, the first of a tie, in pixels.
    EXPECT_EQ(ImageSizeFromReps(image), QSizeF(16, 12));
    EXPECT_EQ(image.size(), QSizeF(16, 12));
    // A cached size counts only when neither side is zero; with 50 x 0 the representations decide
    // again.
    image.setCachedSize(QSizeF(50, 0));
    EXPECT_EQ(image.size(), QSizeF(16, 12));

    // A page has no pixels: its size in points counts.
    BWImage page;
    page.setRepresentations({BWImageRep{QImage(), nullptr, QSizeF(612, 792)}});
    EXPECT_EQ(page.size(), QSizeF(612, 792));
}

TEST(BWImageTest, RequestedSizesReRenderOnlyWhenTheyDiffer)
{
    const std::unique_ptr<BWImage> image = BWImage::initWithCGImage(Checkerboard(40, 30, false), QSizeF());
    ASSERT_TRUE(image);
    // The cache key identifies the pixel data itself, so an equal key shows that the pixels were
    // left alone and not redrawn to the same look.
    const QImage original = image->bitmap();
    image->newImageWithRequestedSize(QSizeF(40, 30));
    EXPECT_EQ(image->bitmap().cacheKey(), original.cacheKey());
    // A request with a zero side is ignored, and the image keeps its 40 x 30.
    image->newImageWithRequestedSize(QSizeF(0, 10));
    EXPECT_EQ(image->size(), QSizeF(40, 30));
    image->newImageWithRequestedSize(QSizeF(20, 15));
    EXPECT_EQ(image->size(), QSizeF(20, 15));
    // The new rendering replaces the old representation. If both were kept, the size would depend
    // on which one is narrower.
    ASSERT_EQ(image->representations().size(), 1u);
    EXPECT_EQ(image->bitmap().size(), QSize(20, 15));
    // Over the limits the pixels stay as they were.
    image->newImageWithRequestedSize(QSizeF(40000, 10));
    EXPECT_EQ(image->bitmap().size(), QSize(20, 15));

    const std::unique_ptr<BWImage> scaled =
        BWImage::initWithData(Encoded(Checkerboard(40, 30, false), "png"), QSizeF(8, 6));
    ASSERT_TRUE(scaled);
    // A size passed while loading gives the bitmap that many pixels; it is not only noted as the
    // size in points.
    EXPECT_EQ(scaled->bitmap().size(), QSize(8, 6));
    EXPECT_FALSE(BWImage::initWithCGImage(QImage(), QSizeF(5, 5)));
}

TEST(BWImageTest, CopiesGoThroughJpegWhenOpaqueAndPngWhenNot)
{
    // Red beside blue: JPEG's halved colour resolution cannot keep them apart.
    QImage colours(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            colours.setPixel(x, y, x % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
    const std::unique_ptr<BWImage> opaque = BWImage::initWithCGImage(colours, QSizeF());
    const std::unique_ptr<BWImage> opaqueCopy = BWImage::initWithImage(*opaque);
    ASSERT_TRUE(opaqueCopy);
    EXPECT_FALSE(opaqueCopy->bitmap().hasAlphaChannel());
    // Images of different formats never compare equal, so the copy is converted first and the
    // difference found lies in the pixels.
    EXPECT_NE(opaqueCopy->bitmap().convertToFormat(QImage::Format_RGB32), opaque->bitmap());  // lossy

    const std::unique_ptr<BWImage> transparent = BWImage::initWithCGImage(Checkerboard(16, 16, true), QSizeF());
    const std::unique_ptr<BWImage> transparentCopy = BWImage::initWithImage(*transparent);
    ASSERT_TRUE(transparentCopy);
    EXPECT_TRUE(transparentCopy->bitmap().hasAlphaChannel());
    // PNG loses nothing, so the pixels must match exactly, the transparent ones included.
    EXPECT_EQ(transparentCopy->bitmap().convertToFormat(QImage::Format_ARGB32), transparent->bitmap());

    const std::unique_ptr<BWImage> smaller = BWImage::initWithImage(*transparent, QSizeF(8, 4));
    ASSERT_TRUE(smaller);
    // The source is square and the requested size is not: the size is taken as given, without
    // keeping the proportions.
    EXPECT_EQ(smaller->size(), QSizeF(8, 4));
    EXPECT_FALSE(BWImage::initWithImage(BWImage()));
}

TEST(BWImageTest, PasteboardImagesComeInAtTheirSizeInPoints)
{
    QMimeData pasteboard;
    pasteboard.setData(QStringLiteral("image/png"), Encoded(Checkerboard(40, 20, false), "png"));
    const std::unique_ptr<BWImage> atOne = BWImage::initWithPasteboard(pasteboard, 1.0);
    ASSERT_TRUE(atOne);
    EXPECT_EQ(atOne->size(), QSizeF(40, 20));
    const std::unique_ptr<BWImage> atTwo = BWImage::initWithPasteboard(pasteboard, 2.0);
    ASSERT_TRUE(atTwo);
    // The second argument is the number of pixels per point: 40 x 20 pixels at 2.0 are 20 x 10
    // points.
    EXPECT_EQ(atTwo->size(), QSizeF(20, 10));

    // Encoded bytes pass the same checks as files.
    QMimeData huge;
    huge.setData(QStringLiteral("image/png"), PngClaiming(40000, 40000));
    EXPECT_FALSE(BWImage::initWithPasteboard(huge, 1.0));
    QMimeData decoded;
    // This clipboard holds a decoded image and no bytes set as "image/png", so the pixels have to
    // be taken from the image data.
    decoded.setImageData(Checkerboard(6, 4, true));
    const std::unique_ptr<BWImage> fromPixels = BWImage::initWithPasteboard(decoded, 1.0);
    ASSERT_TRUE(fromPixels);
    EXPECT_EQ(fromPixels->size(), QSizeF(6, 4));
    EXPECT_FALSE(BWImage::initWithPasteboard(QMimeData(), 1.0));
}

TEST(BWImageTest, NamesAndExtensions)
{
    const QStringList extensions = BWImage::fileExtensions();
    // The extensions are listed in lower case and without a dot, and a caller has to compare them
    // in that form.
    for (const char *extension : {"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "pdf", "ai"})
        EXPECT_TRUE(extensions.contains(QLatin1String(extension))) << extension;
    EXPECT_EQ(BWImage::imageNamed(QStringLiteral("no such image")), nullptr);
}

TEST(LockImageFocus, DrawsOverTheImagesContent)
{
    const std::unique_ptr<BWImage> image = BWImage::initWithCGImage(Checkerboard(10, 10, false), QSizeF());
    EXPECT_EQ(CurrentQuartzContext(), nullptr);
    // While the lock is held the current context is a painter on the image's content. The drawing
    // is looked at only after the unlock, which also leaves no current context here.
    ASSERT_TRUE(LockImageFocus(*image));
    ASSERT_NE(CurrentQuartzContext(), nullptr);
    CurrentQuartzContext()->fillRect(QRect(0, 0, 2, 2), Qt::red);
    UnlockImageFocus(*image);
    EXPECT_EQ(CurrentQuartzContext(), nullptr);
    const QImage pixels = image->bitmap();
    EXPECT_EQ(pixels.pixel(1, 1), qRgb(255, 0, 0));
    // Pixel (5, 5) has an even sum and stays white, and (5, 6) an odd one and stays black, so
    // locking keeps the old pixels and does not start from an empty canvas.
    EXPECT_EQ(pixels.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(pixels.pixel(5, 6), qRgb(0, 0, 0));
    EXPECT_EQ(image->size(), QSizeF(10, 10));

    // A copy is locked, the original stays as it was.
    const std::unique_ptr<BWImage> copy = LockImageFocusCopy(*image);
    ASSERT_TRUE(copy);
    CurrentQuartzContext()->fillRect(QRect(0, 0, 10, 10), Qt::blue);
    // The unlock takes the copy, since that is the image whose lock is held.
    UnlockImageFocus(*copy);
    EXPECT_EQ(copy->bitmap().pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(image->bitmap().pixel(5, 5), qRgb(255, 255, 255));
}

TEST(LockImageFocus, ASecondLockIsAssertedAndAFailedOneNeedsNoUnlock)
{
    LogCapture log;
    const std::unique_ptr<BWImage> first = BWImage::initWithSize(QSizeF(4, 4));
    const std::unique_ptr<BWImage> second = BWImage::initWithSize(QSizeF(6, 6));
    ASSERT_TRUE(LockImageFocus(*first));
    // The first lock is still held. The second one is reported but goes ahead, and the first
    // context waits beneath it.
    ASSERT_TRUE(LockImageFocus(*second));
    EXPECT_EQ(log.assertions(), QStringList{QStringLiteral("UnlockFocus not called after last LockImageFocus")});
    EXPECT_EQ(CurrentQuartzContext()->device()->width(), 6);
    UnlockImageFocus(*second);
    EXPECT_EQ(second->bitmap().size(), QSize(6, 6));
    // The unlock brings the earlier context back, recognised by its width of 4, so locks nest like
    // a stack.
    EXPECT_EQ(CurrentQuartzContext()->device()->width(), 4);
    // The first image, whose unlock was forgotten, can still be unlocked.
    UnlockImageFocus(*first);
    EXPECT_EQ(first->bitmap().size(), QSize(4, 4));
    EXPECT_EQ(CurrentQuartzContext(), nullptr);

    // An empty image cannot be locked; the unlock after it does nothing.
    const std::unique_ptr<BWImage> empty = BWImage::initWithSize(QSizeF(0, 5));
    log.clear();
    EXPECT_FALSE(LockImageFocus(*empty));
    // Nothing was locked, so this call must neither add a representation nor log an assertion;
    // callers may unlock without checking whether the lock worked.
    UnlockImageFocus(*empty);
    EXPECT_TRUE(empty->representations().empty());
    EXPECT_TRUE(log.assertions().isEmpty());
    EXPECT_FALSE(LockImageFocusCopy(*empty));
    EXPECT_FALSE(GraphicsContextForImage(nullptr));
}
