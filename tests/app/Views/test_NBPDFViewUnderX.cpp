/*
 * Puts a three-page PDF into a scroll area on a real X server and checks what arrives outside the
 * program: the clipboard as xclip reads it, and the pixels on screen. The fixture writes the page
 * rectangles into the view itself, and the view's subclass paints the pages there. The tests take
 * positions from the same rectangles and map them through the view and the window frame to pixels
 * of a screenshot.
 */
#include "Views/NBPDFView.h"
#include "Views/NBScroller.h"

#include "BWPDFPage.h"
#include "Model/NBPDFNote.h"
#include "Screenshots.h"
#include "TestPdf.h"
#include "XClipboard.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace NBPDFViewUnderXTests {

const QByteArray kText = "BT /F1 12 Tf 20 150 Td (Alpha beta gamma) Tj ET BT /F1 12 Tf 20 100 Td (Second line "
                         "here) Tj ET";

// Paints the pages in the column the test placed them in, on grey, without
// the view's own layout.
class PagesInAColumn : public NBPDFView
{
public:
    using NBPDFView::NBPDFView;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        for (uint64_t index = 0; index < pageCount(); ++index)
            drawPage(index, true, painter);
    }
};

class PDFViewUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip returns from SetUp here and the test body does not run, so view stays null on
        // other platforms.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run as QuiloPDFViewUnderXvfb";
        note = std::make_shared<NBPDFNote>(QStringLiteral("PDF-NOTE"));
        document = BWPDFDocument::open(MinimalPdf({{QStringLiteral("0 0 300 200"), QString(), 0, kText},
                                                   {QStringLiteral("0 0 300 200"), QString(), 90, kText},
                                                   {QStringLiteral("0 0 300 200"), QString(), 0, kText}}));
        ASSERT_TRUE(document);
        area.resize(420, 360);
        area.setHorizontalScrollBar(new NBScroller(Qt::Horizontal, NBScroller::ControlSize::small));
        area.setVerticalScrollBar(new NBScroller(Qt::Vertical, NBScroller::ControlSize::small));
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view = new PagesInAColumn(note.get());
        view->setDocument(document);
        view->setEffectiveMode(PDFDisplayMode::singlePageContinuous);
        view->setEffectiveZoom(1.0);
        double y = 4;
        // The first page starts at 4 and is 200 high, so the second starts at 4 + 200 + 8 = 212.
        for (uint64_t index = 0; index < view->pageCount(); ++index) {
            const QSizeF size = view->mediaBoxForPage(index).size();
            view->pageInfo(index).pageRect = QRectF(QPointF(10, y), size);
            y += size.height() + 8;
        }
        view->resize(330, int(y));
        area.setWidget(view);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        // The viewport has its final size only once the window is laid out and shown, so this
        // comes last.
        view->setLayoutSize(QSizeF(area.viewport()->size()));
    }
    int32_t find(uint64_t page, const char *word) const
    {
        return int32_t(document->pageText(int(page)).text.indexOf(QLatin1String(word)));
    }

    // Declared before area and so destroyed after it: area owns the view, which holds a bare
    // pointer to this note.
    std::shared_ptr<NBPDFNote> note;
    std::shared_ptr<BWPDFDocument> document;
    QScrollArea area;
    NBPDFView *view = nullptr;
};

TEST_F(PDFViewUnderXTest, ACopyOfTheSelectionReachesOtherPrograms)
{
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    ASSERT_FALSE(xclip.isEmpty()) << "xclip comes with scripts/install-deps.sh";
    // "beta" begins at 6 in "Alpha beta gamma", and 10 characters from there reach the end of the
    // line.
    view->setCurrentSelectionCore(BWPDFSelection::forRange(document, 0, {find(0, "beta"), 10}));
    view->copy();
    EXPECT_EQ(ReadXClipboard(xclip, QStringLiteral("UTF8_STRING")), QByteArray("beta gamma"));
}

TEST_F(PDFViewUnderXTest, PagesAndScrollBarsShowOnScreen)
{
    view->setCurrentSelectionCore(BWPDFSelection::forRange(document, 0, {find(0, "beta"), 4}));
    view->scrollPoint(QPointF(0, view->pageInfo(1).pageRect.top() - 100));
    const QImage shot = SettledScreenshot(area);
    ASSERT_TRUE(shot.save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/pdf-view-under-x.png")));
    // The window frame's width at the left and top, which turns positions in area into pixels of a
    // shot that begins at the frame's corner.
    const QPoint inside = area.geometry().topLeft() - area.frameGeometry().topLeft();
    const auto onScreen = [&](const QPointF &viewPoint) { return view->mapTo(&area, viewPoint.toPoint()) + inside; };
    // The turned page's words lie where its geometry puts them, though the
    // view was scrolled (only the uncovered part drawn anew): dark pixels in
    // the box of "Alpha", none to the right of the page.
    QRectF alpha;
    for (int32_t index = find(1, "Alpha"); index < find(1, "Alpha") + 5; ++index) {
        const QRectF box = document->pageText(1).boxes[size_t(index)];
        // On a turned page the converted corners may come out swapped, giving negative lengths;
        // normalized() puts them in order before the boxes are joined.
        const QRectF inView(view->convertPointFromPage(box.topLeft(), 1), view->convertPointFromPage(box.bottomRight(), 1));
        alpha = alpha.isNull() ? inView.normalized() : alpha.united(inView.normalized());
    }
    // The limit of 100 lies below the backdrop's 128, so bare grey does not count as ink.
    int dark = 0;
    const QRect alphaOnScreen(onScreen(alpha.topLeft()), onScreen(alpha.bottomRight()));
    for (int y = alphaOnScreen.top(); y <= alphaOnScreen.bottom(); ++y) {
        for (int x = alphaOnScreen.left(); x <= alphaOnScreen.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 20);
    const QRectF turned = view->pageInfo(1).pageRect;
    // Both points lie at 212 + 190 = 402 in the view, below the 360 high window until the scroll
    // by 112 uncovers them.
    EXPECT_EQ(shot.pixel(onScreen(QPointF(turned.right() + 40, turned.top() + 190))), qRgb(128, 128, 128));
    EXPECT_EQ(shot.pixel(onScreen(QPointF(turned.center().x(), turned.top() + 190))), qRgb(255, 255, 255));
    // The scroll bars' slots are the light grey gradient of their own.
    const QWidget *bar = area.verticalScrollBar();
    // The view is not scrolled to its end, so the knob does not cover this point three pixels
    // above the bar's lower end.
    const QPoint inBar = bar->mapTo(&area, QPoint(bar->width() / 2, bar->height() - 3)) + inside;
    EXPECT_GE(qGray(shot.pixel(inBar)), 230);
}

} // namespace NBPDFViewUnderXTests
