#include "LinePainting.h"

#include "BWArrayCP.h"
#include "draw/drawPrimitives.h"
#include "draw/lineObjects.h"
#include "draw/selectionColours.h"
#include "knots/pictureRecords.h"
#include "panes/display.h"
#include "properties/property.h"

#include <QPainter>

namespace LineObjectsTests {

using LineObjectsTest = LinePaintingTest;

namespace {

// The bounding box of the pixels close to a colour.
QRect BoxOf(const QImage &image, QColor colour, int tolerance = 8)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) <= tolerance && std::abs(p.green() - colour.green()) <= tolerance
                && std::abs(p.blue() - colour.blue()) <= tolerance)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

KinkEntry *KinkAt(LumaretDoc *document, int32_t offset)
{
    return static_cast<KinkEntry *>(document->knots->entryAtIndex(document->knots->indexOfCp(kBodyStart + offset)));
}

// "a", a red 40 x 20 picture, "b".
LumaretDocPtr PictureDocument()
{
    LumaretDocPtr document = LayoutDocument(u"aPb\n", {{1, kKnotPicture, kKinkSingle}});
    SetKinkData(document.get(), 1, AddPicture(document.get(), {40, 20}, Qt::red), 0);
    return document;
}

QColor Blend(QColor over, QColor under, double opacity)
{
    return QColor::fromRgbF(float(opacity * over.redF() + (1 - opacity) * under.redF()),
                            float(opacity * over.greenF() + (1 - opacity) * under.greenF()),
                            float(opacity * over.blueF() + (1 - opacity) * under.blueF()));
}

}  // namespace

TEST_F(LineObjectsTest, PictureIsScaledIntoItsRunWithItsOpacity)
{
    struct Case
    {
        const char *name;
        uint16_t scale;    // thousandths, 0 for the natural size
        uint16_t opacity;  // 0 full, else 1 + thousandths
        QSize size;
        QColor colour;
    };
    const Case cases[] = {
        {"natural size", 0, 0, {40, 20}, Qt::red},
        {"half size", 500, 0, {20, 10}, Qt::red},
        {"double size", 2000, 0, {80, 40}, Qt::red},
        {"half opacity", 0, 501, {40, 20}, QColor(255, 127, 127)},
        {"transparent", 0, 1, {0, 0}, Qt::red},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = PictureDocument();
        KinkAt(document.get(), 1)->half1 = c.scale;
        KinkAt(document.get(), 1)->half2 = c.opacity;
        const QImage image = Paint(document.get(), 1.0, QRectF(10, 5, 300, 50));
        const QRect box = BoxOf(image, c.colour);
        EXPECT_EQ(box.size(), c.size);
        if (!c.size.isEmpty()) {
            EXPECT_EQ(box.top(), 5);  // top of the line
            // Just after the "a", which stands at the line's left.
            EXPECT_GT(box.left(), 12);
            EXPECT_LT(box.left(), 22);
        }
    }
}

TEST_F(LineObjectsTest, PictureStandsWhereItsAlignmentPutsIt)
{
    // Alignment 1 puts the picture's bottom on the line's, 3 on the baseline,
    // 2 centres it on the baseline, others at the line's top.
    for (uint32_t alignment = 0; alignment <= 3; ++alignment) {
        SCOPED_TRACE(alignment);
        LumaretDocPtr document = PictureDocument();
        KinkAt(document.get(), 1)->extra = alignment;
        Pane *pane = CurrentPane(document.get());
        FormatLineState state;
        InitFormatLine(document.get(), pane, &state, kFormatKeepRuns | kFormatDraft);
        FormatLine(kBodyStart, Emu(300), &state);
        const LineRun *picture = nullptr;
        for (const LineRun &run : state.runs)
            picture = run.kind == kRunPicture ? &run : picture;
        ASSERT_NE(picture, nullptr);
        QRectF rect;
        KinkEntry kink{};
        FindPictureOnLine(20.5f, 100, 60, &rect, state, *picture, &kink, nullptr, nullptr);
        EXPECT_EQ(kink.extra, alignment);
        EXPECT_EQ(rect.x(), 20);
        EXPECT_EQ(rect.size(), QSizeF(40, 20));
        const double expectedTop[] = {100, 140, std::floor(100 + state.baseline - 10), 100 + state.baseline - 20};
        EXPECT_DOUBLE_EQ(rect.y(), expectedTop[alignment]);
        _ReleaseLineRuns(&state);
    }
}

