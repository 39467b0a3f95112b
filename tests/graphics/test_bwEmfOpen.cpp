#include "bwEmfOpen.h"

#include "EmfBuilder.h"
#include "PictRendering.h"
#include "bwEmfOpenRecords.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>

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

// The measuring pass alone: the bounds of what the records draw (none when
// the data is no metafile).
QRectF MeasuredBounds(const QByteArray &data)
{
    PdfTarget target;
    QString error;
    ImportEmf(reinterpret_cast<const uint8_t *>(data.constData()), uint64_t(data.size()), target, &error);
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

namespace {

// The image trimmed of the white around what it draws.
QImage TrimmedOfWhite(const QImage &image)
{
    QRect drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) < 245 || qGreen(pixel) < 245 || qBlue(pixel) < 245)
                drawn |= QRect(x, y, 1, 1);
        }
    }
    return image.copy(drawn);
}

// The first page of the PDF scaled to the width, on white.
QImage RenderPdfAtWidth(const QString &pdf, int width)
{
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("page"));
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-scale-to-x"), QString::number(width),
                                               QStringLiteral("-scale-to-y"), QStringLiteral("-1"),
                                               QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QImage();
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QString LibreOfficeFixture(const QString &name)
{
    return QStringLiteral(QUILO_FIXTURES_DIR "/emf/libreoffice/%1").arg(name);
}

} // namespace

