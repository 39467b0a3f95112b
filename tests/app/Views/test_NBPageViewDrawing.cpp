/*
 * Draws pages off a small fixed layout into images and checks them in two ways: single pixels or
 * scanned rows and columns for exact positions, and reference pictures for the look as a whole.
 * The tests set the page's colour, rules, zoom or notes, hand the page to the view again or ask
 * for an update, and then take the picture, since drawing is also what settles the page breaks and
 * the size label. Preferences, the palette and the dark mode flag are shared by the whole process,
 * so the tests that change them put them back themselves.
 */
#include "PageViewFixture.h"

#include "Views/NBPageOverlayView.h"

#include "bwAppearance.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPalette>

namespace {

// The scans look for these exact values, so the lines they find must be drawn as unblended pixels.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRuleBlue = qRgb(182, 182, 255);
const QRgb kBreakGrey = qRgb(192, 192, 192);

QString Reference(const QString &name)
{
    // The directory macro is joined to the literals at compile time, so it has to be a string
    // literal itself.
    return QStringLiteral(QUILO_FIXTURES_DIR "/ui/") + name;
}
QString Actual(const QString &name)
{
    // Where the picture just drawn goes under the same file name as its reference, for comparing
    // the two by eye.
    return QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + name;
}

// Paper of the size in points, printed to its edges.
QPageLayout Paper(QSizeF size)
{
    return QPageLayout(QPageSize(size, QPageSize::Point), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

// A small page in a small window: what the pictures show.
class PageDrawingTest : public PageViewTest
{
protected:
    void SetUp() override
    {
        PageViewTest::SetUp();
        // Page and window have the same size, so at a zoom of 1 a pixel of the picture is a point
        // of the page and the expected numbers can be read as page coordinates.
        page->setSize({240, 160});
        scrollView.resize(240, 160);
    }
};

} // namespace

// The first row lies at 17 and the first column at 44, and the kind sets the step from there. With
// a step of 18 the rows run 17, 35 and so on to 143, as 161 would be past the page's height of
// 160; the columns of the grid end at 224, as 242 would be past its width of 240. The ruled kinds
// have the single column at 44.
TEST_F(PageDrawingTest, EachRuleLineKindDrawsItsLinesFromTheGridOrigin)
{
    struct Case {
        int32_t kind;
        QList<int> rows;     // of horizontal lines, at x 30
        QList<int> columns;  // of vertical lines, at y 10
    };
    const Case cases[] = {
        {kRuleLines18, {17, 35, 53, 71, 89, 107, 125, 143}, {44}},
        {kRuleLines32, {17, 49, 81, 113, 145}, {44}},
        {kRuleLines40, {17, 57, 97, 137}, {44}},
        {kRuleLines54, {17, 71, 125}, {44}},
        {kGrid18, {17, 35, 53, 71, 89, 107, 125, 143}, {44, 62, 80, 98, 116, 134, 152, 170, 188, 206, 224}},
        {kGrid36, {17, 53, 89, 125}, {44, 80, 116, 152, 188, 224}},
        {kGrid54, {17, 71, 125}, {44, 98, 152, 206}},
        {kGrid72, {17, 89}, {44, 116, 188}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        page->setRuleLine(c.kind);
        pageView->setPage(page);
        const QImage shown = picture();
        // The scans avoid lines of the other direction: x 30 is left of the first column at 44,
        // and y 10 is above the first row at 17.
        EXPECT_EQ(RowsOfColor(shown, 30, kRuleBlue), c.rows);
        EXPECT_EQ(ColumnsOfColor(shown, 10, kRuleBlue), c.columns);
        ExpectLikeReference(shown, Reference(QStringLiteral("page-rules-%1.png").arg(c.kind)),
                            Actual(QStringLiteral("page-rules-%1.png").arg(c.kind)));
    }
    // A kind the page's record does not know draws no lines.
    page->setRuleLine(12);
    pageView->update();
    EXPECT_TRUE(RowsOfColor(picture(), 30, kRuleBlue).isEmpty());
}

TEST_F(PageDrawingTest, AColouredPageUnderItsGridAndZidirAtItsZoom)
{
    page->setBackgroundKolor(Kolor(255, 236, 200, 100));
    page->setRuleLine(kGrid36);
    page->setZoomValue(1.5);
    // At a zoom of 1.5 the page of 240 × 160 takes 360 × 240 pixels, so the window grows with it
    // and the picture holds the whole page.
    scrollView.resize(360, 240);
    addNote(page, {60, 40, 80, 50});
    pageView->setPage(page);
    const QImage shown = picture();
    EXPECT_EQ(shown.pixel(5, 5), qRgb(255, 236, 200));
    ExpectLikeReference(shown, Reference(QStringLiteral("page-coloured-grid.png")),
                        Actual(QStringLiteral("page-coloured-grid.png")));
}

TEST_F(PageDrawingTest, ATranslucentColourLiesOverWhite)
{
    page->setBackgroundKolor(Kolor(0, 0, 255, 50));
    pageView->setPage(page);
    const QColor shown = picture().pixelColor(100, 100);
    // Blue at 50 percent over white leaves half of white's red and green, 255 × 0.5 = 127.5, so
    // 128 give or take one for rounding. Blue is 255 in both layers and stays so.
    EXPECT_NEAR(shown.red(), 128, 1);
    EXPECT_NEAR(shown.green(), 128, 1);
    EXPECT_EQ(shown.blue(), 255);
}

TEST_F(PageDrawingTest, AWhitePageInTheDarkTakesTheTextBackgroundWhenAllowed)
{
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    // The base colour of the palette is the text background that a white or colourless page is
    // expected to take on, so it gets a value found nowhere else in the cases.
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    struct Case {
        const char *what;
        Kolor kolor;
        bool darkMode;
        bool allowed;
        QRgb shown;
    };
    const Case cases[] = {
        {"white, dark allowed", Kolor(255, 255, 255, 100), true, true, qRgb(30, 30, 30)},
        {"white, dark not allowed", Kolor(255, 255, 255, 100), true, false, kWhite},
        {"white in the light", Kolor(255, 255, 255, 100), false, true, kWhite},
        {"no colour, dark allowed", kNoKolor, true, true, qRgb(30, 30, 30)},
        {"no colour in the light", kNoKolor, false, true, kWhite},
        {"a colour stays", Kolor(200, 220, 240, 100), true, true, qRgb(200, 220, 240)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_darkMode = c.darkMode;
        TestPreferences().setAllowDarkMode(c.allowed);
        page->setBackgroundKolor(c.kolor);
        pageView->setPage(page);
        pageView->update();
        // A failed EXPECT does not leave the test, so the flag, the preference and the palette
        // below are restored even when a case goes wrong.
        EXPECT_EQ(picture().pixel(100, 100), c.shown);
    }
    g_darkMode = false;
    TestPreferences().setAllowDarkMode(false);
    QApplication::setPalette(saved);
}

TEST_F(PageDrawingTest, PageBreaksFallWhereThePrintedSheetsEnd)
{
    NBPrefController &preferences = TestPreferences();
    const QPageLayout savedPaper = preferences.printInfo();
    preferences.setShowPageBreaks(true);
    preferences.setPrintInfo(Paper({70, 100}));
    // Sheets of 70 × 100: breaks at 100 down, at 70, 140 and 210 across.
    addNote(page, {20, 20, 40, 30});
    // This note ends at x 210, exactly three sheets of 70, which puts the last break across at
    // 210. Both notes end at y 50, within the first sheet's height of 100.
    addNote(page, {150, 20, 60, 30});
    pageView->setPage(page);
    const QImage shown = picture();
    // The layout of the breaks is valid after the picture was taken.
    EXPECT_TRUE(page->pageBreaks().layoutIsValid);
    // Both scans run at 5, left of and above the notes, which begin at 20, so no note covers a
    // line.
    EXPECT_EQ(RowsOfColor(shown, 5, kBreakGrey), QList<int>{100});
    EXPECT_EQ(ColumnsOfColor(shown, 5, kBreakGrey), (QList<int>{70, 140, 210}));
    ExpectLikeReference(shown, Reference(QStringLiteral("page-breaks.png")), Actual(QStringLiteral("page-breaks.png")));

    // Nothing shows in the help notebook, nor with the preference off.
    notebook->setNotebookType(kNotebookTypeHelp);
    pageView->update();
    EXPECT_TRUE(RowsOfColor(picture(), 5, kBreakGrey).isEmpty());
    notebook->setNotebookType(kNotebookTypeUser);
    preferences.setShowPageBreaks(false);
    pageView->update();
    EXPECT_TRUE(RowsOfColor(picture(), 5, kBreakGrey).isEmpty());
    preferences.setPrintInfo(savedPaper);
}

TEST_F(PageDrawingTest, WithoutRecordedBreaksTheFirstLiesOneSheetBelowTheVisibleTop)
{
    // An empty page has no recorded breaks: sheets of 700 from the top, and the
    // view scrolled to 1500 shows the first at 2100 (the line's middle at
    // 2100.5, one pixel wide).
    page->setSize({240, 4000});
    pageView->setPage(page);
    pageView->scrollToPoint({0, 1500});
    QImage strip(240, 800, QImage::Format_RGB32);
    strip.fill(kWhite);
    {
        // The inner block ends the painter before the strip is read.
        QPainter painter(&strip);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves page y 1500 to the strip's first row, so the break at 2100 is expected in row 600.
        painter.translate(0, -1500);
        // The scaling of 0 in the print info acts as none: sheets of 700 end at 700, 1400 and
        // 2100, and the last of these is the first below 1500.
        pageView->drawPageBreaks(painter, NBPrintInfo{QRectF(0, 0, 500, 700), QSizeF(500, 700), 0},
                                 QRectF(0, 1500, 240, 800));
    }
    EXPECT_EQ(RowsOfColor(strip, 5, kBreakGrey), QList<int>{600});
    // A print scaling of one half prints sheets twice as long.
    strip.fill(kWhite);
    {
        QPainter painter(&strip);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(0, -1500);
        // A sheet of 350 at a scaling of 0.5 covers 350 / 0.5 = 700 points of the page, so the
        // break falls in the same row as before.
        pageView->drawPageBreaks(painter, NBPrintInfo{QRectF(0, 0, 200, 350), QSizeF(200, 350), 0.5},
                                 QRectF(0, 1500, 240, 800));
    }
    EXPECT_EQ(RowsOfColor(strip, 5, kBreakGrey), QList<int>{600});
}

TEST_F(PageDrawingTest, ResizingANoteShowsItsSizeAboveIt)
{
    const auto note = addNote(page, {60, 70, 72, 36});
    pageView->setPage(page);
    // The overlay shows labels only in the active window.
    scrollView.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scrollView));
    // The tracked note and the flag are set directly, in place of a resize with the mouse.
    pageView->setTrackingNote(note.get());
    pageView->setShowDragSize(true);
    // Drawing the page shows the label once.
    const QImage shown = picture();
    EXPECT_FALSE(pageView->showDragSize());
    const QString label = pageView->overlay()->label();
    EXPECT_TRUE(label.startsWith(QStringLiteral(" w: "))) << label.toStdString();
    EXPECT_TRUE(label.contains(QStringLiteral(" \n h: "))) << label.toStdString();
    const QRectF labelRect = pageView->overlay()->labelRect();
    // The label sits on the note's top edge at y 70 and is centred on it: 60 + 72 / 2 = 96.
    EXPECT_EQ(labelRect.bottom(), 70);
    EXPECT_NEAR(labelRect.center().x(), 96, 1);
    ExpectLikeReference(shown, Reference(QStringLiteral("page-size-label.png")),
                        Actual(QStringLiteral("page-size-label.png")));
}

TEST_F(PageDrawingTest, ADropFromOutsideIsFramed)
{
    pageView->setPage(page);
    pageView->setExternalDragging(true);
    const QImage shown = picture();
    // The frame is sampled one pixel in from the left and the top edge; ten pixels in, the page is
    // white again, so the frame is a border and not a tint.
    EXPECT_EQ(shown.pixel(1, 80), qRgb(255, 196, 30));
    EXPECT_EQ(shown.pixel(120, 1), qRgb(255, 196, 30));
    EXPECT_EQ(shown.pixel(10, 80), kWhite);
    pageView->setExternalDragging(false);
    EXPECT_EQ(picture().pixel(1, 80), kWhite);
}
