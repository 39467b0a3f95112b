/*
 * Checks a PDF view against small PDFs built in memory: how it converts points, finds words,
 * selects, zooms, pages, scrolls and draws. The fixture's open() has to run first in tests that
 * use its view: it opens the bytes, makes the view and places the pages by hand, so the expected
 * positions can be worked out from the zoom alone. The helpers then go from a word to its index in
 * the page text, to that character's box, and to a view point that stands in for a click.
 * scrollInArea() hands the view over to a scroll area for the tests that need a visible rectangle.
 * The drawing tests render pages into images and read single pixels, and the last test checks the
 * scroller's knob, which needs no view.
 */
#include "Views/NBPDFView.h"
#include "Views/NBScroller.h"

#include "BWDragPasteboard.h"
#include "BWPDFPage.h"
#include "ExternalTool.h"
#include "ImageCompare.h"
#include "Model/NBPDFNote.h"
#include "TestFiles.h"
#include "TestPdf.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace NBPDFViewTests {

// Each BT starts from a fresh text matrix, so both Td offsets count from the page's origin: the
// baselines lie at 150 and 100 points above the bottom edge, not at 150 and 250. Tests look the
// words up by their text, so changing a word here breaks the lookups that name it.
const QByteArray kTwoLines = "BT /F1 12 Tf 20 150 Td (Alpha beta gamma) Tj ET BT /F1 12 Tf 20 100 Td (Second line "
                             "here) Tj ET";
// The same words set upside down (turned by 180 within an unturned page).
const QByteArray kUpsideDown = "BT /F1 12 Tf -1 0 0 -1 280 50 Tm (Alpha beta gamma) Tj ET";

// Words on a media box that does not start at (0, 0).
const QByteArray kOffBox = "BT /F1 12 Tf 60 180 Td (Alpha beta gamma) Tj ET BT /F1 12 Tf 60 120 Td (Second line) Tj ET";

// Pages of 300 × 200 points: the two lines turned by 0, 90, 180 and 270, then
// upside-down text, a page of two characters, and words on a media box from
// (40, 30), unturned and turned by 180.
QByteArray SamplePdf()
{
    // Tests address these pages by index, counted from 0: 0 to 3 are the turned ones, 4 is upside
    // down, 5 holds "Hi", 6 and 7 have the shifted box. A page put in between would move the later
    // indices. The conversion test goes through all the pages and needs at least two characters on
    // each.
    const QString media = QStringLiteral("0 0 300 200");
    // Again 300 × 200 points. Less the corner at (40, 30), the first line's start at (60, 180)
    // falls on (20, 150), the same place as on the other pages.
    const QString offBox = QStringLiteral("40 30 340 230");
    return MinimalPdf({{media, QString(), 0, kTwoLines},
                       {media, QString(), 90, kTwoLines},
                       {media, QString(), 180, kTwoLines},
                       {media, QString(), 270, kTwoLines},
                       {media, QString(), 0, kUpsideDown},
                       {media, QString(), 0, "BT /F1 12 Tf 20 150 Td (Hi) Tj ET"},
                       {offBox, QString(), 0, kOffBox},
                       {offBox, QString(), 180, kOffBox}});
}

// Pages of 300 × 200 points, each with the two lines.
QByteArray PlainPages(int count)
{
    QList<PageSpec> pages;
    // A count of 0 or less adds no page to the list.
    for (int index = 0; index < count; ++index)
        pages << PageSpec{QStringLiteral("0 0 300 200"), QString(), 0, kTwoLines};
    return MinimalPdf(pages);
}

// A view over a document whose pages are stacked in one column at a zoom, as
// the continuous layout places them: 8 × zoom between pages, 10 from the left.
// Out of a scroll area no page is visible in a continuous mode, so points are
// looked for from the sole page 0 on, as in the paged modes.
class PDFViewTest : public ::testing::Test
{
protected:
    // Runs before each test, so what one test stores in the note, such as a zoom or a scroll
    // position, is not seen by the next.
    void SetUp() override { note = std::make_shared<NBPDFNote>(QStringLiteral("PDF-NOTE")); }

    // Makes a new document and view, and may be called again within a test, as the paging test
    // does for each case. It returns nothing because the ASSERT macros can only be used in a
    // function returning void.
    void open(const QByteArray &pdf, double zoom = 1.0, PDFDisplayMode mode = PDFDisplayMode::singlePage)
    {
        pdfBytes = pdf;
        document = BWPDFDocument::open(pdf);
        ASSERT_TRUE(document);
        view = new NBPDFView(note.get());
        // Deletes the view of an earlier call if it is still held here. One that was handed to a
        // scroll area lives on until that area is replaced.
        owner.reset(view);
        view->setDocument(document);
        // The view keeps the chosen and the effective mode apart, and likewise the zoom. Both of
        // each pair are set alike here, and automatic scaling is turned off, so that the pages
        // below match the zoom the view converts with.
        view->setEffectiveMode(mode);
        view->setDisplayModeValue(mode);
        view->setZoomValueField(zoom);
        view->setEffectiveZoom(zoom);
        view->setAutoScalesField(false);
        // With three plain pages at zoom 2 the tops are 8, then 8 + 400 + 16 = 424, then 840, and
        // y ends at 1256, which becomes the view's height.
        double y = 4 * zoom;
        double width = 0;
        for (uint64_t index = 0; index < view->pageCount(); ++index) {
            // The size is that of the turned page, so a page turned by 90 takes 200 × 300 points
            // in the column.
            const QSizeF size = view->mediaBoxForPage(index).size() * zoom;
            view->pageInfo(index).pageRect = QRectF(QPointF(10, y), size);
            y += size.height() + 8 * zoom;
            width = std::max(width, size.width() + 20);
        }
        // A size of (0, 0) stands for a view not laid out yet, for which restoring a scroll
        // position waits, so an ordinary size is given.
        view->setLayoutSize(QSizeF(400, 300));
        view->resize(int(width), int(y));
    }

