#include "bwEmfOpen.h"

#include "EmfBuilder.h"
#include "PictRendering.h"
#include "bwEmfOpenRecords.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>

#include <functional>

namespace {

constexpr int kPointsPerInch = 72;

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kBlackRef = 0x000000;
constexpr uint32_t kStock = 0x80000000u;
constexpr uint32_t kBlackPen = kStock | 7;
constexpr uint32_t kNullPen = kStock | 8;

QString EmfReferencePath(const QString &name)
{
    return QStringLiteral(QUILO_FIXTURES_DIR "/emf/%1.png").arg(name);
}

struct ConvertedEmf
{
    std::unique_ptr<BWImage> image;
    EmfConversion report;
    ~ConvertedEmf() { QFile::remove(report.pdfPath); }
};

std::unique_ptr<ConvertedEmf> ConvertEmf(const QByteArray &data)
{
    auto converted = std::make_unique<ConvertedEmf>();
    converted->image = CreateImageFromEmf(data, &converted->report);
    return converted;
}

// The measuring pass alone: the bounds of what the records draw.
QRectF MeasuredBounds(const QByteArray &data)
{
    PdfTarget target;
    QString error;
    EXPECT_TRUE(ImportEmf(reinterpret_cast<const uint8_t *>(data.constData()), uint64_t(data.size()), target, &error));
    return target.measuredBounds;
}

// Writes the metafile into the folder QUILO_WRITE_EMF_SEEDS names, when set:
// the fuzz target's seeds are the tests' metafiles.
void KeepEmfAsSeed(const std::string &name, const QByteArray &metafile)
{
    const QString folder = qEnvironmentVariable("QUILO_WRITE_EMF_SEEDS");
    if (folder.isEmpty())
        return;
    QFile out(QDir(folder).filePath(QString::fromStdString(name) + QStringLiteral(".emf")));
    if (out.open(QIODevice::WriteOnly))
        out.write(metafile);
}

QByteArray PngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A DIB row of 24-bit pixels, padded to four bytes.
QByteArray Row24(std::initializer_list<QRgb> pixels)
{
    QByteArray row;
    for (const QRgb pixel : pixels)
        row.append(char(qBlue(pixel))).append(char(qGreen(pixel))).append(char(qRed(pixel)));
    while (row.size() % 4)
        row.append('\0');
    return row;
}

const QRgb kWhitePixel = qRgb(255, 255, 255);
const QRgb kBlackPixel = qRgb(0, 0, 0);
const QRgb kRedPixel = qRgb(255, 0, 0);
const QRgb kGreenPixel = qRgb(0, 255, 0);
const QRgb kBluePixel = qRgb(0, 0, 255);

struct EmfDrawnCase
{
    const char *name;
    std::function<QByteArray()> metafile;
    QRectF bounds;
    // Pixels of the page, in metafile units, and the colour each must have.
    std::vector<std::pair<QPointF, QRgb>> pixels;
    // Page pixels a unit: bitmaps are looked at where the reader no longer
    // smooths them.
    int scale = 2;
};

std::vector<EmfDrawnCase> EmfDrawnCases()
{
    return {
        {"red_rectangle",
         [] { return EmfBuilder().brush(1, kRed).select(1).rectangle(10, 10, 110, 60).end(); },
         QRectF(9, 9, 102, 52),
         {{{60, 35}, kRedPixel}, {{10.5, 35}, kBlackPixel}, {{60, 59.5}, kBlackPixel}}},
        {"unknown_type_skipped",
         [] {
             EmfBuilder emf;
             emf.record(200, {1, 2, 3});
             return emf.brush(1, kBlue).select(1).rectangle(0, 0, 40, 20).end();
         },
         QRectF(-1, -1, 42, 22),
         {{{20, 10}, kBluePixel}}},
        {"null_pen",
         [] { return EmfBuilder().select(kNullPen).brush(1, kGreen).select(1).rectangle(10, 10, 50, 30).end(); },
         QRectF(11, 11, 38, 18),
         {{{11.5, 20}, kGreenPixel}, {{30, 20}, kGreenPixel}}},
        {"background_colour_fills",
         [] { return EmfBuilder().record(25, {int32_t(kGreen)}).rectangle(0, 0, 30, 20).end(); },
         QRectF(-1, -1, 32, 22),
         {{{15, 10}, kGreenPixel}, {{0, 10}, kBlackPixel}}},
        {"saved_transform",
         [] {
             EmfBuilder emf;
             emf.select(kNullPen).brush(1, kRed).select(1).record(33, {});
             // The transform moves a shape's corner; its size stays.
             emf.transform(35, {2, 0, 0, 2, 0, 0}).rectangle(5, 5, 15, 15).record(34, {-1});
             return emf.rectangle(30, 0, 40, 10).end();
         },
         QRectF(11, 1, 28, 18),
         {{{15, 15}, kRedPixel}, {{35, 5}, kRedPixel}, {{35, 15}, kWhitePixel}, {{15, 5}, kWhitePixel}}},
        {"left_multiply",
         [] {
             EmfBuilder emf;
             emf.select(kNullPen).brush(1, kRed).select(1);
             emf.transform(35, {2, 0, 0, 2, 0, 0}).transform(36, {1, 0, 0, 1, 10, 0}, 2);
             return emf.rectangle(0, 0, 10, 10).end();
         },
         // The translation is scaled: it comes before the scale.
         QRectF(21, 1, 8, 8),
         {{{25, 5}, kRedPixel}}},
        {"path_bracket",
         [] {
             EmfBuilder emf;
             emf.brush(1, kBlue).select(1).record(59, {});
             emf.poly(3, {{10, 10}, {60, 10}, {35, 40}}).record(60, {}).record(62, {});
             return emf.end();
         },
         QRectF(10, 10, 50, 30),
         {{{35, 20}, kBluePixel}}},
        {"ellipse_in_bracket",
         [] {
             EmfBuilder emf(4);
             emf.pen(1, 0, 4, kBlackRef).select(1).brush(2, kGreen).select(2);
             emf.record(59, {}).ellipse(0, 0, 60, 40).record(60, {}).record(63, {});
             return emf.end();
         },
         // The oval inset by half the pen, grown by the whole pen.
         QRectF(-2, -2, 64, 44),
         {{{30, 20}, kGreenPixel}, {{2, 20}, kBlackPixel}}},
        {"text_colour_follows_the_pen",
         [] {
             EmfBuilder emf;
             emf.font(1, -40, QStringLiteral("Nimbus Sans"), 700).select(1).record(22, {24});
             emf.record(24, {int32_t(kRed)}).select(kBlackPen);
             return emf.text(10, 40, QStringLiteral("Ilm")).end();
         },
         QRectF(),
         {}},
        {"dibs",
         [] {
             EmfBuilder emf;
             // 1 bit: set bits black, clear bits white, the colour table unread.
             emf.stretchDib(QRect(0, 0, 100, 100), 2, 2, 1, 0, QByteArray::fromHex("40000000" "80000000"),
                            QByteArray::fromHex("0000ff00" "00ff0000"));
             // 16 bits: 0x7C00 red, 0x001F blue, rows bottom first.
             emf.stretchDib(QRect(4, 0, 100, 100), 2, 2, 16, 0, QByteArray::fromHex("007C1F00" "1F00007C"));
             // 24 bits, three pixels: rows of 12 bytes.
             emf.stretchDib(QRect(8, 0, 3, 2), 3, 2, 24, 0,
                            Row24({kBluePixel, kGreenPixel, kRedPixel}) + Row24({kRedPixel, kGreenPixel, kBluePixel}));
             // 32 bits: blue, green, red, unused.
             emf.stretchDib(QRect(12, 0, 1, 1), 1, 1, 32, 0, QByteArray::fromHex("ff000000"));
             // A PNG payload.
             QImage png(2, 2, QImage::Format_RGB32);
             png.fill(kBluePixel);
             emf.stretchDib(QRect(14, 0, 2, 2), 2, 2, 0, 5, PngOf(png));
             return emf.end();
         },
         QRectF(0, 0, 16, 2),
         {{{0.5, 0.5}, kBlackPixel}, {{1.5, 0.5}, kWhitePixel}, {{0.5, 1.5}, kWhitePixel}, {{1.5, 1.5}, kBlackPixel},
          {{4.5, 0.5}, kBluePixel}, {{5.5, 0.5}, kRedPixel}, {{4.5, 1.5}, kRedPixel},
          {{8.5, 0.5}, kRedPixel}, {{10.5, 0.5}, kBluePixel}, {{8.5, 1.5}, kBluePixel},
          {{12.5, 0.5}, kBluePixel}, {{15, 1}, kBluePixel}},
         8},
        {"gradients",
         [] {
             EmfBuilder emf;
             emf.begin(118);
             for (int index = 0; index < 4; ++index)
                 emf.u32(0);
             emf.u32(4).u32(1).u32(0);  // four vertices, one rectangle, horizontal
             const auto vertex = [&emf](int x, int y, uint16_t r, uint16_t g, uint16_t b) {
                 emf.u32(uint32_t(x)).u32(uint32_t(y)).u16(r).u16(g).u16(b).u16(0);
             };
             vertex(0, 0, 0xFF00, 0, 0);
             vertex(60, 20, 0, 0, 0xFF00);
             vertex(0, 0, 0, 0, 0);
             vertex(0, 0, 0, 0, 0);
             emf.u32(0).u32(1).close();
             return emf.end();
         },
         QRectF(0, 0, 60, 20),
         {{{1, 10}, qRgb(251, 0, 4)}, {{59, 10}, qRgb(4, 0, 251)}}},
    };
}

QRgb EmfPixelAt(const QImage &page, const QRectF &bounds, QPointF point, int scale)
{
    const QPointF onPage = (point - bounds.topLeft()) * scale;
    return page.pixel(int(onPage.x()), int(onPage.y()));
}

} // namespace