TEST_F(LineObjectsTest, SelectedPictureIsTintedAndHalfOpaque)
{
    LumaretDocPtr document = PictureDocument();
    PlaceCaret(document.get(), kBodyStart, 20);
    Pane *pane = CurrentPane(document.get());
    pane->selectState.frameIndex = kTextSelection;
    pane->selectState.firstCp = kBodyStart + 1;
    pane->selectState.limitCp = kBodyStart + 2;
    ASSERT_EQ(ShouldHighlightSelection(document.get(), pane), kHighlightActive);
    const QColor tint = QColorFromKolor(TextSelectionKolor(document.get(), pane));
    const QImage image = Paint(document.get(), 1.0, QRectF(10, 5, 300, 50));
    EXPECT_EQ(BoxOf(image, Blend(Qt::red, tint, 0.5), 4).size(), QSize(40, 20));
    EXPECT_TRUE(BoxOf(image, Qt::red, 4).isEmpty());
}

TEST_F(LineObjectsTest, FramedPictureGetsItsBorderAndStaysItsSize)
{
    LumaretDocPtr document = PictureDocument();
    PropertyRecord frame;
    SetBaseProperties(kPropFrame, &frame);
    frame.props.frameProps.border = {kBorderBox, 0, Emu(2), 0, 0, Kolor(0x64FF0000u), kNoKolor, kNoKolor};
    KinkAt(document.get(), 1)->propertyIndex = IndexForProperties(document.get(), frame);
    const QImage image = Paint(document.get(), 1.0, QRectF(10, 5, 300, 50));
    const QRect picture = BoxOf(image, Qt::red);
    EXPECT_EQ(picture.size(), QSize(40, 20));
    // A blue frame 2 points wide lies around it.
    const QRect frameBox = BoxOf(image, Qt::blue);
    ASSERT_FALSE(frameBox.isEmpty());
    EXPECT_TRUE(frameBox.contains(picture.adjusted(-1, -1, 1, 1)));
    EXPECT_LE(frameBox.width(), picture.width() + 6);
}

TEST_F(LineObjectsTest, PictureWithoutImageDrawsNoPixelsOfIt)
{
    LumaretDocPtr document = PictureDocument();
    PictureEntry *entry = static_cast<PictureEntry *>(document->pictureInfos->entryAtIndex(0));
    ReleaseObject(entry->image);
    entry->image = nullptr;
    const QImage image = Paint(document.get(), 1.0, QRectF(10, 5, 300, 50));
    EXPECT_TRUE(BoxOf(image, Qt::red).isEmpty());
}

TEST_F(LineObjectsTest, ShownMarksOutlineThePicture)
{
    LumaretDocPtr document = PictureDocument();
    CurrentPane(document.get())->displayOptions.showMarks = 1;
    const QImage image = Paint(document.get(), 1.0, QRectF(10, 5, 300, 50));
    const QRect picture = BoxOf(image, Qt::red);
    // The outline covers the picture's edge pixels: its inside stays red.
    EXPECT_EQ(picture.size(), QSize(38, 18));
}

namespace {

class TagHost : public DrawHost
{
public:
    bool DrawTag(QPainter *painter, const QString &guid, const QRectF &rect, bool small) override
    {
        guids.push_back(guid);
        rects.push_back(rect);
        smalls.push_back(small);
        painter->fillRect(rect, Qt::green);
        return true;
    }
    QStringList guids;
    QList<QRectF> rects;
    QList<bool> smalls;
};

LumaretDocPtr TagDocument()
{
    return LayoutDocument(u"aSg-1Eb\n", {{1, kKnotTag, kKinkStart}, {5, kKnotTag, kKinkEnd}});
}

}  // namespace

TEST_F(LineObjectsTest, TagImageIsDrawnByTheHostOnTheBaseline)
{
    TagHost tags;
    SetLumaretHost(&tags);
    LumaretDocPtr document = TagDocument();
    const QImage image = Paint(document.get(), 1.0, QRectF(10, 5, 300, 50));
    ASSERT_EQ(tags.guids.size(), 1);
    EXPECT_EQ(tags.guids[0], QStringLiteral("g-1"));
    EXPECT_FALSE(tags.smalls[0]);
    EXPECT_EQ(tags.rects[0].size(), QSizeF(16, 16));
    EXPECT_EQ(BoxOf(image, Qt::green).size(), QSize(16, 16));
    SetLumaretHost(&host);
}

TEST_F(LineObjectsTest, TagUnknownToTheHostGetsAPlaceholder)
{
    LumaretDocPtr document = TagDocument();
    const QImage image = Paint(document.get(), 1.0, QRectF(10, 5, 300, 50));
    // A light fill inside a grey frame, 16 points square.
    int filled = 0;
    QRect placeholder;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == QColor(192, 192, 192))
                placeholder |= QRect(x, y, 1, 1);
            filled += image.pixelColor(x, y) == QColor(240, 240, 240);
        }
    }
    EXPECT_EQ(placeholder.size(), QSize(16, 16));
    EXPECT_GE(filled, 14 * 14);
    // The text after it keeps its own colour.
    EXPECT_GT(DarkPixelsIn(image, QRect(placeholder.right() + 1, 5, 20, 50)), 5);
}

} // namespace LineObjectsTests