    // Puts the view into a scroll area of the size shown.
    void scrollInArea(const QSize &size)
    {
        area = std::make_unique<QScrollArea>();
        area->resize(size);
        // The scroll area takes ownership of its widget, so owner has to let go or the view would
        // be deleted twice. The plain pointer view stays valid, and owner is empty until the next
        // open().
        area->setWidget(owner.release());
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
        // Taken only once the window is exposed, when the viewport has its real size, less the
        // frame and the scroll bars.
        view->setLayoutSize(QSizeF(area->viewport()->size()));
    }

    // The view point at the middle of a character's box.
    QPointF characterCentre(uint64_t page, int32_t index)
    {
        const QRectF box = document->pageText(int(page)).boxes[size_t(index)];
        return view->convertPointFromPage(box.center(), page);
    }
    // A character's box in the view.
    QRectF characterBox(uint64_t page, int32_t index)
    {
        // The two corners are converted one by one. Page space counts upwards and the page may be
        // turned, so the top left corner can land right of or below the other one; normalized()
        // puts them in order, without which width or height could be negative.
        const QRectF box = document->pageText(int(page)).boxes[size_t(index)];
        return QRectF(view->convertPointFromPage(box.topLeft(), page),
                      view->convertPointFromPage(box.bottomRight(), page))
            .normalized();
    }
    // Gives the index of the first match in the page's text, or -1 if the text is not there. The
    // same index picks the character's box, since text and boxes run in parallel.
    int32_t find(uint64_t page, const QString &text) const
    {
        return int32_t(document->pageText(int(page)).text.indexOf(text));
    }
    // The word a double click at the character finds.
    PDFSelectionPoint wordAt(uint64_t page, int32_t index)
    {
        // The range is filled into this same object in a second step: infoFromViewPoint() finds
        // the page and point, setWordRange() the word around it.
        PDFSelectionPoint info = view->infoFromViewPoint(characterCentre(page, index), false);
        EXPECT_EQ(info.pageIndex, page);
        view->setWordRange(info, page);
        return info;
    }
    BWPDFSelection selection(uint64_t page, BWPDFRange range) const
    {
        return BWPDFSelection::forRange(document, int(page), range);
    }

    // The view is given only the bare pointer. Members are destroyed in reverse order, so the
    // note, declared first, outlives the area and the owner and with them the view.
    std::shared_ptr<NBPDFNote> note;
    // Kept so that a test can write the very same PDF to a file for an outside program to read.
    QByteArray pdfBytes;
    std::shared_ptr<BWPDFDocument> document;
    // Does not own the view: that is owner after open() and the scroll area after the view has
    // been handed over.
    NBPDFView *view = nullptr;
    std::unique_ptr<NBPDFView> owner;
    std::unique_ptr<QScrollArea> area;
};

TEST_F(PDFViewTest, PagesTurnedByTheirAngleConvertBothWaysAndFindTheirCharacters)
{
    // A zoom other than 1 makes the test fail if a conversion leaves the zoom out in one direction
    // or applies it twice.
    open(SamplePdf(), 1.5);
    for (uint64_t page = 0; page < view->pageCount(); ++page) {
        const QRectF rect = view->pageInfo(page).pageRect;
        // The last point is moved in from the corner by different amounts in x and y, so a turn
        // that mixes up the two axes does not pass by symmetry.
        for (const QPointF &point : {rect.topLeft(), rect.center(), rect.bottomRight() - QPointF(1, 2)}) {
            const QPointF back = view->convertPointFromPage(view->convertPointToPage(point, page), page);
            EXPECT_NEAR(back.x(), point.x(), 1e-9) << page;
            EXPECT_NEAR(back.y(), point.y(), 1e-9) << page;
        }
        // A click on a character finds that character, whatever the turn.
        const BWPDFPageText &text = document->pageText(int(page));
        // Characters 0 and 1 are read below without another check, so a shorter page has to end
        // the test here.
        ASSERT_GE(text.characterCount(), 2) << page;
        for (int32_t index : {0, 1, text.characterCount() / 2}) {
            // A space is passed over, and only characters with a glyph are clicked.
            if (text.text[index].isSpace())
                continue;
            const PDFSelectionPoint info = view->infoFromViewPoint(characterCentre(page, index), false);
            EXPECT_EQ(view->characterAtPoint(info, page), index) << page << " " << index;
        }
    }
    // Turned by 90: the view's top left is the page's origin.
    EXPECT_EQ(view->convertPointToPage(view->pageInfo(1).pageRect.topLeft(), 1), QPointF(0, 0));
    // A quarter turn swaps width and height, a half turn leaves them as they are.
    EXPECT_EQ(view->mediaBoxForPage(1).size(), QSizeF(200, 300));
    EXPECT_EQ(view->mediaBoxForPage(2).size(), QSizeF(300, 200));
    // The reader gives the boxes of upside-down text in page space, so no
    // implicit turn is found and the text offset stays zero.
    for (uint64_t page : {4, 5}) {
        // Page 4 has its text upside down and page 5 has only "Hi". Both end with rotation 0, and
        // with the rotation marked as known, so 0 is a result here and not a value still to be
        // worked out.
        EXPECT_EQ(view->rotationForPage(page), 0);
        EXPECT_EQ(view->pageInfo(page).textOffset, QPointF());
        EXPECT_TRUE(view->pageInfo(page).rotationKnown);
    }
    EXPECT_EQ(view->rotationForPage(1), 90);
    EXPECT_EQ(view->pageInfo(1).pageRotation, 90);
}

