/*
 * Tests the app's drawing and text helpers by giving them small inputs and comparing the strings,
 * pixels, menu items or notices that come out. The drawing tests paint on white images in memory
 * and check which device pixels have a colour; some pictures are also saved for a person to look
 * at. Bad lock reasons, line types and colour indexes are expected to be logged and answered with
 * a fallback or with no change. LogCapture makes the log visible and has to exist before the call
 * it watches.
 */
#include "OtherSources/sectionColor.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBMenuBar.h"

#include "LogCapture.h"
#include "NotificationCenter.h"
#include "Screenshots.h"

#include <QAction>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace uiUtilitiesTests {

const QRgb kRuleBlue = qRgb(182, 182, 255);
const QRgb kWhite = qRgb(255, 255, 255);

// A white picture of the size with the painter's antialiasing on, as the page
// view draws.
QImage WhitePage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

// Saves a picture for a person to look at.
void SaveForViewing(const QImage &image, const QString &name)
{
    const QString folder = QStringLiteral(QUILO_TEST_OUTPUT_DIR);
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name);
}


TEST(ElapsedTimeString, FormatsHoursMinutesAndSeconds)
{
    // Hours are not folded into days: 2 × 86400 + 61 seconds give 48 hours, 1 minute and 1 second.
    // A negative time gives an empty string. The largest value splits into 2562047788015215 hours
    // and 1807 seconds, which is 30:07.
    const std::pair<int64_t, const char *> cases[] = {
        {3725, "1:02:05"},
        {0, "0:00:00"},
        {-1, ""},
        {59, "0:00:59"},
        {2 * 86400 + 61, "48:01:01"},
        {std::numeric_limits<int64_t>::max(), "2562047788015215:30:07"},
        {std::numeric_limits<int64_t>::min(), ""},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(ElapsedTimeString(seconds), QString::fromLatin1(expected)) << seconds;
}

TEST(UpdateInsertionForLockedNote, KeepsThePointRightOfANoteAtThePageEdge)
{
    struct Case {
        QRectF note;
        QPointF point;
        QPointF expected;
    };
    // The notes are x, y, width and height. The first ends at 10 + 150 = 160, and a point inside
    // it moves to 8 right of that edge, 168, with its y kept. An edge at 160.25 gives 169, so
    // fractions round up. A point already outside the note stays where it is.
    const Case cases[] = {
        {{10, 20, 150, 40}, {30, 25}, {168, 25}},
        {{10, 20, 150, 40}, {200, 25}, {200, 25}},
        {{10, 20, 150, 40}, {30, 60}, {30, 60}},   // the bottom edge is outside
        {{10, 20, 150, 40}, {30, 20}, {168, 20}},  // the top edge inside
        {{10, 20, 150.25, 40}, {30, 25}, {169, 25}},
        {{10, 20, 190, 40}, {30, 25}, {30, 25}},  // right edge at 200
        {{100, 20, 50, 40}, {30, 25}, {30, 25}},  // not at the left edge
    };
    for (const Case &c : cases) {
        QPointF point = c.point;
        UpdateInsertionForLockedNote(c.note, point);
        EXPECT_EQ(point, c.expected) << c.note.x() << "," << c.note.width() << " " << c.point.x() << ","
                                     << c.point.y();
    }
}

TEST(LockReasonDescription, TellsTheReasonInTheUsersWords)
{
    const QString saveAs = QStringLiteral("\n\nYou can't change the notebook, but File\u2192Save As will create an editable copy.");
    const auto notebook = [](const QString &why) { return QStringLiteral("This notebook is locked because %1.").arg(why); };
    // The texts stand in the order of the reason codes, which start at 1, so reason n is at index
    // n - 1. The text for reason 7, the missing permission, is also the answer to an unknown code.
    const QString expected[] = {
        notebook(QStringLiteral("this is a copy of a notebook backup")) + saveAs,
        notebook(QStringLiteral("the file is read-only: its immutable attribute is set")) + saveAs,
        notebook(QStringLiteral("it's the help notebook")) + saveAs,
        notebook(QStringLiteral("the \"Locked\" option is on in the format panel")),
        notebook(QStringLiteral("one or more files used by the notebook could not be found")) + saveAs,
        notebook(QStringLiteral("it's password-protected and you have not entered the password.")) + saveAs,
        notebook(QStringLiteral("you don't have permission to change the file")) + saveAs,
        QStringLiteral("This page was locked in the format panel or with Page\u2192Lock Page."),
        QStringLiteral("This section is password-protected and you have not entered the password."),
        QStringLiteral("This section was locked in the format panel."),
    };
    LogCapture capture;
    for (int32_t reason = 1; reason <= 10; ++reason)
        EXPECT_EQ(LockReasonDescription(reason), expected[reason - 1]) << reason;
    EXPECT_TRUE(capture.assertions().isEmpty());
    for (int32_t bad : {0, 11, -1}) {
        EXPECT_EQ(LockReasonDescription(bad), expected[6]) << bad;
        EXPECT_EQ(capture.assertions().takeLast(), QStringLiteral("Bad lock reason"));
    }
}

TEST(DrawRuleLines, DrawsOneDevicePixelOnScreenAndHalfWhenPrinting)
{
    struct Case {
        const char *what;
        int32_t type;
        double scale;  // device pixels per page point
        double zoom;
        bool toScreen;
        QList<int> rows;     // of horizontal lines, at a column between margin lines
        QList<int> columns;  // of vertical lines, at a row between horizontal lines
    };
    // At zoom 2 a line is half a point wide and covers 17.5 to 18 points, which is pixel row 35;
    // the next is 32 × 2 = 64 rows on, at 99. Printed at 4 pixels a point, the same half point
    // covers rows 70 and 71. The margin line, from 44.5 to 45 points, is column 89 in the one case
    // and columns 178 and 179 in the other.
    const Case cases[] = {
        // Lines at 17.5, 49.5, 81.5 ... and the margin at 44.5: one pixel each.
        {"lines of 32 at zoom 1", 2, 1, 1, true, {17, 49, 81, 113, 145, 177}, {44}},
        // At twice the size the line is still one pixel: 17.75 points is pixel 35.5.
        {"lines of 32 at zoom 2", 2, 2, 2, true, {35, 99, 163, 227, 291, 355}, {89}},
        // Printing: half as wide, at 17.75, 49.75 ...; four pixels a point show it.
        {"lines of 32 printed", 2, 4, 1, false, {70, 71, 198, 199, 326, 327, 454, 455, 582, 583, 710, 711}, {178, 179}},
        {"grid of 36", 6, 1, 1, true, {17, 53, 89, 125, 161, 197}, {44, 80, 116, 152, 188}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int size = int(200 * c.scale);
        QImage image = WhitePage(size, size);
        {
            // The inner block ends the painter, and with it the drawing, before the image is saved
            // and read.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(c.scale, c.scale);
            DrawRuleLinesCore(painter, c.type, QRectF(0, 0, 200, 200), 0, 0, c.zoom, c.toScreen);
        }
        SaveForViewing(image, QStringLiteral("ruleLines_type%1_x%2_%3.png").arg(c.type).arg(c.scale).arg(c.toScreen ? "screen" : "print"));
        // Point 30 lies left of the margin at 44 and between the first two horizontal lines, so
        // the column crosses horizontal lines alone and the row vertical ones alone.
        EXPECT_EQ(RowsOfColor(image, int(30 * c.scale), kRuleBlue), c.rows);
        EXPECT_EQ(ColumnsOfColor(image, int(30 * c.scale), kRuleBlue), c.columns);
        // Nothing else is drawn: a pixel off every line stays white.
        EXPECT_EQ(image.pixel(int(30 * c.scale), int(30 * c.scale)), kWhite);
    }
}

TEST(DrawRuleLines, StartsAtTheFirstLineInsideTheRectangleAndKnowsTheScreen)
{
    // A page whose top-left corner lies at (10, 5), drawn from y 100 down:
    // the lines are those of the whole page (5 + 17.5 + k × 18), from the last
    // one above the rectangle on.
    QImage image = WhitePage(200, 200);
    QImage whole = WhitePage(200, 200);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // With 18 points between lines from 5 + 17.5 = 22.5 on, the fifth is at 94.5, the last
        // above y 100. The drawing starts there, so row 94 is coloured although it is outside the
        // rectangle.
        DrawRuleLines(painter, 1, QRectF(0, 100, 200, 100), 10, 5, 1);
        QPainter wholePainter(&whole);
        wholePainter.setRenderHint(QPainter::Antialiasing);
        DrawRuleLines(wholePainter, 1, QRectF(0, 0, 200, 200), 10, 5, 1);
    }
    EXPECT_EQ(RowsOfColor(image, 100, kRuleBlue), (QList<int>{94, 112, 130, 148, 166, 184}));
    EXPECT_EQ(RowsOfColor(whole, 100, kRuleBlue), (QList<int>{22, 40, 58, 76, 94, 112, 130, 148, 166, 184}));
    // The margin moves with the page's left edge, to 10 + 44.5 = 54.5. It crosses row 150, inside
    // the rectangle, but not row 50 above it.
    EXPECT_EQ(ColumnsOfColor(image, 150, kRuleBlue), QList<int>{54});
    EXPECT_EQ(ColumnsOfColor(image, 50, kRuleBlue), QList<int>{});

    // No lines and bad types draw nothing.
    LogCapture capture;
    QImage empty = WhitePage(50, 50);
    {
        QPainter painter(&empty);
        DrawRuleLines(painter, 0, QRectF(0, 0, 50, 50), 0, 0, 1);
        DrawRuleLines(painter, 9, QRectF(0, 0, 50, 50), 0, 0, 1);
    }
    EXPECT_EQ(empty, WhitePage(50, 50));
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Bad rule line type")});
}

TEST(DrawPageBackground, DrawsThePictureOnceOrTiledWhereAsked)
{
    // A 10 × 10 picture, red with a blue top-left quarter.
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    }
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    struct Probe {
        QPoint at;
        QRgb color;
    };
    struct Case {
        const char *what;
        NBPageBackground page;
        QRectF drawRect;
        std::vector<Probe> probes;
    };
    // A page is given as size and opacity in thousandths, then whether to tile. At size 2000 the
    // picture covers 20 × 20 and its blue quarter 10 × 10, so (9, 9) is blue and (11, 11) red. At
    // size 1000 tiles repeat after 10 pixels: (52, 72) falls on (2, 2) of a copy, which is blue.
    // Size 0 draws nothing.
    const Case cases[] = {
        {"once at the corner", {1000, 1000, false}, QRectF(0, 0, 100, 80),
         {{{2, 2}, blue}, {{7, 7}, red}, {{12, 2}, kWhite}, {{2, 12}, kWhite}}},
        {"twice the size", {2000, 1000, false}, QRectF(0, 0, 100, 80),
         {{{9, 9}, blue}, {{11, 11}, red}, {{19, 19}, red}, {{21, 5}, kWhite}}},
        {"tiled over the page", {1000, 1000, true}, QRectF(0, 0, 100, 80),
         {{{52, 72}, blue}, {{57, 77}, red}, {{97, 2}, red}, {{92, 32}, blue}}},
        {"tiled, only where drawn", {1000, 1000, true}, QRectF(40, 40, 20, 20),
         {{{42, 42}, blue}, {{57, 57}, red}, {{2, 2}, kWhite}, {{72, 72}, kWhite}}},
        {"at half opacity", {1000, 500, false}, QRectF(0, 0, 100, 80),
         {{{7, 7}, qRgb(255, 127, 127)}, {{12, 12}, kWhite}}},
        {"no tile size", {0, 1000, true}, QRectF(0, 0, 100, 80), {{{2, 2}, kWhite}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage page = WhitePage(100, 80);
        {
            QPainter painter(&page);
            DrawPageBackground(painter, c.page, picture, QRectF(0, 0, 100, 80), c.drawRect);
        }
        SaveForViewing(page, QStringLiteral("pageBackground_%1.png").arg(QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(','))));
        for (const Probe &probe : c.probes) {
            const QRgb pixel = page.pixel(probe.at);
            // The three channel differences are added up, and 3 in total is allowed for rounding:
            // half red on white is 127.5 in green and blue, expected as 127.
            EXPECT_LE(std::abs(qRed(pixel) - qRed(probe.color)) + std::abs(qGreen(pixel) - qGreen(probe.color)) +
                          std::abs(qBlue(pixel) - qBlue(probe.color)),
                      3)
                << probe.at.x() << "," << probe.at.y() << " is " << std::hex << pixel;
        }
    }
}

TEST(DrawPageBackground, ARuledPageOverItsPictureLooksAsTheReference)
{
    // A page of 240 × 180 points at zoom 1.5: a tiled picture at 40 %
    // opacity and twice its size under a grid of 18 points.
    QImage picture(12, 12, QImage::Format_RGB32);
    picture.fill(qRgb(250, 220, 120));
    for (int i = 0; i < 12; ++i)
        picture.setPixel(i, i, qRgb(200, 80, 40));
    QImage page = WhitePage(360, 270);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(1.5, 1.5);
        const QRectF pageRect(0, 0, 240, 180);
        // The background goes first: painted later, it would tint the lines.
        DrawPageBackground(painter, {2000, 400, true}, picture, pageRect, pageRect);
        DrawRuleLines(painter, 5, pageRect, 0, 0, 1.5);
    }
    const QString reference = QStringLiteral(QUILO_FIXTURES_DIR "/ui/ruled-page.png");
    // With this variable set, the page just drawn replaces the reference and is then read back, so
    // the run compares the picture with itself.
    if (qEnvironmentVariableIsSet("QUILO_UPDATE_REFERENCE_IMAGES")) {
        ASSERT_TRUE(page.save(reference));
    }
    SaveForViewing(page, QStringLiteral("ruled-page.png"));
    const QImage expected(reference);
    // A reference that can't be loaded is a null image of size 0 × 0 and stops the test here.
    ASSERT_EQ(expected.size(), page.size());
    EXPECT_EQ(DifferingShare(page, expected), 0.0);
}

