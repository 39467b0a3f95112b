#include "BWImage.h"
#include "BWPDFPage.h"
#include "ExternalTool.h"
#include "TestFiles.h"
#include "TestPdf.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 200 x 100 page with a red square in its lower left corner.
const QByteArray kRedCorner = "1 0 0 rg 0 0 50 50 re f";

QImage Drawn(const BWPDFPage &page, const QSize &size, const QRectF &rect)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    page.drawInRect(painter, rect);
    return image;
}

bool IsRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// The bounding rectangle of the red pixels.
QRect RedArea(const QImage &image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsRed(image.pixel(x, y)))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

TEST(BWPDFPageTest, NormalizeRotationToQuarterTurns)
{
    const struct {
        int64_t degrees;
        uint32_t normalized;
    } cases[] = {{0, 0},       {89, 0},     {90, 90},     {359, 270},  {360, 0},  {450, 90},
                 {-45, 0},     {-90, 270},  {-100, 270},  {-270, 90},  {-360, 0}, {-450, 270}};
    for (const auto &c : cases)
        EXPECT_EQ(BWPDFPage::normalizeRotation(c.degrees), c.normalized) << c.degrees;
}

TEST(BWPDFPageTest, ATurnedPageHasTurnedBounds)
{
    const std::shared_ptr<BWPDFDocument> document = BWPDFDocument::open(
        MinimalPdf({{QStringLiteral("0 0 700 900"), QStringLiteral("20 30 632 822"), 90, kRedCorner}}));
    ASSERT_TRUE(document);
    std::unique_ptr<BWPDFPage> page = BWPDFPage::initWithPage(document, 0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->pageRotation(), 90u);
    EXPECT_EQ(page->rotation(), 90u);
    EXPECT_EQ(page->bounds(), QRectF(20, 30, 792, 612));
    page->setRotation(-180);
    EXPECT_EQ(page->rotation(), 180u);
    EXPECT_EQ(page->bounds(), QRectF(20, 30, 612, 792));
    // A copy takes the page's own angle again.
    EXPECT_EQ(BWPDFPage(*page).rotation(), 90u);
    EXPECT_FALSE(BWPDFPage::initWithPage(document, 1));
    EXPECT_FALSE(BWPDFPage::initWithPage(nullptr, 0));
}

TEST(BWPDFPageTest, DrawsTurnedCentredAndNeverEnlarged)
{
    const std::shared_ptr<BWPDFDocument> document =
        BWPDFDocument::open(MinimalPdf({{QStringLiteral("0 0 200 100"), QString(), 0, kRedCorner}}));
    std::unique_ptr<BWPDFPage> page = BWPDFPage::initWithPage(document, 0);
    ASSERT_TRUE(page);
    const struct {
        int rotation;
        QSize size;
        QRect red;  // where the lower left corner lands
    } cases[] = {
        {0, QSize(200, 100), QRect(0, 50, 50, 50)},
        {90, QSize(100, 200), QRect(0, 0, 50, 50)},
        {180, QSize(200, 100), QRect(150, 0, 50, 50)},
        {270, QSize(100, 200), QRect(50, 150, 50, 50)},
    };
    for (const auto &c : cases) {
        page->setRotation(c.rotation);
        const QImage image = Drawn(*page, c.size, QRectF(QPointF(0, 0), c.size));
        EXPECT_EQ(RedArea(image), c.red) << c.rotation;
    }
    // In a larger rectangle the page keeps its size, centred; in a smaller
    // one it is scaled down to fit, aspect kept.
    page->setRotation(0);
    EXPECT_EQ(RedArea(Drawn(*page, QSize(400, 300), QRectF(0, 0, 400, 300))), QRect(100, 150, 50, 50));
    EXPECT_EQ(RedArea(Drawn(*page, QSize(100, 100), QRectF(0, 0, 100, 100))), QRect(0, 50, 25, 25));
}