TEST_F(PDFViewTest, TheWordAtAPointIsWhatTheCommandLineReaderFindsInItsBox)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext comes with poppler-utils (scripts/install-deps.sh)";
    // Opened at zoom 1, where a view unit is one point. The boxes measured in the view can
    // therefore go to the tool at 72 dpi without scaling.
    open(SamplePdf());
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("sample.pdf"));
    ASSERT_TRUE(WriteTestFile(file, pdfBytes));
    const struct {
        uint64_t page;
        QString within;  // the clicked character is the second of this
        QString word;
    } cases[] = {
        {0, QStringLiteral("beta"), QStringLiteral("beta")},   {0, QStringLiteral("Second"), QStringLiteral("Second")},
        {1, QStringLiteral("gamma"), QStringLiteral("gamma")}, {2, QStringLiteral("line"), QStringLiteral("line")},
        {3, QStringLiteral("Alpha"), QStringLiteral("Alpha")}, {4, QStringLiteral("beta"), QStringLiteral("beta")},
        {5, QStringLiteral("Hi"), QStringLiteral("Hi")},       {6, QStringLiteral("beta"), QStringLiteral("beta")},
        {6, QStringLiteral("line"), QStringLiteral("line")},   {7, QStringLiteral("gamma"), QStringLiteral("gamma")},
    };
    for (const auto &c : cases) {
        const int32_t at = find(c.page, c.within);
        ASSERT_GE(at, 0) << c.within.toStdString();
        // One character further in than the word's start, so the search has to go backwards as
        // well as forwards to find the whole word.
        const PDFSelectionPoint info = wordAt(c.page, at + 1);
        ASSERT_TRUE(info.hasWord());
        const QString word = document->pageText(int(c.page)).text.mid(info.wordRange.location, info.wordRange.length);
        // Trimmed because the range takes in the space after the word: for "beta" it can be 5
        // characters long.
        EXPECT_EQ(word.trimmed(), c.word) << c.page;
        // The word's box on the turned page, as the reader's -x -y -W -H take
        // it (points at 72 dpi from the turned page's top left), a point
        // larger, less than the space to the next word.
        QRectF box;
        // Runs over the length of the expected word and not of the range, which keeps the space
        // after it out of the box.
        for (int32_t index = info.wordRange.location; index < info.wordRange.location + c.word.size(); ++index)
            box = index == info.wordRange.location ? characterBox(c.page, index)
                                                   : box.united(characterBox(c.page, index));
        // From view to page coordinates: the page's top left corner, (10, 4) for page 0, becomes
        // (0, 0).
        box.translate(-view->pageInfo(c.page).pageRect.topLeft());
        // The tool takes whole numbers, so the box is rounded outwards; rounding to the nearest
        // could cut into a letter.
        const QRect region = box.adjusted(-1, -1, 1, 1).toAlignedRect();
        const std::optional<QByteArray> found =
            RunTool(pdftotext, {QStringLiteral("-f"), QString::number(c.page + 1), QStringLiteral("-l"),
                                QString::number(c.page + 1), QStringLiteral("-x"), QString::number(region.x()),
                                QStringLiteral("-y"), QString::number(region.y()), QStringLiteral("-W"),
                                QString::number(region.width()), QStringLiteral("-H"),
                                QString::number(region.height()), file, QStringLiteral("-")});
        ASSERT_TRUE(found);
        EXPECT_EQ(QString::fromUtf8(*found).trimmed(), word.trimmed()) << c.page << " " << c.word.toStdString();
    }
}

