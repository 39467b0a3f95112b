#include "Views/NBPDFGeometry.h"
#include "Views/NBZoomSteps.h"

#include <gtest/gtest.h>

#include <vector>

namespace NBPDFGeometryTests {

using Mode = PDFDisplayMode;

TEST(PDFGeometryTest, FitWidthZoomFillsTheWidthAndInPagedModesTheHeight)
{
    const QSizeF letter(612, 792);
    const struct {
        QSizeF layout;
        Mode mode;
        double zoom;
    } cases[] = {
        // Two columns of 612-point pages and 24 points of margins.
        {{1248, 500}, Mode::twoUpContinuous, 1.0},
        {{628, 500}, Mode::singlePageContinuous, 1.0},
        {{1256, 500}, Mode::singlePageContinuous, 2.0},
        // Paged modes also fit the height: the page plus 3 above and 16 around.
        {{1248, 811}, Mode::twoUp, 1.0},
        {{1248, 405.5}, Mode::twoUp, 0.5},
        {{628, 405.5}, Mode::singlePage, 0.5},
        {{2000, 811}, Mode::singlePage, 1.0},
        // Held to 0.1 to 16.
        {{10, 10}, Mode::singlePageContinuous, 0.1},
        {{100000, 500}, Mode::singlePageContinuous, 16.0},
        {{0, 0}, Mode::singlePage, 0.1},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(FitWidthZoom(letter, c.layout, c.mode), c.zoom)
            << c.layout.width() << "x" << c.layout.height() << " mode " << int(c.mode);
}

TEST(PDFGeometryTest, TheSolePageIsCentredBelowItsMarginOrPinnedWhenLarger)
{
    const struct {
        QSizeF layout;
        double zoom;
        double zoomValue;
        bool autoScales;
        QRectF placed;
    } cases[] = {
        // (1000 − 612) / 2 = 194; y: 3 + floor((1000 − 792 − 3) / 2) = 105.
        {{1000, 1000}, 1.0, 1.0, true, {194, 105, 612, 792}},
        // The margin shrinks with the zoom value when the zoom is not fitted: 3 / 2.
        {{1400, 1700}, 2.0, 2.0, false, {88, 1.5 + 57, 1224, 1584}},
        // Wider or taller than the layout: at 1.
        {{500, 1000}, 1.0, 1.0, true, {1, 105, 612, 792}},
        {{1000, 794}, 1.0, 1.0, true, {194, 1, 612, 792}},
    };
    for (const auto &c : cases) {
        PDFPageInfo info;
        info.pageRect = QRectF(0, 0, 612, 792);
        PositionSolePage(info, c.layout, c.zoom, c.zoomValue, c.autoScales);
        EXPECT_EQ(info.pageRect, c.placed) << c.layout.width() << "x" << c.layout.height();
    }
}

TEST(PDFGeometryTest, ImplicitRotationFollowsTheSignsOfMostSampledCharacters)
{
    const QRectF media(0, 0, 600, 800);
    const QRectF positive(10, 10, 5, 5);
    const QRectF negativeX(-20, 10, 5, 5);
    const QRectF negativeY(10, -20, 5, 5);
    const QRectF negativeBoth(-20, -20, 5, 5);
    const struct {
        std::vector<QRectF> samples;  // the boxes at the five sampled places
        uint64_t rotation;
        QPointF offset;
    } cases[] = {
        {{positive, positive, positive, positive, positive}, 0, {}},
        {{negativeBoth, negativeBoth, negativeBoth, positive, positive}, 180, {600, 800}},
        {{negativeX, negativeX, negativeX, positive, negativeY}, 90, {800, 0}},
        {{negativeY, negativeY, negativeY, positive, positive}, 270, {0, 600}},
        // Two of five is not most.
        {{negativeBoth, negativeBoth, positive, positive, positive}, 0, {}},
    };
    for (const auto &c : cases) {
        // 60 characters: samples at 10, 20, 30, 40, 50.
        const ImplicitRotation found = FindImplicitRotation(
            60, [&c](int32_t index) { return index % 10 == 0 && index > 0 ? c.samples[size_t(index / 10 - 1)] : QRectF(); },
            media);
        EXPECT_EQ(found.rotation, c.rotation);
        EXPECT_EQ(found.textOffset, c.offset) << c.rotation;
    }
    // Fewer than 6 characters: the first is sampled five times.
    std::vector<int32_t> asked;
    FindImplicitRotation(
        5, [&asked](int32_t index) { asked.push_back(index); return QRectF(-1, -1, 1, 1); }, media);
    EXPECT_EQ(asked, std::vector<int32_t>(5, 0));
    EXPECT_EQ(FindImplicitRotation(0, [](int32_t) { return QRectF(-1, -1, 1, 1); }, media).rotation, 0u);
}

// A page laid out at pageRect (zoom 2) for each own rotation, with media boxes
// that start at (0, 0) and elsewhere.
TEST(PDFGeometryTest, ViewAndPagePointsConvertBothWaysForEveryRotation)
{
    for (const QRectF &media : {QRectF(0, 0, 200, 100), QRectF(30, 40, 200, 100)}) {
        for (int32_t rotation : {0, 90, 180, 270}) {
            PDFPageInfo info;
            const QSizeF turned = TurnedMediaBox(media, rotation).size() * 2;
            info.pageRect = QRectF(QPointF(50, 70), turned);
            const PDFPageGeometry geometry{info, media, rotation, rotation, 2.0};
            for (const QPointF &view : {QPointF(50, 70), QPointF(61.5, 93), QPointF(50 + turned.width(), 70 + 9)}) {
                const QPointF page = geometry.toPage(view);
                const QPointF back = geometry.toView(page);
                EXPECT_NEAR(back.x(), view.x(), 1e-9) << rotation;
                EXPECT_NEAR(back.y(), view.y(), 1e-9) << rotation;
                EXPECT_TRUE(media.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(page)) << rotation;
            }
        }
    }
    // The view's top left is where each turn puts a corner of the media box.
    const QRectF media(0, 0, 200, 100);
    const struct {
        int32_t rotation;
        QPointF topLeft;
    } corners[] = {{0, {0, 100}}, {90, {0, 0}}, {180, {200, 0}}, {270, {200, 100}}};
    for (const auto &c : corners) {
        PDFPageInfo info;
        info.pageRect = QRectF(QPointF(5, 5), TurnedMediaBox(media, c.rotation).size());
        EXPECT_EQ((PDFPageGeometry{info, media, c.rotation, c.rotation, 1.0}.toPage(QPointF(5, 5))), c.topLeft)
            << c.rotation;
    }
}

TEST(PDFGeometryTest, TextTurnedAgainstThePageIsReadInItsOwnCharacterSpace)
{
    // Text set upside down on an unturned page: its characters report boxes
    // less the media box's size.
    const QRectF media(0, 0, 200, 100);
    PDFPageInfo info;
    info.pageRect = QRectF(0, 0, 200, 100);
    info.implicitRotation = 180;
    info.textOffset = QPointF(200, 100);
    const PDFPageGeometry geometry{info, media, 180, 0, 1.0};
    QPointF character;
    const QPointF page = geometry.toPage(QPointF(30, 20), &character);
    // By the whole rotation the point is (170, 20); the character point is
    // that less the offset, the page point that turned back.
    EXPECT_EQ(character, QPointF(-30, -80));
    EXPECT_EQ(page, QPointF(30, 80));
    // A character box in character space comes back to page space at its edge.
    EXPECT_EQ(geometry.characterPoint(QRectF(-30, -82, 6, 4), false), QPointF(30, 80));
    EXPECT_EQ(geometry.characterPoint(QRectF(-30, -82, 6, 4), true), QPointF(24, 80));
}

TEST(PDFGeometryTest, ReadingOrderKeysRunByRowsFromTheTop)
{
    const QRectF media(0, 0, 612, 792);
    const int32_t upperLeft = CpFromPoint({10, 700}, media);
    const int32_t upperRight = CpFromPoint({500, 700}, media);
    const int32_t lower = CpFromPoint({5, 600}, media);
    EXPECT_EQ(upperLeft, 65536 * 92 + 10);
    EXPECT_LT(upperLeft, upperRight);
    EXPECT_LT(upperRight, lower);
}

TEST(PDFGeometryTest, PDFZoomStepsMovePastTheNearerStepAndStopAtTheEnds)
{
    const struct {
        double from;
        std::optional<double> in;
        std::optional<double> out;
    } cases[] = {
        {1.1, 1.5, 0.9}, {1.0, 1.25, 0.9}, {16.0, std::nullopt, 14.0}, {0.1, 0.2, std::nullopt},
        {20.0, std::nullopt, 14.0}, {0.05, 0.2, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ZoomStepIn(c.from, kPDFZoomSteps), c.in) << c.from;
        EXPECT_EQ(ZoomStepOut(c.from, kPDFZoomSteps), c.out) << c.from;
    }
}

} // namespace NBPDFGeometryTests