using EmfDrawingTest = PictTest;

TEST_F(EmfDrawingTest, PagesMatchTheirReferences)
{
    const bool write = qEnvironmentVariableIsSet("QUILO_WRITE_EMF_REFERENCES");
    for (const EmfDrawnCase &drawn : EmfDrawnCases()) {
        SCOPED_TRACE(drawn.name);
        const QByteArray metafile = drawn.metafile();
        KeepEmfAsSeed(drawn.name, metafile);
        const std::unique_ptr<ConvertedEmf> converted = ConvertEmf(metafile);
        ASSERT_TRUE(converted->image) << converted->report.failure.toStdString();
        if (!drawn.bounds.isNull())
            EXPECT_EQ(converted->report.bounds, drawn.bounds);
        EXPECT_EQ(QFileInfo(converted->report.pdfPath).suffix(), QStringLiteral("pdf"));
        EXPECT_TRUE(QFileInfo(converted->report.pdfPath).fileName().startsWith(QStringLiteral("emf-import")));
        const QImage page = RenderPdf(converted->report.pdfPath, kPointsPerInch * drawn.scale);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.size(), (converted->report.bounds.size() * drawn.scale).toSize());
        for (const auto &[point, colour] : drawn.pixels) {
            const QRgb seen = EmfPixelAt(page, converted->report.bounds, point, drawn.scale);
            EXPECT_NEAR(qRed(seen), qRed(colour), 12) << point.x() << "," << point.y();
            EXPECT_NEAR(qGreen(seen), qGreen(colour), 12) << point.x() << "," << point.y();
            EXPECT_NEAR(qBlue(seen), qBlue(colour), 12) << point.x() << "," << point.y();
        }
        if (write)
            page.save(EmfReferencePath(QString::fromLatin1(drawn.name)));
        const QImage reference(EmfReferencePath(QString::fromLatin1(drawn.name)));
        ASSERT_FALSE(reference.isNull()) << "no reference page";
        EXPECT_LT(DifferingShare(page, reference.convertToFormat(QImage::Format_RGB32), 40), 0.002);
    }
}