TEST_F(PDFViewTest, AWordLongerThanTheWindowIsCutToIt)
{
    const QByteArray longWord(60, 'w');
    open(MinimalPdf({{QStringLiteral("0 0 600 200"), QString(), 0,
                      "BT /F1 8 Tf 10 100 Td (" + longWord + " tail) Tj ET"}}));
    // Clicked at 40: the window runs from 15 to 64, the word within it from
    // 15, with the space after it.
    const PDFSelectionPoint info = wordAt(0, 40);
    // The letters fill the indices 0 to 59, so from 15 on there are 45 of them, and the space at
    // 60 makes 46. The "tail" after it stays out although the window reaches it.
    EXPECT_EQ(info.wordRange, (BWPDFRange{15, 46}));
    EXPECT_LT(info.pagePoint.x(), info.endPagePoint.x());
    // A point on no character sets no word.
    PDFSelectionPoint blank = view->infoFromViewPoint(view->pageInfo(0).pageRect.topLeft() + QPointF(2, 2), false);
    // The point lies on the page, 2 units in from its corner, so it has a page but no character
    // under it.
    view->setWordRange(blank, 0);
    EXPECT_FALSE(blank.hasWord());
}

TEST_F(PDFViewTest, AShiftClickSwapsTheAnchorOnlyOnTheOtherSideOfIt)
{
    open(PlainPages(2));
    // Clicks the second character of a word on a page. The page is checked because the cases
    // depend on which page each point belongs to.
    const auto at = [this](uint64_t page, const QString &word) {
        const PDFSelectionPoint info = view->infoFromViewPoint(characterCentre(page, find(page, word) + 1), false);
        EXPECT_EQ(info.pageIndex, page);
        return info;
    };
    // In each case the answer is true exactly when the stop and the click lie on opposite sides of
    // the anchor in reading order, where an earlier page comes before a later one. For example,
    // with the anchor at "beta" on page 1 and the stop at "Alpha" on page 0, a click at "here" on
    // page 1 swaps, as the stop is before the anchor and the click after it.
    const struct {
        const char *name;
        PDFSelectionPoint anchor, stop, click;
        bool swap;
    } cases[] = {
        {"before the anchor, stop after it", at(0, "beta"), at(0, "gamma"), at(0, "Alpha"), true},
        {"after the anchor, stop after it", at(0, "beta"), at(0, "gamma"), at(0, "Second"), false},
        {"after the anchor, stop before it", at(0, "beta"), at(0, "Alpha"), at(0, "gamma"), true},
        {"before the anchor, stop before it", at(0, "gamma"), at(0, "beta"), at(0, "Alpha"), false},
        {"stop on a later page, click on the anchor's page before it", at(1, "beta"), at(1, "here"), at(0, "Alpha"),
         true},
        {"stop on a later page, click before the anchor on its page", at(0, "beta"), at(1, "here"), at(0, "Alpha"),
         true},
        {"stop on a later page, click on the stop's page", at(0, "beta"), at(1, "Alpha"), at(1, "here"), false},
        {"stop on an earlier page, click on a later one", at(1, "beta"), at(0, "Alpha"), at(1, "here"), true},
        {"stop on the anchor's page, click on a later page", at(0, "beta"), at(0, "Alpha"), at(1, "here"), true},
        {"stop on the anchor's page, click on an earlier page", at(1, "beta"), at(1, "Alpha"), at(0, "here"), false},
    };
    for (const auto &c : cases) {
        // Both are written again for each case, so nothing carries over from the case before.
        view->anchorInfo() = c.anchor;
        view->stopInfo() = c.stop;
        EXPECT_EQ(view->shouldSwapAnchor(c.click, c.click.viewPoint, c.click.pageIndex), c.swap) << c.name;
    }
}

TEST_F(PDFViewTest, ADragStartsOnlyFromACharacterInsideTheSelection)
{
    open(SamplePdf());
    const int32_t alpha = find(0, "Alpha");
    const int32_t gamma = find(0, "gamma");
    // "Alpha" and "gamma" chosen: their bounds take in "beta" too.
    view->setCurrentSelectionCore(BWPDFSelection(document, {{0, {{alpha, 5}, {gamma, 5}}}}));
    const struct {
        int32_t character;
        // The third character of "Alpha" and the last of "gamma" are selected. "beta" lies between
        // the two ranges, inside their bounds, so a test against the bounds alone would wrongly
        // allow it.
        bool canDrag;
    } cases[] = {{alpha + 2, true}, {gamma + 4, true}, {find(0, "beta") + 1, false}, {find(0, "Second"), false}};
    for (const auto &c : cases) {
        // The anchor and the point passed to canStartDrag() come from the same click, so they
        // agree on the place.
        view->anchorInfo() = view->infoFromViewPoint(characterCentre(0, c.character), false);
        EXPECT_EQ(view->canStartDrag(view->anchorInfo().viewPoint, 0), c.canDrag) << c.character;
    }
    // The place that could be dragged from a moment ago no longer can once the selection is gone.
    view->setCurrentSelectionCore(std::nullopt);
    view->anchorInfo() = view->infoFromViewPoint(characterCentre(0, alpha), false);
    EXPECT_FALSE(view->canStartDrag(view->anchorInfo().viewPoint, 0));
}

