#include "bwQuickdrawImport.h"

#include "PictBuilder.h"
#include "PictRendering.h"

#include <QTemporaryDir>

#include <vector>

namespace {

// Each bitmap pixel is drawn as a square of this many points, so that its
// colour can be read at the square's centre whatever the smoothing.
constexpr int kBlock = 4;

// Rows of pixel data as stored: packed with literal runs only when the rows
// are 8 bytes or longer, else as they are.
QByteArray StoredRows(const std::vector<QByteArray> &rows, int rowBytes)
{
    QByteArray data;
    for (const QByteArray &row : rows) {
        if (rowBytes < 8) {
            data += row.left(rowBytes).leftJustified(rowBytes, '\0');
            continue;
        }
        QByteArray packed;
        for (qsizetype at = 0; at < row.size(); at += 128) {
            const QByteArray run = row.mid(at, 128);
            packed += char(run.size() - 1);
            packed += run;
        }
        if (rowBytes > 250) {
            data += char(packed.size() >> 8);
        }
        data += char(packed.size());
        data += packed;
    }
    return data;
}

struct PixMapSpec
{
    int pixelSize = 8;
    int componentCount = 1;
    int packType = 0;
    QRect bounds;                  // left, top, width, height
    QRect source;                  // defaults to the bounds
    QRect destination;             // defaults to the bounds, each pixel kBlock points
    std::vector<QRgb> table;       // indexed pixel maps
    int rowBytes = 0;
    std::vector<QByteArray> rows;  // unpacked
    QByteArray stored;             // the pixel data as stored, instead of rows
};

void AppendRect(PictBuilder &p, const QRect &r)
{
    p.rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

// A BitsRect (rows under 8 bytes) or PackBitsRect of an indexed pixel map, or
// a DirectBitsRect without a table.
void AppendPixMap(PictBuilder &p, const PixMapSpec &spec)
{
    const bool direct = spec.table.empty();
    p.op(direct ? 0x9A : spec.rowBytes < 8 ? 0x90 : 0x98);
    if (direct)
        p.longWord(0xFF);
    p.word(0x8000 | spec.rowBytes);
    AppendRect(p, spec.bounds);
    p.word(0).word(spec.packType).longWord(0).longWord(0x00480000).longWord(0x00480000);
    p.word(direct ? 16 : 0).word(spec.pixelSize).word(spec.componentCount).word(spec.pixelSize == 32 ? 8 : 5);
    p.longWord(0).longWord(0).longWord(0);
    if (!direct) {
        p.longWord(0).word(0).word(int(spec.table.size()) - 1);
        for (size_t index = 0; index < spec.table.size(); ++index) {
            const QRgb c = spec.table[index];
            p.word(int(index)).word(qRed(c) * 257).word(qGreen(c) * 257).word(qBlue(c) * 257);
        }
    }
    AppendRect(p, spec.source.isNull() ? spec.bounds : spec.source);
    const QRect destination = spec.destination.isNull()
                                  ? QRect(spec.bounds.topLeft() * kBlock, spec.bounds.size() * kBlock)
                                  : spec.destination;
    AppendRect(p, destination);
    p.word(0);
    p.raw(spec.stored.isEmpty() ? StoredRows(spec.rows, spec.rowBytes) : spec.stored);
}

QByteArray PictureOf(const PixMapSpec &spec, int frameWidth, int frameHeight)
{
    PictBuilder p(2, 0, 0, frameWidth, frameHeight);
    AppendPixMap(p, spec);
    return p.end();
}

// Rows of pixel indices packed at the pixel size, high bits first.
std::vector<QByteArray> IndexRows(const std::vector<std::vector<int>> &indices, int pixelSize, int rowBytes)
{
    std::vector<QByteArray> rows;
    for (const std::vector<int> &line : indices) {
        QByteArray row(rowBytes, '\0');
        for (size_t column = 0; column < line.size(); ++column) {
            const size_t bit = column * size_t(pixelSize);
            row[qsizetype(bit / 8)] = char(row[qsizetype(bit / 8)] | line[column] << (8 - pixelSize - bit % 8));
        }
        rows.push_back(row);
    }
    return rows;
}

QRgb PixelAt(const QImage &page, int column, int row)
{
    return page.pixel(column * kBlock + kBlock / 2, row * kBlock + kBlock / 2);
}

void ExpectColour(QRgb seen, QRgb wanted, const std::string &where)
{
    EXPECT_NEAR(qRed(seen), qRed(wanted), 3) << where;
    EXPECT_NEAR(qGreen(seen), qGreen(wanted), 3) << where;
    EXPECT_NEAR(qBlue(seen), qBlue(wanted), 3) << where;
}

std::vector<QRgb> Greys(int count)
{
    std::vector<QRgb> table;
    for (int index = 0; index < count; ++index)
        table.push_back(qRgb(index * 255 / (count - 1), (index * 37) % 256, 255 - index * 255 / (count - 1)));
    return table;
}

} // namespace

using PictPixMaps = PictTest;

TEST_F(PictPixMaps, IndexedPixelsOfEverySizeTakeTheirTableColours)
{
    for (const int pixelSize : {1, 2, 4, 8}) {
        SCOPED_TRACE(pixelSize);
        const int colours = 1 << pixelSize;
        PixMapSpec spec;
        spec.pixelSize = pixelSize;
        spec.bounds = QRect(0, 0, 8, 3);
        spec.table = Greys(colours);
        spec.rowBytes = 8 * pixelSize / 8;
        std::vector<std::vector<int>> indices;
        for (int row = 0; row < 3; ++row) {
            std::vector<int> line;
            for (int column = 0; column < 8; ++column)
                line.push_back((row * 8 + column) % colours);
            indices.push_back(line);
        }
        spec.rows = IndexRows(indices, pixelSize, spec.rowBytes);
        KeepAsSeed("indexed " + std::to_string(pixelSize), PictureOf(spec, 32, 12));
        const std::unique_ptr<ConvertedPict> converted = ConvertPict(PictureOf(spec, 32, 12));
        ASSERT_TRUE(converted->image) << converted->report.failure.toStdString();
        const QImage page = RenderPdf(converted->report.pdfPath, 72);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 8; ++column)
                ExpectColour(PixelAt(page, column, row), spec.table[size_t(indices[row][column])],
                             std::to_string(column) + "," + std::to_string(row));
        }
    }
}