TEST(SetSectionColorMenuItem, DrawsTheSwatchAndMarksTheScheme)
{
    QAction item;
    NBMenuBar::setTag(item, 20005);
    // The arguments are the colour index, then the scheme. The scheme replaces the ten-thousands
    // of the tag, so 20005 with scheme 3 becomes 30005 and the 5 stays.
    SetSectionColorMenuItemCore(item, 2, 3);
    EXPECT_EQ(NBMenuBar::tag(item), 30005);
    const QImage swatch = item.icon().pixmap(15, 15).toImage();
    ASSERT_EQ(swatch.size(), QSize(15, 15));
    EXPECT_EQ(swatch.pixel(7, 7), qRgb(255, 224, 224));
    EXPECT_EQ(swatch.pixel(0, 7), qRgb(192, 192, 192));
    EXPECT_EQ(swatch.pixel(7, 0), qRgb(192, 192, 192));
    EXPECT_EQ(swatch.pixel(14, 7), qRgb(192, 192, 192));

    LogCapture capture;
    QAction untouched;
    NBMenuBar::setTag(untouched, 7);
    SetSectionColorMenuItemCore(untouched, 8, 0);
    EXPECT_EQ(NBMenuBar::tag(untouched), 7);
    EXPECT_TRUE(untouched.icon().isNull());
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Bad color index")});
}