TEST_F(PDFViewTest, SelectionsCompareByPagesBoundsAndText)
{
    open(SamplePdf());
    const BWPDFSelection beta = selection(0, {find(0, "beta"), 4});
    // Nothing selected comes in two forms: no selection object at all, and a selection that holds
    // no pages. Each counts as unchanged against itself, and as changed when "beta" follows.
    const std::optional<BWPDFSelection> none;
    const BWPDFSelection empty(document, {});
    const struct {
        const char *name;
        std::optional<BWPDFSelection> current, next;
        bool changed;
    } cases[] = {
        {"equal, other objects", beta, selection(0, {find(0, "beta"), 4}), false},
        {"other characters", beta, selection(0, {find(0, "beta"), 3}), true},
        {"same characters on another page", beta, selection(2, {find(2, "beta"), 4}), true},
        {"none then some", none, beta, true},
        {"none then none", none, none, false},
        {"some then none", beta, none, true},
        {"both on no pages", empty, empty, false},
        {"no pages then some", empty, beta, true},
    };
    for (const auto &c : cases) {
        view->setCurrentSelectionCore(c.current);
        EXPECT_EQ(view->selectionChanged(c.next), c.changed) << c.name;
    }
}

TEST_F(PDFViewTest, TheSelectionStartsAtItsFirstCharacterOrNowhere)
{
    open(SamplePdf());
    // (-1, -1) is the answer for no start. It is the same without a selection as with one that has
    // no pages, so callers need not tell the two apart.
    EXPECT_EQ(view->selectionStartPoint(-1), QPointF(-1, -1));
    view->setCurrentSelectionCore(BWPDFSelection(document, {}));
    EXPECT_EQ(view->selectionStartPoint(-1), QPointF(-1, -1));
    // On the turned page the start is still the first character's left edge,
    // which the turn puts at its top.
    for (uint64_t page : {0, 1}) {
        const int32_t beta = find(page, "beta");
        view->setCurrentSelectionCore(selection(page, {beta, 4}));
        const QRectF glyph = characterBox(page, beta);
        const QPointF start = view->selectionStartPoint(-1);
        // The start lies on the edge of the box, where rounding could put it just outside, so the
        // box is widened by a hundredth.
        EXPECT_TRUE(glyph.adjusted(-0.01, -0.01, 0.01, 0.01).contains(start)) << page;
        // On page 0 the text runs to the right, so x is compared with the left edge. On page 1 it
        // runs downwards, so y is compared with the top edge.
        EXPECT_NEAR(page == 0 ? start.x() : start.y(), page == 0 ? glyph.left() : glyph.top(), 0.01) << page;
    }
}

TEST_F(PDFViewTest, ACopyPutsTheSelectedTextOnTheClipboard)
{
    open(SamplePdf());
    QMimeData data;
    // Without a selection there is nothing to put in, and the false result says so.
    EXPECT_FALSE(view->copyToPasteboard(data));
    // 10 characters: 4 of "beta", the space and 5 of "gamma".
    view->setCurrentSelectionCore(selection(0, {find(0, "beta"), 10}));
    view->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("beta gamma"));
    std::unique_ptr<BWDragPasteboard> drag = BWDragPasteboard::dragPasteboard();
    ASSERT_TRUE(view->copyToPasteboard(*drag));
    EXPECT_EQ(drag->text(), QStringLiteral("beta gamma"));
}

TEST_F(PDFViewTest, ZoomStepsFromTheEffectiveZoomAndStopAtTheEnds)
{
    open(SamplePdf());
    const struct {
        double zoom;
        bool autoScales;
        double effective;
        std::optional<double> in, out;  // none: nothing changes
    } cases[] = {
        {1.1, false, 1.1, 1.5, 0.9},
        {16.0, false, 16.0, std::nullopt, 14.0},
        {0.1, false, 0.1, 0.2, std::nullopt},
        // Fitting the width: from the zoom that fits, past the nearer step.
        {1.0, true, 3.2, 4.0, 2.5},
    };
    for (const auto &c : cases) {
        // The starting values are set again for both directions, because a step writes the zoom to
        // the view and to the note and turns automatic scaling off in both.
        for (bool in : {true, false}) {
            view->setZoomValueField(c.zoom);
            view->setAutoScalesField(c.autoScales);
            view->setEffectiveZoom(c.effective);
            note->setAutoScales(c.autoScales);
            note->setZoomValue(c.zoom);
            const std::optional<double> expected = in ? c.in : c.out;
            EXPECT_EQ(view->validateAction(in ? NBPDFView::Action::zoomIn : NBPDFView::Action::zoomOut).enabled,
                      expected.has_value() || c.autoScales)
                << c.zoom << " " << in;
            in ? view->zoomIn() : view->zoomOut();
            EXPECT_EQ(view->zoomValue(), expected.value_or(c.zoom)) << c.zoom << " " << in;
            // The condition asks whether a new zoom is expected, not what it is: a step ends
            // automatic scaling, and at either end of the range the setting stays as it was.
            EXPECT_EQ(view->autoScales(), expected ? false : c.autoScales);
            EXPECT_EQ(note->zoomValue(), expected.value_or(c.zoom));
            EXPECT_EQ(note->autoScales(), expected ? false : c.autoScales);
        }
    }
    // Actual size and automatic scaling exclude each other: while the view scales itself, actual
    // size is not checked, and choosing it turns the scaling off.
    view->setAutoScalesField(true);
    EXPECT_EQ(view->validateAction(NBPDFView::Action::setActualSize).checked, false);
    view->setActualSize();
    EXPECT_EQ(view->zoomValue(), 1.0);
    EXPECT_EQ(view->validateAction(NBPDFView::Action::setActualSize).checked, true);
    EXPECT_EQ(view->validateAction(NBPDFView::Action::autoResize).checked, false);
}