TEST_F(PictPixMaps, EdgeCasesOfIndexedMaps)
{
    const QRgb red = qRgb(255, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    const QRgb blue = qRgb(0, 0, 255);
    // A 4-bit index beyond a 3-colour table takes its first colour.
    PixMapSpec beyond;
    beyond.pixelSize = 4;
    beyond.bounds = QRect(0, 0, 4, 1);
    beyond.table = {red, green, blue};
    beyond.rowBytes = 2;
    beyond.rows = {QByteArray("\x12\xF0", 2)};
    const std::unique_ptr<ConvertedPict> first = ConvertPict(PictureOf(beyond, 16, 4));
    ASSERT_TRUE(first->image);
    QImage page = RenderPdf(first->report.pdfPath, 72);
    ExpectColour(PixelAt(page, 0, 0), green, "index 1");
    ExpectColour(PixelAt(page, 1, 0), blue, "index 2");
    ExpectColour(PixelAt(page, 2, 0), red, "index 15");

    // A source inside the bounds: only its rows and columns, the rows above
    // it read past.
    PixMapSpec inner;
    inner.pixelSize = 8;
    inner.bounds = QRect(0, 0, 8, 4);
    inner.source = QRect(2, 2, 3, 2);
    inner.destination = QRect(0, 0, 3 * kBlock, 2 * kBlock);
    inner.table = {red, green, blue};
    inner.rowBytes = 8;
    inner.rows = {QByteArray(8, 0), QByteArray(8, 0), QByteArray("\0\0\1\2\1\0\0\0", 8), QByteArray("\0\0\2\2\2\0\0\0", 8)};
    const std::unique_ptr<ConvertedPict> second = ConvertPict(PictureOf(inner, 12, 8));
    ASSERT_TRUE(second->image);
    page = RenderPdf(second->report.pdfPath, 72);
    ExpectColour(PixelAt(page, 0, 0), green, "first column");
    ExpectColour(PixelAt(page, 1, 0), blue, "second column");
    ExpectColour(PixelAt(page, 2, 1), blue, "last row");

    // A packed row that stops early is finished with index 0.
    PixMapSpec shortRow = inner;
    shortRow.source = QRect();
    shortRow.destination = QRect();
    shortRow.bounds = QRect(0, 0, 8, 2);
    // Two of the first row's eight bytes, one of the second's.
    shortRow.stored = QByteArray("\x03\x01\x02\x01" "\x02\x00\x01", 7);
    const QByteArray picture = PictureOf(shortRow, 32, 8);
    const std::unique_ptr<ConvertedPict> third = ConvertPict(picture);
    ASSERT_TRUE(third->image) << third->report.failure.toStdString();
    page = RenderPdf(third->report.pdfPath, 72);
    ExpectColour(PixelAt(page, 0, 0), blue, "first row");
    ExpectColour(PixelAt(page, 1, 0), green, "first row");
    ExpectColour(PixelAt(page, 2, 0), red, "after the first row's bytes");
    ExpectColour(PixelAt(page, 0, 1), green, "second row");
    ExpectColour(PixelAt(page, 1, 1), red, "after the second row's byte");
}

TEST_F(PictPixMaps, SixteenBitDirectPixels)
{
    PixMapSpec spec;
    spec.pixelSize = 16;
    spec.componentCount = 3;
    spec.packType = 3;
    spec.bounds = QRect(0, 0, 3, 1);
    spec.rowBytes = 6;
    spec.rows = {QByteArray("\x7F\xFF\x04\x21\x7C\x00", 6)};
    KeepAsSeed("direct 16", PictureOf(spec, 12, 4));
    const std::unique_ptr<ConvertedPict> converted = ConvertPict(PictureOf(spec, 12, 4));
    ASSERT_TRUE(converted->image) << converted->report.failure.toStdString();
    const QImage page = RenderPdf(converted->report.pdfPath, 72);
    ExpectColour(PixelAt(page, 0, 0), qRgb(255, 255, 255), "0x7FFF");
    ExpectColour(PixelAt(page, 1, 0), qRgb(8, 8, 8), "0x0421");
    ExpectColour(PixelAt(page, 2, 0), qRgb(255, 0, 0), "0x7C00");
}

TEST_F(PictPixMaps, ADestinationOutsideTheFrameGrowsThePage)
{
    PixMapSpec spec;
    spec.pixelSize = 8;
    spec.bounds = QRect(0, 0, 8, 2);
    spec.destination = QRect(20, 4, 16, 4);
    spec.table = Greys(4);
    spec.rowBytes = 8;
    spec.rows = {QByteArray(8, 1), QByteArray(8, 2)};
    const std::unique_ptr<ConvertedPict> converted = ConvertPict(PictureOf(spec, 30, 6));
    ASSERT_TRUE(converted->image) << converted->report.failure.toStdString();
    EXPECT_EQ(converted->report.frameSize, QSizeF(36, 8));
    EXPECT_EQ(converted->image->size(), QSizeF(36, 8));
}

TEST_F(PictPixMaps, DamagedMapsAreRefused)
{
    PixMapSpec indexed;
    indexed.pixelSize = 8;
    indexed.bounds = QRect(0, 0, 8, 2);
    indexed.table = Greys(4);
    indexed.rowBytes = 8;
    indexed.rows = {QByteArray(8, 1), QByteArray(8, 2)};

    PixMapSpec pixelSize3 = indexed;
    pixelSize3.pixelSize = 3;
    // Bounds whose right edge lies left of their left edge.
    PixMapSpec insideOut = indexed;
    insideOut.bounds = QRect(2048, 0, -2048, 2);
    insideOut.source = QRect(0, 0, 8, 2);
    PixMapSpec direct;
    direct.pixelSize = 32;
    direct.componentCount = 3;
    direct.packType = 1;
    direct.bounds = QRect(0, 0, 2, 1);
    direct.rowBytes = 8;
    direct.stored = QByteArray(8, 0x40);
    QByteArray badBase = PictureOf([&] { PixMapSpec s = direct; s.packType = 4; return s; }(), 8, 4);
    badBase[badBase.indexOf(QByteArray("\0\0\0\xFF", 4))] = 1;

    // A bit map of 32,767 rows whose rows hold 10 bytes.
    PictBuilder tall(1, 0, 0, 8, 8);
    tall.op(0x98).word(8).rect(0, 0, 64, 32767).rect(0, 0, 64, 32767).rect(0, 0, 8, 8).word(0);
    tall.raw(QByteArray("\x01\x00\x00\x01\x00\x00\x01\x00\x00\x00", 10));

    // BitsRect keeps rows of 8 bytes or more packed: not this opcode's.
    PictBuilder wideBits(1, 0, 0, 8, 8);
    wideBits.op(0x90).word(8).rect(0, 0, 64, 1).rect(0, 0, 64, 1).rect(0, 0, 8, 8).word(0).raw(QByteArray(8, 0));

    const struct
    {
        const char *name;
        QByteArray picture;
        const char *failure;
    } cases[] = {
        {"pixel size 3", PictureOf(pixelSize3, 32, 8), "unknown pixmap structure"},
        {"bounds inside out", PictureOf(insideOut, 32, 8), "unknown pixmap structure"},
        {"unpacked direct pixels", PictureOf(direct, 8, 4), "Unimplemented code"},
        {"base address", badBase, "unknown pixmap structure"},
        {"32,767 rows of 10 bytes", tall.end(), "unknown pixmap structure"},
        {"wide BitsRect", wideBits.end(), "Unknown opcode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.picture, c.failure);
    }
}

TEST_F(PictPixMaps, ASourceLargerThanTheBoundsDrawsWhatTheRowsHold)
{
    // One row of 8 one-bit pixels, all set; the source claims 100 x 100.
    PictBuilder p(1, 0, 0, 100, 100);
    p.op(0x90).word(1).rect(0, 0, 8, 1).rect(0, 0, 100, 100).rect(0, 0, 100, 100).word(0).byte(0xFF);
    const std::unique_ptr<ConvertedPict> converted = ConvertPict(p.end());
    ASSERT_TRUE(converted->image) << converted->report.failure.toStdString();
    EXPECT_EQ(converted->report.frameSize, QSizeF(100, 100));
    const QImage page = RenderPdf(converted->report.pdfPath, 72);
    ExpectColour(page.pixel(4, 0), qRgb(0, 0, 0), "the row");
    ExpectColour(page.pixel(4, 50), qRgb(255, 255, 255), "below the bounds");
    ExpectColour(page.pixel(50, 0), qRgb(255, 255, 255), "right of the bounds");
}

// Pictures that ImageMagick writes from PNGs: our page equals its own
// decoding of the same file, away from the edges between colours. Direct
// pixels are 48 and 96 pixels wide: rows whose packed length is counted in a
// byte and in a word. (Between 63 and 83 pixels ImageMagick counts rows of
// more than 250 bytes in a byte, against the format.)
TEST_F(PictPixMaps, PicturesWrittenByImageMagick)
{
    if (!HaveProgram("convert"))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir folder;
    const struct
    {
        const char *name;
        QStringList options;
    } cases[] = {
        {"2 colours", {QStringLiteral("-colors"), QStringLiteral("2")}},
        {"4 colours", {QStringLiteral("-colors"), QStringLiteral("4")}},
        {"16 colours", {QStringLiteral("-colors"), QStringLiteral("16")}},
        {"256 colours", {QStringLiteral("-type"), QStringLiteral("palette")}},
        {"direct", {QStringLiteral("-type"), QStringLiteral("truecolor")}},
    };
    for (const int width : {48, 96}) {
        // Blocks of 8 x 8 pixels, each of its own colour.
        QImage source(width, 32, QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, qRgb((x / 8) * 20, (y / 8) * 60, ((x / 8 + y / 8) % 4) * 80));
        }
        const QString png = folder.filePath(QStringLiteral("source.png"));
        ASSERT_TRUE(source.save(png));
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(width) + " wide");
            const QString pict = folder.filePath(QStringLiteral("x.pict"));
            const QString decoded = folder.filePath(QStringLiteral("x.png"));
            ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                        QStringList{png, QStringLiteral("+dither")} << c.options << pict),
                      0);
            ASSERT_EQ(QProcess::execute(QStringLiteral("convert"), {pict, decoded}), 0);
            QFile file(pict);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray written = file.readAll();
            KeepAsSeed("imagemagick " + std::string(c.name) + " " + std::to_string(width), written);
            // Cut short anywhere, no read leaves the bytes (the sanitizers
            // watch) and only the whole picture is drawn.
            const bool cut = width == 96 && std::string(c.name) == "direct";
            for (qsizetype length = 0; cut && length + 2 < written.size(); length += 31)
                EXPECT_FALSE(ConvertPict(written.left(length), true)->image) << length;
            const std::unique_ptr<ConvertedPict> converted = ConvertPict(written, true);
            ASSERT_TRUE(converted->image) << converted->report.failure.toStdString();
            const QImage page = RenderPdf(converted->report.pdfPath, 72);
            const QImage theirs = QImage(decoded).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(page.size(), theirs.size());
            int compared = 0;
            for (int y = 1; y + 1 < page.height(); ++y) {
                for (int x = 1; x + 1 < page.width(); ++x) {
                    const QRgb here = theirs.pixel(x, y);
                    bool inside = true;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx)
                            inside = inside && theirs.pixel(x + dx, y + dy) == here;
                    }
                    if (!inside)
                        continue;
                    ++compared;
                    ExpectColour(page.pixel(x, y), here, std::to_string(x) + "," + std::to_string(y));
                    if (HasFailure())
                        return;
                }
            }
            EXPECT_GT(compared, page.width() * page.height() / 3);
        }
    }
}