// LibreOffice's metafiles (scripts/make-emf-fixtures.sh) beside its own
// drawing of each. Their coordinates are hundredths of a millimetre under a
// mapping mode, which the importer does not apply: our page is the same
// drawing at that many units, so the two are compared at LibreOffice's size.
// Its text and bitmap drawings differ by design: letters are sized from the
// font's height as screen pixels, and a bitmap is drawn at one unit a pixel.
TEST_F(EmfDrawingTest, LibreOfficeDrawingsMatchItsOwnPages)
{
    const struct
    {
        const char *name;
        double differing;  // the share of pixels allowed to differ
    } cases[] = {
        {"shapes", 0.04},
        {"gradient", 0.04},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(LibreOfficeFixture(QString::fromLatin1(c.name) + QStringLiteral(".emf")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::unique_ptr<ConvertedEmf> converted = ConvertEmf(file.readAll());
        ASSERT_TRUE(converted->image) << converted->report.failure.toStdString();
        const QImage theirs =
            QImage(LibreOfficeFixture(QString::fromLatin1(c.name) + QStringLiteral(".png"))).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(theirs.isNull());
        // Ours at four times their size, trimmed as theirs was, then scaled to theirs.
        const QImage page = RenderPdfAtWidth(converted->report.pdfPath, 4 * theirs.width());
        const QImage ours = TrimmedOfWhite(page).scaled(theirs.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (qEnvironmentVariableIsSet("QUILO_WRITE_EMF_REFERENCES"))
            ours.save(QStringLiteral("/tmp/ours-%1.png").arg(QString::fromLatin1(c.name)));
        EXPECT_LT(DifferingShare(ours, theirs, 60), c.differing);
    }
}

namespace {

// A metafile whose bad record stands between two good rectangles.
QByteArray AroundRectangles(const std::function<void(EmfBuilder &)> &bad)
{
    EmfBuilder emf;
    emf.brush(1, kBlue).select(1).rectangle(0, 0, 20, 10);
    bad(emf);
    return emf.rectangle(40, 0, 60, 10).end();
}

const QRectF kFirstRectangle(-1, -1, 22, 12);

// The paths a recorded picture fills or strokes.
int CountedPathDrawings(QPicture picture)
{
    struct Counter : QPaintEngine
    {
        Counter() : QPaintEngine(QPaintEngine::AllFeatures) {}
        int paths = 0;
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override { ++paths; }
        Type type() const override { return User; }
    };
    Counter counter;
    struct Device : QPaintDevice
    {
        Counter *engine;
        QPaintEngine *paintEngine() const override { return engine; }
        int metric(PaintDeviceMetric metric) const override { return metric == PdmDepth ? 32 : 100; }
    } device;
    device.engine = &counter;
    QPainter painter(&device);
    picture.play(&painter);
    painter.end();
    return counter.paths;
}
const QRectF kBothRectangles(-1, -1, 62, 12);

} // namespace

TEST_F(EmfDrawingTest, DamagedRecordsDrawNothingAndTheRestDraws)
{
    const struct
    {
        const char *name;
        QByteArray metafile;
        QRectF bounds;
        const char *assertion;  // logged once; empty for none
    } cases[] = {
        {"an object index far beyond the handle count",
         AroundRectangles([](EmfBuilder &emf) { emf.brush(0x7FFFFFFF, kGreen).select(0x7FFFFFFF); }), kBothRectangles,
         "Bad object index"},
        {"a DIB of 65,535 x 65,535 pixels with 100 bytes of bits",
         AroundRectangles([](EmfBuilder &emf) {
             emf.stretchDib(QRect(100, 100, 10, 10), 65535, 65535, 24, 0, QByteArray(100, '\x7F'));
         }),
         kBothRectangles, "Bitmap too large"},
        {"a DIB whose rows run past its bits",
         AroundRectangles([](EmfBuilder &emf) {
             emf.stretchDib(QRect(100, 100, 10, 10), 40, 40, 24, 0, QByteArray(100, '\x7F'));
         }),
         kBothRectangles, "Bad count"},
        {"a text whose string runs past its record",
         AroundRectangles([](EmfBuilder &emf) {
             emf.text(100, 100, QStringLiteral("abc"));
             QByteArray &data = const_cast<QByteArray &>(emf.data());
             // The character count, in the text block of the record just made.
             const qsizetype record = data.size() - 84;
             data[record + 44] = char(0xE8);
             data[record + 45] = char(0x03);
         }),
         kBothRectangles, "Bad count"},
        {"narrow text with a byte that is not ASCII",
         AroundRectangles([](EmfBuilder &emf) {
             emf.begin(83);
             for (int index = 0; index < 4; ++index)
                 emf.u32(0);
             emf.u32(1).f32(1).f32(1).u32(100).u32(100).u32(2).u32(76).u32(0);
             for (int index = 0; index < 5; ++index)
                 emf.u32(0);
             emf.u8('a').u8(0xE9).u16(0).close();
         }),
         kBothRectangles, ""},
        {"a gradient mesh naming vertex 10 of 3",
         AroundRectangles([](EmfBuilder &emf) {
             emf.begin(118);
             for (int index = 0; index < 4; ++index)
                 emf.u32(0);
             emf.u32(3).u32(1).u32(2);
             for (int vertex = 0; vertex < 3; ++vertex)
                 emf.u32(uint32_t(100 + 50 * vertex)).u32(100).u16(0xFF00).u16(0).u16(0).u16(0);
             emf.u32(0).u32(1).u32(10).close();
         }),
         kBothRectangles, "Bad count"},
        {"a polyline whose points run past its record",
         AroundRectangles([](EmfBuilder &emf) {
             emf.begin(4);
             for (int index = 0; index < 4; ++index)
                 emf.u32(0);
             emf.u32(1000).u32(100).u32(100).u32(200).u32(200).close();
         }),
         kBothRectangles, "Bad count"},
        {"a rectangle too short for its box",
         AroundRectangles([](EmfBuilder &emf) { emf.record(43, {100, 100}); }), kBothRectangles,
         "Record too short"},
        {"a transform that is not a number",
         AroundRectangles([](EmfBuilder &emf) { emf.transform(35, {NAN, 0, 0, 1, 0, 0}); }), kBothRectangles,
         "Bad transform"},
        // Records of fewer than 8 bytes end the metafile.
        {"a record of size 4", AroundRectangles([](EmfBuilder &emf) { emf.u32(43).u32(4); }), kFirstRectangle, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::unique_ptr<ConvertedEmf> converted = ConvertEmf(c.metafile);
        ASSERT_TRUE(converted->image) << converted->report.failure.toStdString();
        EXPECT_EQ(converted->report.bounds, c.bounds);
        if (*c.assertion) {
            EXPECT_EQ(log.assertions().count(QLatin1String(c.assertion)), 1) << log.assertions().join(u'\n').toStdString();
        }
    }
}

TEST_F(EmfDrawingTest, MetafilesThatDrawNothingGiveNoImage)
{
    QByteArray longFirstRecord = EmfBuilder().rectangle(0, 0, 10, 10).end();
    longFirstRecord[4] = char(0xFF);
    longFirstRecord[5] = char(0x7F);
    const struct
    {
        const char *name;
        QByteArray metafile;
        const char *failure;
    } cases[] = {
        {"a first record longer than the data", longFirstRecord, "draws nothing"},
        {"no drawing records", EmfBuilder().brush(1, kRed).select(1).end(), "draws nothing"},
        {"drawings wholly left of and above the page",
         EmfBuilder().rectangle(-50, -50, -10, -10).text(-200, -200, QStringLiteral("x")).end(), "draws nothing"},
        {"not a metafile", QByteArray(200, 'x'), "does not appear to be an EMF"},
        {"a drawing larger than a page", EmfBuilder().rectangle(0, 0, 100000, 10).end(), "larger than a page"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::unique_ptr<ConvertedEmf> converted = ConvertEmf(c.metafile);
        EXPECT_FALSE(converted->image);
        EXPECT_TRUE(converted->report.failure.contains(QLatin1String(c.failure))) << converted->report.failure.toStdString();
        EXPECT_TRUE(log.records().join(u'\n').contains(QLatin1String("Can't convert the EMF picture")));
        EXPECT_TRUE(converted->report.pdfPath.isEmpty() || !QFile::exists(converted->report.pdfPath));
    }
}

TEST_F(EmfDrawingTest, MetafilesCutShortNeverCrash)
{
    for (const EmfDrawnCase &drawn : EmfDrawnCases()) {
        const QByteArray metafile = drawn.metafile();
        for (qsizetype length = 0; length < metafile.size(); length += 7) {
            // Only the record-checked reads may happen: the sanitizers catch
            // any other.
            const QRectF bounds = MeasuredBounds(metafile.left(length));
            EXPECT_TRUE(length >= 121 || bounds.width() == 0) << drawn.name << " " << length;
        }
    }
}

TEST_F(EmfDrawingTest, TextStandsOnItsReferencePoint)
{
    const auto textBounds = [](int32_t alignment) {
        EmfBuilder emf;
        emf.font(1, -16, QStringLiteral("Nimbus Sans")).select(1).record(22, {alignment});
        return MeasuredBounds(emf.text(10, 100, QStringLiteral("Hxg")).end());
    };
    // With the top alignment the text's bottom stands on the point.
    const QRectF top = textBounds(0);
    EXPECT_EQ(top.bottom(), 100);
    EXPECT_EQ(top.left(), 10);
    // With the baseline alignment the baseline does: the descent hangs below.
    const QRectF baseline = textBounds(24);
    EXPECT_LT(baseline.top(), 100);
    EXPECT_GT(baseline.bottom(), 100);
    EXPECT_LT(baseline.bottom() - 100, (baseline.height()) / 2);
    // Right and centred alignments end at the point and straddle it.
    EXPECT_EQ(textBounds(2).right(), 10);
    EXPECT_LT(textBounds(6).left(), 10);
    EXPECT_GT(textBounds(6).right(), 10);
}

TEST_F(EmfDrawingTest, PathsPassOncePerActionAndFiguresStaySeparate)
{
    // Two polylines in a row are two figures, each drawn (and measured) on
    // its own; a line on the page's top edge draws nothing.
    const QRectF two = MeasuredBounds(
        EmfBuilder().poly(4, {{0, 5}, {10, 5}}).poly(4, {{100, 50}, {110, 50}}).end());
    EXPECT_EQ(two, QRectF(-1, 4, 112, 47));
    EXPECT_EQ(MeasuredBounds(EmfBuilder().poly(4, {{0, 0}, {10, 0}}).end()).width(), 0);
    // Filling and stroking a path draws it twice; stroking it again does not.
    PdfTarget target;
    QPicture picture;
    QPainter painter(&picture);
    target.context = &painter;
    EmfBuilder strokes;
    strokes.brush(1, kBlue).select(1).record(59, {}).poly(3, {{10, 10}, {60, 10}, {35, 40}}).record(60, {});
    const QByteArray twice = strokes.record(62, {}).record(64, {}).record(64, {}).end();
    ImportEmf(reinterpret_cast<const uint8_t *>(twice.constData()), uint64_t(twice.size()), target, nullptr);
    painter.end();
    EXPECT_EQ(CountedPathDrawings(picture), 2);
    // A move and a line wait in the path until it is stroked.
    EXPECT_EQ(MeasuredBounds(EmfBuilder().record(27, {5, 5}).record(54, {50, 5}).end()).width(), 0);
    EXPECT_EQ(MeasuredBounds(EmfBuilder().record(27, {5, 5}).record(54, {50, 5}).record(64, {}).end()),
              QRectF(4, 4, 47, 2));
}

TEST_F(EmfDrawingTest, APastedMetafileIsThePageItDraws)
{
    QMimeData pasteboard;
    pasteboard.setData(QStringLiteral("image/x-emf"), EmfDrawnCases()[0].metafile());
    const std::unique_ptr<BWImage> image = BWImage::initWithPasteboard(pasteboard, 1.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSizeF(102, 52));
}