TEST_F(PDFViewTest, PagedModesStepByPageOrPair)
{
    // With five pages the pairs are 0 and 1, 2 and 3, and 4 alone, and a pair is named by its
    // first page. From page 2, next is therefore 4 and previous is 0. Where the target equals the
    // start there is nowhere to go: the action is disabled, and calling it anyway leaves the page
    // as it is.
    const struct {
        PDFDisplayMode mode;
        uint64_t from;
        uint64_t next;
        uint64_t previous;
    } cases[] = {
        {PDFDisplayMode::singlePage, 0, 1, 0},
        {PDFDisplayMode::singlePage, 4, 4, 3},
        {PDFDisplayMode::twoUp, 0, 2, 0},
        {PDFDisplayMode::twoUp, 2, 4, 0},
        {PDFDisplayMode::twoUp, 4, 4, 2},
    };
    for (const auto &c : cases) {
        open(PlainPages(5), 1.0, c.mode);
        view->setSoloPage(c.from);
        EXPECT_EQ(view->validateAction(NBPDFView::Action::moveToNextPage).enabled, c.next != c.from);
        view->moveToNextPage();
        EXPECT_EQ(view->soloPage(), c.next) << int(c.mode) << " from " << c.from;
        // The step forward has changed the page, so the start is put back before the step in the
        // other direction.
        view->setSoloPage(c.from);
        EXPECT_EQ(view->validateAction(NBPDFView::Action::moveToPreviousPage).enabled, c.previous != c.from);
        view->moveToPreviousPage();
        EXPECT_EQ(view->soloPage(), c.previous) << int(c.mode) << " from " << c.from;
    }
}

TEST_F(PDFViewTest, ContinuousPagesScrollToTheNextAndPreviousPageTops)
{
    open(PlainPages(3), 2.0, PDFDisplayMode::singlePageContinuous);
    scrollInArea(QSize(400, 300));
    ASSERT_EQ(view->visibleRect().top(), 0);
    EXPECT_FALSE(view->validateAction(NBPDFView::Action::moveToPreviousPage).enabled);
    view->moveToNextPage();
    // One unit above the page's top: page 1 starts at 424, so the visible area starts at 423.
    // Going back leads to 7, not to 0 where the view began.
    EXPECT_EQ(view->visibleRect().top(), view->pageInfo(1).pageRect.top() - 1);
    EXPECT_EQ(view->currentPageIndex(), 1u);
    view->moveToPreviousPage();
    EXPECT_EQ(view->visibleRect().top(), view->pageInfo(0).pageRect.top() - 1);
}

TEST_F(PDFViewTest, AJumpToTheSelectionBringsItsStartIntoView)
{
    open(PlainPages(3), 2.0, PDFDisplayMode::singlePageContinuous);
    scrollInArea(QSize(400, 300));
    // Without a selection nothing scrolls.
    view->jumpToSelection();
    EXPECT_EQ(view->visibleRect().topLeft(), QPointF(0, 0));
    // A selection on the last page: its start comes to the middle.
    view->setCurrentSelectionCore(selection(2, {find(2, "Second"), 6}));
    const QPointF start = view->selectionStartPoint(-1);
    ASSERT_FALSE(view->visibleRect().contains(start));
    view->jumpToSelection();
    const QRectF visible = view->visibleRect();
    EXPECT_TRUE(visible.contains(start));
    // Within 1, as scroll bars move in whole units. There is room to centre it: the line's
    // baseline is at 840 + 2 × 100 = 1040 and the view ends at 1256, so the end of the view does
    // not hold the scrolling back.
    EXPECT_NEAR(start.y(), visible.center().y(), 1);
    // Well inside the visible area it stays where it is.
    view->jumpToSelection();
    EXPECT_EQ(view->visibleRect(), visible);
}

TEST_F(PDFViewTest, TheScrollPositionIsStoredByPageAndRestoredToTheSamePlace)
{
    open(PlainPages(3), 2.0, PDFDisplayMode::singlePageContinuous);
    scrollInArea(QSize(400, 300));
    view->saveScrollPositionCore();
    // The very top is stored as (0, 0). Elsewhere x is the page counted from 1 and y the distance
    // below its top in page points, which makes the position independent of the zoom.
    EXPECT_EQ(note->scrollPosition(), QPointF(0, 0));
    // 40 view points below the second page's top at zoom 2: 20 page points.
    view->scrollPoint(QPointF(0, view->pageInfo(1).pageRect.top() + 40));
    view->saveScrollPositionCore();
    EXPECT_EQ(note->scrollPosition(), QPointF(2, 20));
    const QRectF place = view->visibleRect();
    view->scrollPoint(QPointF(0, 0));
    // Hidden to show that restoring also makes the view visible again.
    view->hide();
    view->scrollToPrevPosition(note->scrollPosition());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->visibleRect().top(), place.top());
    // The save after scrolling waits until the scrolling has stopped.
    view->scrollPoint(QPointF(0, 0));
    view->saveScrollPosition();
    // Still the old position directly after the call: unlike saveScrollPositionCore(), this one
    // writes to the note only later.
    EXPECT_EQ(note->scrollPosition(), QPointF(2, 20));
    EXPECT_TRUE(QTest::qWaitFor([this] { return note->scrollPosition() == QPointF(0, 0); }, 3000));
}