TEST(StandardSectionKolor, ReadsTheSchemesAndRefusesOthers)
{
    EXPECT_EQ(StandardSectionKolor(0, 7), Kolor(195, 195, 195, 100));
    EXPECT_EQ(StandardSectionKolor(4, 6), Kolor(183, 0, 207, 100));
    LogCapture capture;
    // A bad scheme falls back to scheme 0 and keeps the index, while a bad index falls back to 0
    // and keeps the scheme. Each is logged once; the valid calls beside them log nothing.
    EXPECT_EQ(StandardSectionKolor(5, 1), StandardSectionKolor(0, 1));
    EXPECT_EQ(StandardSectionKolor(2, -1), StandardSectionKolor(2, 0));
    EXPECT_EQ(capture.assertions(), (QStringList{QStringLiteral("Bad color scheme"), QStringLiteral("Bad color index")}));
}

TEST(NormalizeUIState, PostsTheNoticeWithItsStrength)
{
    QList<QVariantMap> received;
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // The address of the list serves as the observer's identity, and the lambda writes to the
    // list, so the observer must be removed before the list goes out of scope.
    center.addObserver(&received, QStringLiteral("hfquilo.normalize"), nullptr,
                       [&received](const platform::Notification &notice) { received.append(notice.userInfo); });
    NormalizeUIState(nullptr, true);
    NormalizeUIState(nullptr, false);
    center.removeObserver(&received);
    // The check comes after the removal, so both notices must have been delivered by the time
    // NormalizeUIState returned, in the order of the calls.
    EXPECT_EQ(received, (QList<QVariantMap>{{{QStringLiteral("strong"), true}}, {{QStringLiteral("strong"), false}}}));
}

} // namespace uiUtilitiesTests
