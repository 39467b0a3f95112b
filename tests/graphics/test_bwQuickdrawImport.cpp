#include "bwQuickdrawImport.h"

#include "PictBuilder.h"
#include "PictRendering.h"
#include "bwQuickdrawPicture.h"

#include <QPainter>
#include <QPicture>

#include <functional>

namespace {

// The pages are compared at twice the picture's size: small enough to store,
// large enough to see a rounded corner.
constexpr int kReferenceDpi = 144;

QString ReferencePath(const QString &name)
{
    return QStringLiteral(QUILO_FIXTURES_DIR "/pict/%1.png").arg(name);
}

const std::initializer_list<uint8_t> kCheckerboard = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
const std::initializer_list<uint8_t> kSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct DrawnCase
{
    const char *name;
    std::function<QByteArray()> picture;
    // Pixels of the page at the reference resolution, in picture units from
    // the frame's corner, and the grey (or colour) each must have.
    std::vector<std::pair<QPoint, QRgb>> pixels;
};

std::vector<DrawnCase> DrawnCases()
{
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb grey = qRgb(128, 128, 128);
    return {
        {"rect_v2",
         [] {
             // A frame away from the origin: the page is the frame, drawn upright.
             PictBuilder p(2, 20, 10, 120, 70);
             p.op(0x1A).word(0xFFFF).word(0).word(0);
             p.op(0x31).rect(30, 20, 60, 40);
             return p.end();
         },
         {{{25, 20}, qRgb(255, 0, 0)}, {{25, 45}, white}, {{80, 20}, white}}},
        {"patterns",
         [] {
             PictBuilder p(1, 0, 0, 120, 40);
             p.op(0x09).bytes(kCheckerboard).op(0x31).rect(10, 10, 30, 30);
             p.op(0x02).bytes(kCheckerboard).op(0x32).rect(40, 10, 60, 30);
             p.op(0x09).bytes(kSolid).op(0x31).rect(70, 10, 110, 30);
             p.op(0x02).bytes(kSolid).op(0x32).rect(80, 15, 100, 25);
             return p.end();
         },
         {{{20, 20}, grey}, {{50, 20}, grey}, {{74, 20}, black}, {{90, 20}, white}}},
        {"corners",
         [] {
             PictBuilder p(2, 0, 0, 120, 60);
             p.op(0x0B).point(16, 16).op(0x41).rect(10, 10, 60, 50);
             // Corners larger than half the height: square.
             p.op(0x0B).point(30, 30).op(0x41).rect(70, 10, 110, 50);
             return p.end();
         },
         {{{11, 11}, white}, {{35, 30}, black}, {{71, 11}, black}}},
        {"arcs",
         [] {
             PictBuilder p(1, 0, 0, 120, 60);
             // No angle: the whole oval.
             p.op(0x61).rect(10, 10, 50, 50).word(0).word(0);
             // From straight up a quarter turn clockwise.
             p.op(0x61).rect(70, 10, 110, 50).word(0).word(90);
             return p.end();
         },
         {{{30, 45}, black}, {{30, 15}, black}, {{98, 22}, black}, {{82, 22}, white}, {{98, 40}, white}}},
        {"lines",
         [] {
             PictBuilder p(1, 0, 0, 100, 60);
             // Off the page to the left: the pen moves, nothing is drawn.
             p.op(0x20).point(-20, 10).point(-5, 10);
             p.op(0x21).point(-10, 30);
             p.op(0x21).point(90, 30);
             // A pen of no width outlines nothing but a framed polygon.
             p.op(0x07).point(3, 0);
             p.op(0x30).rect(10, 40, 30, 55);
             p.op(0x50).rect(35, 40, 55, 55);
             p.op(0x20).point(0, 5).point(90, 5);
             p.op(0x70).word(10 + 4 * 4).rect(60, 40, 90, 55).point(60, 40).point(90, 40).point(75, 55).point(60, 40);
             return p.end();
         },
         {{{50, 30}, black}, {{50, 10}, white}, {{20, 40}, white}, {{45, 40}, white}, {{50, 5}, white}}},
        {"text",
         [] {
             PictBuilder p(1, 0, 0, 200, 60);
             p.op(0x0D).word(14);
             p.op(0x28).point(10, 25).text("Hi");
             // From where "Hi" began, 80 further.
             p.op(0x29).byte(80).text("Ho");
             p.op(0x04).byte(0x04).op(0x28).point(10, 50).text("under");
             return p.end();
         },
         {{{5, 20}, white}, {{60, 20}, white}}},
    };
}

QImage RenderConverted(const ConvertedPict &converted)
{
    return RenderPdf(converted.report.pdfPath, kReferenceDpi);
}

} // namespace

using PictDrawing = PictTest;

TEST_F(PictDrawing, PagesMatchTheirReferences)
{
    const bool write = qEnvironmentVariableIsSet("QUILO_WRITE_PICT_REFERENCES");
    for (const DrawnCase &drawn : DrawnCases()) {
        SCOPED_TRACE(drawn.name);
        const QByteArray picture = drawn.picture();
        KeepAsSeed(drawn.name, picture);
        const std::unique_ptr<ConvertedPict> converted = ConvertPict(picture);
        ASSERT_TRUE(converted->image) << converted->report.failure.toStdString();
        const QImage page = RenderConverted(*converted);
        ASSERT_FALSE(page.isNull());
        // The page is the frame at the resolution.
        const QRect frame(QPoint(0, 0), converted->report.frameSize.toSize());
        EXPECT_EQ(page.size(), frame.size() * 2);
        for (const auto &[point, colour] : drawn.pixels) {
            const QRgb seen = page.pixel(point * 2);
            EXPECT_NEAR(qRed(seen), qRed(colour), 12) << point.x() << "," << point.y();
            EXPECT_NEAR(qGreen(seen), qGreen(colour), 12) << point.x() << "," << point.y();
            EXPECT_NEAR(qBlue(seen), qBlue(colour), 12) << point.x() << "," << point.y();
        }
        if (write)
            page.save(ReferencePath(QString::fromLatin1(drawn.name)));
        const QImage reference(ReferencePath(QString::fromLatin1(drawn.name)));
        ASSERT_FALSE(reference.isNull()) << "no reference page";
        EXPECT_LT(DifferingShare(page, reference.convertToFormat(QImage::Format_RGB32), 40), 0.002);
    }
}