TEST_F(PDFViewTest, ARestoreBeforeTheLayoutIsRetriedSixTimesAtMost)
{
    // In a scroll view that is not shown, which therefore never lays it out.
    const auto unshown = [this] {
        // Replacing the area deletes the one before it along with its view. By then open() has
        // already pointed view at the new one.
        area = std::make_unique<QScrollArea>();
        area->setWidget(owner.release());
    };
    open(PlainPages(3), 1.0, PDFDisplayMode::singlePage);
    unshown();
    view->setLayoutSize(QSizeF(0, 0));
    // Page 3 counted from 1 is index 2, the page the second half expects. The layout size of (0,
    // 0) set before makes the restore wait.
    view->scrollToPrevPosition(QPointF(3, 0));
    QTest::qWait(1000);
    EXPECT_EQ(view->soloPage(), 0u);
    // Laid out after the retries ran out: nothing more happens.
    view->setLayoutSize(QSizeF(400, 300));
    QTest::qWait(300);
    EXPECT_EQ(view->soloPage(), 0u);
    // Laid out in time: the restore lands.
    open(PlainPages(3), 1.0, PDFDisplayMode::singlePage);
    unshown();
    view->setLayoutSize(QSizeF(0, 0));
    view->scrollToPrevPosition(QPointF(3, 0));
    // Set before control returns to the event loop, so the next retry already finds a size.
    view->setLayoutSize(QSizeF(400, 300));
    EXPECT_TRUE(QTest::qWaitFor([this] { return view->soloPage() == 2; }, 1000));
}

// Pixels of a page drawn with its selection and find results.
class PDFViewDrawingTest : public PDFViewTest
{
protected:
    QImage drawn(uint64_t page, const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(220, 220, 220));
        QPainter painter(&image);
        // Moves the page to (10, 10), which leaves a grey margin around it. At zoom 2 a page of
        // 300 × 200 points is 600 × 400 pixels, hence images of 620 × 420, or 420 × 620 for the
        // turned page. atCharacterTop() adds the same 10, so the two have to change together.
        painter.translate(-view->pageInfo(page).pageRect.topLeft() + QPointF(10, 10));
        view->drawPage(page, true, painter);
        return image;
    }
    // The colour at a character's box a little above its baseline... at its
    // top edge, where glyphs leave the highlight bare.
    QRgb atCharacterTop(const QImage &image, uint64_t page, int32_t index)
    {
        const QRectF box = document->pageText(int(page)).boxes[size_t(index)];
        // Page space counts upwards, so the rectangle's bottom(), its larger y, is the character's
        // upper edge. Half a point inside it is one pixel at zoom 2.
        const QPointF point = view->convertPointFromPage(QPointF(box.center().x(), box.bottom() - 0.5), page) -
                              view->pageInfo(page).pageRect.topLeft() + QPointF(10, 10);
        return image.pixel(point.toPoint());
    }
};

TEST_F(PDFViewDrawingTest, AFindResultUnderTheSelectionIsNotDrawnOverIt)
{
    open(SamplePdf(), 2.0);
    BWPDFSelection current = selection(0, {find(0, "beta"), 4});
    current.setColor(QColor(0, 0, 255));
    view->setCurrentSelectionCore(current);
    // "eta g" begins inside the selected "beta" and runs past its end, so it overlaps without
    // matching. The results on pages 1 and 2 have no selection on their page.
    for (const auto &[page, word] : {std::pair<uint64_t, QString>{0, QStringLiteral("eta g")},
                                     {0, QStringLiteral("Second")},
                                     {1, QStringLiteral("gamma")},
                                     {2, QStringLiteral("beta")}}) {
        BWPDFSelection result = selection(page, {find(page, word), int32_t(word.size())});
        result.setColor(QColor(255, 255, 0));
        view->findResults().push_back(result);
    }
    const QImage first = drawn(0, QSize(620, 420));
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb yellow = qRgb(255, 255, 0);
    // The letter belongs to both the selection and a result, and the selection's colour has to
    // win.
    EXPECT_EQ(atCharacterTop(first, 0, find(0, "beta") + 1), blue);
    EXPECT_EQ(atCharacterTop(first, 0, find(0, "Second") + 2), yellow);
    // The overlapping result is left out whole: "gamma" is not marked either.
    EXPECT_EQ(atCharacterTop(first, 0, find(0, "gamma") + 1), qRgb(255, 255, 255));
    // On a page without the selection every result shows.
    const QImage third = drawn(2, QSize(620, 420));
    EXPECT_EQ(atCharacterTop(third, 2, find(2, "beta") + 1), yellow);
    // Compared with stored pictures, which depend on the zoom, the margin and the colours used
    // here; changing one of them calls for new pictures.
    ExpectLikeReference(first, QStringLiteral(QUILO_FIXTURES_DIR "/ui/pdf-selection-and-find.png"),
                        QStringLiteral(QUILO_TEST_OUTPUT_DIR "/pdf-selection-and-find.png"));
    ExpectLikeReference(drawn(1, QSize(420, 620)), QStringLiteral(QUILO_FIXTURES_DIR "/ui/pdf-page-turned-90.png"),
                        QStringLiteral(QUILO_TEST_OUTPUT_DIR "/pdf-page-turned-90.png"));
}