TEST(BWPDFPageTest, DocumentsPopplerCannotOpenGiveNone)
{
    const QByteArray good = MinimalPdf({{QStringLiteral("0 0 200 100"), QString(), 0, kRedCorner}});
    for (const QByteArray &bad : {QByteArray(), QByteArray("%PDF-1.4\nnothing else"), good.left(40),
                                  QByteArray(4000, '\xFF')}) {
        EXPECT_FALSE(BWPDFDocument::open(bad));
        EXPECT_FALSE(BWImage::initWithData(bad));
    }
    EXPECT_FALSE(BWPDFDocument::openFile(QStringLiteral("/nonexistent.pdf")));
    // Documents naming more objects than they could hold: the reader would
    // size its table by the number named (seconds and hundreds of megabytes).
    const QList<QPair<QByteArray, QByteArray>> inflated = {
        {"3 0 obj", "4000000 0 obj"}, {"/Size 5", "/Size 4000000"}, {"xref\n0 5", "xref\n0 4000000"},
        {"xref\n0 5", "xref\n3999998 5"}};
    for (const auto &[from, to] : inflated) {
        ASSERT_TRUE(good.contains(from)) << from.constData();
        QByteArray bad = good;
        bad.replace(from, to);
        EXPECT_FALSE(BWPDFDocument::open(bad)) << to.constData();
        QString reason;
        EXPECT_FALSE(BWImage::initWithData(bad, QSizeF(), &reason));
        EXPECT_FALSE(reason.isEmpty());
    }
    // A page without width opens but makes no image.
    const QByteArray flat = MinimalPdf({{QStringLiteral("0 0 200 100"), QStringLiteral("5 5 5 35"), 0, kRedCorner}});
    ASSERT_TRUE(BWPDFDocument::open(flat));
    QString error;
    EXPECT_FALSE(BWImage::initWithData(flat, QSizeF(), &error));
    EXPECT_FALSE(error.isEmpty());
    // A PDF image is its first page, drawn at its size in points.
    const std::unique_ptr<BWImage> image = BWImage::initWithData(good);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSizeF(200, 100));
    const QImage pixels = image->bitmap();
    EXPECT_EQ(pixels.size(), QSize(200, 100));
    EXPECT_TRUE(IsRed(pixels.pixel(20, 80)));
}

// A few hundred bytes may describe a page of 14,400 points a side: a bitmap of
// it at one pixel per point would take 830 MB. It is never made whole: drawn,
// only what the device shows is rendered; as a bitmap it is refused.
TEST(BWPDFPageTest, AHugePageRendersOnlyWhatTheDeviceShows)
{
    const QByteArray pdf = MinimalPdf({{QStringLiteral("0 0 14400 14400"), QString(), 0, kRedCorner}});
    ASSERT_LT(pdf.size(), 600);
    const std::shared_ptr<BWPDFDocument> document = BWPDFDocument::open(pdf);
    std::unique_ptr<BWPDFPage> page = BWPDFPage::initWithPage(document, 0);
    ASSERT_TRUE(page);
    // The page's lower left corner at the device's: the red square in full.
    EXPECT_EQ(RedArea(Drawn(*page, QSize(100, 100), QRectF(0, -14300, 14400, 14400))), QRect(0, 50, 50, 50));
    // Under a clip, and at twice the size (a zoom the whole page could not have).
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setClipRect(QRect(0, 0, 100, 80));
        painter.scale(2, 2);
        page->drawInRect(painter, QRectF(0, -14350, 14400, 14400));
    }
    EXPECT_EQ(RedArea(image), QRect(0, 0, 100, 80));

    const std::unique_ptr<BWImage> imageOfPage = BWImage::initWithData(pdf);
    ASSERT_TRUE(imageOfPage);
    EXPECT_EQ(imageOfPage->size(), QSizeF(14400, 14400));
    EXPECT_TRUE(imageOfPage->bitmap().isNull());
}

// A manual of many pages from a Debian package, drawn here and by poppler's
// own command-line renderer.
TEST(BWPDFPageTest, EveryPageOfAManualAgreesWithPdftoppm)
{
    const QString manual = DebianManualPdf();
    const std::shared_ptr<BWPDFDocument> document = BWPDFDocument::openFile(manual);
    ASSERT_TRUE(document);
    ASSERT_GT(document->pageCount(), 10);
    QTemporaryDir folder;
    ASSERT_TRUE(RunTool(QStringLiteral("/usr/bin/pdftoppm"),
                        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), manual,
                         folder.filePath(QStringLiteral("page"))}));
    for (int index = 0; index < document->pageCount(); ++index) {
        const std::unique_ptr<BWPDFPage> page = BWPDFPage::initWithPage(document, index);
        ASSERT_TRUE(page);
        const QRectF bounds = page->bounds();
        const QString name = QStringLiteral("page-%1.png").arg(index + 1, 2, 10, QLatin1Char('0'));
        const QImage reference = QImage(folder.filePath(name)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(reference.isNull()) << name.toStdString();
        const QImage drawn =
            Drawn(*page, reference.size(), QRectF(QPointF(0, 0), bounds.size())).convertToFormat(QImage::Format_RGB32);
        int64_t difference = 0;
        int64_t inked = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb ours = drawn.pixel(x, y);
                const QRgb theirs = reference.pixel(x, y);
                difference += std::abs(qGray(ours) - qGray(theirs));
                inked += qGray(ours) < 128;
            }
        }
        const double pixels = double(drawn.width()) * drawn.height();
        EXPECT_GT(inked, 100) << "page " << index + 1 << " is blank";
        // Both render with the same rasteriser: a page out by two pixels differs by 2.5.
        EXPECT_LT(difference / pixels, 0.5) << "page " << index + 1;
    }
}