TEST_F(PictDrawing, TheFrameIsThePageAndTheVersionIsReported)
{
    const std::unique_ptr<ConvertedPict> v2 = ConvertPict(DrawnCases()[0].picture());
    ASSERT_TRUE(v2->image);
    EXPECT_TRUE(v2->report.version2);
    EXPECT_EQ(v2->report.frameSize, QSizeF(100, 60));
    EXPECT_EQ(v2->image->size(), QSizeF(100, 60));
    const std::unique_ptr<ConvertedPict> v1 = ConvertPict(DrawnCases()[1].picture());
    ASSERT_TRUE(v1->image);
    EXPECT_FALSE(v1->report.version2);
    // Behind the 512-byte header of a picture file.
    const std::unique_ptr<ConvertedPict> file = ConvertPict(QByteArray(512, '\0') + DrawnCases()[1].picture(), true);
    EXPECT_TRUE(file->image);
}

// The interpreter's state after the opcodes, drawn into a picture in memory.
PictureStatus Interpret(const QByteArray &data)
{
    static QByteArray kept;
    kept = data;
    PictureStatus status;
    status.start = reinterpret_cast<const uint8_t *>(kept.constData());
    status.size = kept.size();
    status.frame = status.rectAt(2);
    QPicture picture;
    QPainter painter(&picture);
    status.painter = &painter;
    RunPictureOpcodes(status);
    status.painter = nullptr;
    return status;
}

TEST_F(PictDrawing, TextRunsAndTheirFaces)
{
    // DHText moves from where the last run began, not from where it ended.
    PictBuilder moved(1, 0, 0, 200, 60);
    moved.op(0x28).point(10, 25).text("Hello").op(0x29).byte(30).text("x");
    const PictureStatus afterRuns = Interpret(moved.end());
    EXPECT_FALSE(afterRuns.failed);
    EXPECT_EQ(afterRuns.textLocation, QPointF(40, 25));
    EXPECT_GT(afterRuns.penLocation.x(), 40);

    const struct
    {
        uint8_t face;
        int stretch;
        bool bold;
    } faces[] = {
        {0x60, QFont::Expanded, false},  // condense with extend: extend wins
        {0x20, QFont::Condensed, false},
        {0x01, QFont::AnyStretch, true},
    };
    for (const auto &face : faces) {
        PictBuilder p(1, 0, 0, 100, 40);
        p.op(0x04).byte(face.face).op(0x28).point(5, 20).text("A");
        const PictureStatus status = Interpret(p.end());
        ASSERT_TRUE(status.font) << int(face.face);
        EXPECT_EQ(status.font->stretch(), face.stretch) << int(face.face);
        EXPECT_EQ(status.font->bold(), face.bold) << int(face.face);
    }
}

TEST_F(PictDrawing, LinesOffThePageMoveThePen)
{
    PictBuilder p(1, 0, 0, 100, 60);
    p.op(0x20).point(-20, 10).point(-5, 12);
    const PictureStatus status = Interpret(p.end());
    EXPECT_FALSE(status.drewSomething);
    EXPECT_EQ(status.penLocation, QPointF(-5, 12));
}

TEST_F(PictDrawing, PicturesThatCantBeDrawnGiveNoImage)
{
    const struct
    {
        const char *name;
        QByteArray picture;
        const char *failure;
    } cases[] = {
        {"QuickTime", PictBuilder(2, 0, 0, 50, 50).op(0x31).rect(1, 1, 20, 20).op(0x8200).longWord(4).longWord(0).end(),
         "QuickTime"},
        {"second version", PictBuilder(1, 0, 0, 50, 50).op(0x31).rect(1, 1, 20, 20).bytes({0x11, 0x01}).end(),
         "Unknown opcode"},
        {"regions and inverts only",
         PictBuilder(1, 0, 0, 50, 50).op(0x81).word(10).rect(1, 1, 20, 20).op(0x33).rect(1, 1, 20, 20).end(),
         "draws nothing"},
        {"no end", PictBuilder(1, 0, 0, 50, 50).op(0x31).rect(1, 1, 20, 20).data(), "Unknown opcode"},
        {"empty frame", PictBuilder(1, 0, 0, 0, 50).op(0x31).rect(1, 1, 20, 20).end(), "frame"},
        {"too short", QByteArray(9, '\0'), "too short"},
        {"text past the end", PictBuilder(1, 0, 0, 50, 50).op(0x28).point(1, 1).byte(200).raw("ab").data(),
         "Unknown opcode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.picture, c.failure);
    }
}

TEST_F(PictDrawing, PicturesCutShortNeverCrash)
{
    for (const DrawnCase &drawn : DrawnCases()) {
        const QByteArray picture = drawn.picture();
        for (qsizetype length = 0; length < picture.size(); length += 31) {
            // Only the allocation-checked reads may happen: the sanitizers
            // catch any other.
            const std::unique_ptr<ConvertedPict> converted = ConvertPict(picture.left(length));
            EXPECT_TRUE(!converted->image || length >= 10) << drawn.name << " " << length;
        }
    }
}