TEST_F(PDFViewDrawingTest, AHugePageAtTheLargestZoomDrawsOnlyWhatShows)
{
    // 14,400 points square (200 inches) with a black square at its middle.
    open(MinimalPdf({{QStringLiteral("0 0 14400 14400"), QString(), 0, "0 0 0 rg 7100 7100 200 200 re f"}}), 16.0);
    QImage image(400, 300, QImage::Format_RGB32);
    // Red occurs neither on the page nor in the square, so a red pixel would mean that nothing was
    // drawn there.
    image.fill(Qt::red);
    QPainter painter(&image);
    // The view scrolled to the square: page point (7200, 7200) at the middle.
    const QPointF square = view->convertPointFromPage(QPointF(7200, 7200), 0);
    // The black square is 3,200 pixels wide at this zoom, so it covers the whole image once its
    // middle is in the centre.
    painter.translate(QPointF(200, 150) - square);
    view->drawPage(0, true, painter);
    painter.end();
    EXPECT_EQ(image.pixel(200, 150), qRgb(0, 0, 0));
    // 100 page points off the middle, 1,600 pixels: outside the square, white page.
    painter.begin(&image);
    // The square ends 1,600 pixels from its middle, so 1,700 is 100 pixels beyond its edge.
    painter.translate(QPointF(200, 150) - square - QPointF(1700, 0));
    view->drawPage(0, true, painter);
    painter.end();
    EXPECT_EQ(image.pixel(200, 150), qRgb(255, 255, 255));
}

TEST_F(PDFViewTest, AViewWithoutADocumentAnswersNothingAndDrawsNothing)
{
    // Made here without open(), so it has no pages placed and only the note from SetUp().
    NBPDFView empty(note.get());
    empty.setDocument(nullptr);
    EXPECT_EQ(empty.pageCount(), 0u);
    EXPECT_EQ(empty.infoFromViewPoint(QPointF(5, 5), false).pageIndex, kPDFNotFound);
    EXPECT_EQ(empty.selectionStartPoint(-1), QPointF(-1, -1));
    EXPECT_EQ(empty.selectionStartPoint(0), QPointF(-1, -1));
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    empty.drawPage(0, true, painter);
    painter.end();
    // The fill colour is still there, so not even a white page was painted.
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
    empty.moveToNextPage();
    empty.zoomIn();
    // Moving to the next page does nothing without pages, but the zoom does not depend on a
    // document and still takes a step.
    EXPECT_EQ(empty.zoomValue(), 1.25);
}

TEST(PDFScrollerTest, TheKnobIsACapsuleInsetByTheMouseAndTheControlSize)
{
    // The knob rectangles are 11 thick for the small size and 15 for the regular one. With the
    // mouse inside, the small horizontal knob's radius grows from 3 to 4, so the capsule becomes
    // thicker while its rectangle stays the same.
    const struct {
        Qt::Orientation orientation;
        NBScroller::ControlSize size;
        QRectF knob;
        bool mouseInside;
        double radius;
    } cases[] = {
        {Qt::Horizontal, NBScroller::ControlSize::small, {0, 0, 60, 11}, false, 3},
        {Qt::Horizontal, NBScroller::ControlSize::small, {0, 0, 60, 11}, true, 4},
        {Qt::Horizontal, NBScroller::ControlSize::regular, {0, 0, 60, 15}, false, 4},
        {Qt::Vertical, NBScroller::ControlSize::small, {0, 0, 11, 60}, false, 3},
        {Qt::Vertical, NBScroller::ControlSize::regular, {0, 0, 15, 60}, true, 5},
    };
    for (const auto &c : cases) {
        const NBScroller::Knob knob = NBScroller::knobShape(c.knob, c.orientation, c.size, c.mouseInside);
        EXPECT_EQ(knob.radius, c.radius);
        // The capsule spans the knob rectangle along the scroll bar.
        const QRectF path = NBScroller::knobPath(knob).boundingRect();
        if (c.orientation == Qt::Horizontal)
            EXPECT_EQ(std::pair(path.left(), path.right()), std::pair(c.knob.left(), c.knob.right()));
        else
            EXPECT_EQ(std::pair(path.top(), path.bottom()), std::pair(c.knob.top(), c.knob.bottom()));
    }
    // Horizontal, small, mouse away: centres at y = 0 + 11 − 2 − 3 = 6.
    const NBScroller::Knob away =
        NBScroller::knobShape({0, 0, 60, 11}, Qt::Horizontal, NBScroller::ControlSize::small, false);
    // The centres sit one radius in from each end: 0 + 3 = 3 and 60 − 3 = 57, so the round ends
    // reach exactly 0 and 60.
    EXPECT_EQ(away.firstCentre, QPointF(3, 6));
    EXPECT_EQ(away.lastCentre, QPointF(57, 6));
}

} // namespace NBPDFViewTests
