/*
 * Checks the ruler above a text view: where its bands, scale and marks stand, what a mouse point
 * hits, and how drags change tabs, indents and table edges. RulerDelegate plays the window's
 * controller, giving the ruler its geometry and units and reading paragraph and table properties
 * from the view's document. The fixture's Show builds window, delegate and ruler in that order;
 * tests then drag on the ruler and read the outcome back from the document and its undo steps. The
 * scale and mark functions are tested on their own, without a view.
 */
#include "DraftViewWindow.h"
#include "EngineTest.h"
#include "LayoutDocuments.h"
#include "Screenshots.h"
#include "TableDocuments.h"

#include "LBDocument.h"
#include "LBDraftView.h"
#include "LBRulerView.h"
#include "LBRulerViewDelegate.h"
#include "NotificationCenter.h"
#include "bwAppearance.h"
#include "bwMeasure.h"
#include "panes/display.h"
#include "panes/select.h"
#include "properties/property.h"
#include "rulerMarks.h"
#include "rulerScale.h"
#include "tables/table.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <optional>

namespace {

// Lengths in the document are in EMU: 914400 to an inch, 12700 to a point, 36000 to a millimetre.
constexpr int32_t kInch = 914400;
constexpr int32_t kEighth = 114300;

// Answers as a notebook window's controller does, for one text view: the
// text area starts textLeft points into the ruler and is lineWidth wide.
class RulerDelegate : public LBRulerViewDelegate
{
public:
    // Null until Show sets it; the property methods then answer with empty maps, which is how the
    // ruler is tested without a text view.
    LBDraftView *view = nullptr;
    int32_t units = kUnitInches;
    double zoom = 1.0;
    bool blue = false;
    double textLeft = 20.0;
    // Six inches are 432 points at zoom 1, the width seen in the expected rectangles below.
    int32_t lineWidth = 6 * kInch;
    int doubleClicks = 0;

    bool mayDrawRuler(LBRulerView *) override { return true; }
    bool rulerShouldDrawIndentsAndTabs(LBRulerView *) override { return true; }
    int32_t unitsForRuler(LBRulerView *) override { return units; }
    double zoomForRuler(LBRulerView *) override { return zoom; }
    bool useBlueRuler(LBRulerView *) override { return blue; }
    // The width goes out in EMU without the zoom, the rectangles in points with it. Only x and
    // width are set; y and height stay as the ruler passed them in, since the bands differ between
    // the two looks.
    void getDocumentWidth(LBRulerView *, int32_t *width, QRectF *docArea, QRectF *, QRectF *marginArea) override
    {
        *width = lineWidth;
        const double w = lineWidth / 12700.0 * zoom;
        docArea->setRect(textLeft, docArea->y(), w, docArea->height());
        marginArea->setRect(textLeft, marginArea->y(), w, marginArea->height());
    }
    void blockBlinking(LBRulerView *, bool) override {}
    bool canMoveTableLeftIndent(LBRulerView *, int32_t) override { return true; }
    // Posted with the document as the sender, so observers can tell which document changed.
    void notifyOfChangedPosition(LBRulerView *, const QString &name) override
    {
        platform::NotificationCenter::defaultCenter().postNotification(name, view->document());
    }
    bool shouldHandleNotification(LBRulerView *, const platform::Notification &) override { return true; }
    bool rulerMayDragScaleLine(LBRulerView *) override { return true; }
    bool rulerShouldBlockActions(LBRulerView *) override { return false; }
    QVariantMap paragraphPropertiesForRuler(LBRulerView *) override
    {
        LBDocument *document = view ? view->document() : nullptr;
        if (!document)
            return {};
        return document->paragraphProperties(view->pane(), true, true).value_or(QVariantMap());
    }
    QVariantMap tablePropertiesForRuler(LBRulerView *) override
    {
        LBDocument *document = view ? view->document() : nullptr;
        if (!document)
            return {};
        return document->tableProperties(view->pane()).value_or(QVariantMap());
    }
    void releaseProperties() override {}
    void doubleClickOnRulerTab(LBRulerView *) override { ++doubleClicks; }
};

// Packs a tab stop as the document stores it: the position in the low 29 bits, the alignment in
// the top three. The position must be neither negative nor 2^29 or more, or it would spill into
// the alignment; an inch, 914400, is far below that.
uint32_t TabWord(int32_t position, uint32_t alignment)
{
    return uint32_t(position) | (alignment << 29);
}

// Indents and tabs of a test paragraph, in EMU. The first line's indent counts from the left
// indent, not from the text's edge, so a negative one hangs to the left of it.
struct ParagraphSetting
{
    int32_t left = 0;
    int32_t first = 0;
    int32_t right = 0;
    std::vector<uint32_t> tabs;  // tab words, sorted
};

LumaretDocPtr Paragraph(const ParagraphSetting &setting)
{
    LumaretDocPtr document = LayoutDocument(u"Some text\n");
    EditParagraph(document.get(), kBodyStart, [&](ParaProperties &p) {
        p.leftIndent = setting.left;
        p.firstIndent = setting.first;
        p.rightIndent = setting.right;
        // The count says how many entries of the fixed array are in use, so it has to match the
        // number copied below.
        p.tabCount = uint16_t(setting.tabs.size());
        for (size_t i = 0; i < setting.tabs.size(); ++i)
            p.tabs[i] = setting.tabs[i];
    });
    return document;
}

// A table of one row of two cells, each half of the width.
LumaretDocPtr TwoColumnTable(bool autofit)
{
    LumaretDocPtr document = TableBody().table({{u"one", u"two"}}).text(u"after\n").layoutDocument();
    // Starting from the default table properties keeps valid values in the fields this helper does
    // not set.
    PropertyRecord normal;
    SetDefaultProperties(document.get(), kPropTable, &normal);
    TableProperties table = normal.props.tableProps;
    table.columnCount = 2;
    // Column widths are shares of the table's width, not lengths: 1270000 is the whole, so 635000
    // is one half and 12700 is one percent.
    table.columnWidths[0] = table.columnWidths[1] = 635000;
    table.autoFit = autofit;
    SetTableProperties(document.get(), kBodyStart, table);
    return document;
}

} // namespace

// A ruler over a text view in its window, both shown on the offscreen
// platform; the delegate answers for the view.
class LBRulerViewTest : public StartedEngineTest
{
protected:
    // The ruler goes first, while the content view it was given still exists in the window.
    void TearDown() override
    {
        ruler.reset();
        window.reset();
    }

    // Order matters here: the window makes the view, the delegate learns of it, and only then does
    // the ruler get both, so its first layout already finds the paragraph's properties.
    void Show(LumaretDocPtr contents)
    {
        window.emplace();
        ASSERT_TRUE(window->show(std::move(contents), QSize(500, 200)));
        window->setBlinking(false);
        delegate.view = window->view();
        ruler = std::make_unique<LBRulerView>();
        ruler->resize(500, int(LBRulerView::rulerHeight()));
        ruler->setDelegate(&delegate);
        ruler->setContentView(window->view());
        ruler->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ruler.get()));
    }

    LumaretDoc *doc() const { return window->document()->lumaretDoc(); }
    // Reads the properties back through the delegate, so the tests see what the document holds and
    // not what the ruler last drew.
    QVariantMap ParagraphKeys() { return delegate.paragraphPropertiesForRuler(ruler.get()); }
    QVariantList Tabs() { return ParagraphKeys().value("tabs").toList(); }
    uint32_t UndoSteps() { return window->host().manager.inUseCount(); }
    QString UndoTitle() { return window->host().undoTitle(); }

    // Asks the ruler for a fresh layout on each call, so a change to the delegate or the document
    // shows in the next result. The two widths it also returns are not needed here.
    LBRulerView::Rectangles Layout()
    {
        LBRulerView::Rectangles rects;
        int32_t full = 0;
        int32_t paragraph = 0;
        ruler->getRectangles(&rects, &full, &paragraph);
        return rects;
    }

    // Sends a move with the left button held, without which it would not continue a drag.
    void Move(QPoint to, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(ruler->mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(ruler.get(), &move);
    }

    // Presses at from, moves through the points and lets go at the last.
    void Drag(QPoint from, const std::vector<QPoint> &path, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(ruler.get(), Qt::LeftButton, modifiers, from);
        for (const QPoint &to : path)
            Move(to, modifiers);
        // With an empty path the release falls on the press point, which makes the whole a plain
        // click.
        QTest::mouseRelease(ruler.get(), Qt::LeftButton, modifiers, path.empty() ? from : path.back());
    }

    std::optional<DraftViewWindow> window;
    RulerDelegate delegate;
    // Declared after the delegate, whose address it keeps: members are destroyed in reverse order,
    // so the ruler goes before it.
    std::unique_ptr<LBRulerView> ruler;
};

// The classic ruler stacks its scale row, margin band and tab band in its 36
// points; the blue one lays all three over the text area.
TEST_F(LBRulerViewTest, BandsOfBothLooks)
{
    ruler = std::make_unique<LBRulerView>();
    ruler->resize(400, 36);
    ruler->setDelegate(&delegate);
    const LBRulerView::Rectangles classic = Layout();
    EXPECT_EQ(classic[LBRulerView::kBounds], QRectF(0, 0, 400, 36));
    // The area starts at textLeft and runs to 452, past the ruler's own 400 points: it is not cut
    // to the bounds. The three bands below one another leave a point between them, at 13 and at
    // 23.
    EXPECT_EQ(classic[LBRulerView::kParagraphArea], QRectF(20, 0, 432, 13));
    EXPECT_EQ(classic[LBRulerView::kMarginBand], QRectF(20, 14, 432, 9));
    EXPECT_EQ(classic[LBRulerView::kTabBand], QRectF(20, 24, 432, 11));
    EXPECT_TRUE(classic[LBRulerView::kLeftIndent].isEmpty()) << "no marks without a text view";

    delegate.blue = true;
    const LBRulerView::Rectangles blue = Layout();
    for (int slot : {LBRulerView::kParagraphArea, LBRulerView::kMarginBand, LBRulerView::kTabBand})
        EXPECT_EQ(blue[size_t(slot)], QRectF(20, 0, 432, 35)) << "slot " << slot;
    EXPECT_EQ(ruler->blueTypesAvailable(), 2u) << "the paragraph scale only";
}

// Compares the first ticks and shown numbers for a scale that starts at x 10. Tick positions are
// rounded to whole points: at zoom 0.2 an inch is 14.4 points, so the half inches fall at 17.2,
// 24.4 and 31.6 and land on 17, 24 and 32. The longest tick marks a numbered place, so with every
// third inch numbered the next one of length 8 is at 10 + 43.2, rounded to 53.
TEST(RulerScaleTest, TicksAndNumbersPerUnitAndZoom)
{
    struct Case
    {
        const char *name;
        int32_t units;
        double zoom;
        // The first entries only; the scale goes on to x 2000.
        std::vector<std::pair<double, int32_t>> firstTicks;  // x, length
        std::vector<int32_t> shownNumbers;                   // the first ones shown
    };
    const Case cases[] = {
        {"inches at zoom 1: every eighth", kUnitInches, 1.0,
         {{10, 8}, {19, 1}, {28, 2}, {37, 1}, {46, 4}, {55, 1}, {64, 2}, {73, 1}, {82, 8}},
         {1, 2, 3}},
        {"inches at zoom 0.2: inches and halves, every third inch numbered", kUnitInches, 0.2,
         {{10, 8}, {17, 1}, {24, 2}, {32, 1}, {39, 2}, {46, 1}, {53, 8}},
         {3, 6, 9}},
        {"inches with fractions as inches", kUnitInchFractions, 1.0, {{10, 8}, {19, 1}, {28, 2}}, {1, 2}},
        {"points at zoom 1: every ten points, long at fifty", kUnitPoints, 1.0,
         {{10, 8}, {20, 4}, {30, 4}, {40, 4}, {50, 4}, {60, 8}},
         {50, 100, 150}},
        {"millimetres take the point scale", kUnitMillimetres, 1.0, {{10, 8}, {20, 4}, {30, 4}}, {50, 100}},
        {"centimetres at zoom 1: millimetres, every second centimetre numbered", kUnitCentimetres, 1.0,
         {{10, 8}, {13, 1}, {16, 1}},
         {2, 4, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RulerScale scale = MakeRulerScale(c.units, c.zoom, 10.0, 2000.0);
        // Stops the test before the loop could read past the end of a short tick list.
        ASSERT_GE(scale.ticks.size(), c.firstTicks.size());
        for (size_t i = 0; i < c.firstTicks.size(); ++i) {
            EXPECT_EQ(scale.ticks[i].x, c.firstTicks[i].first) << "tick " << i;
            EXPECT_EQ(scale.ticks[i].length, c.firstTicks[i].second) << "tick " << i;
        }
        std::vector<int32_t> shown;
        for (const RulerNumber &number : scale.numbers) {
            // The scale lists numbers that are not drawn too; the interval picks those that are.
            // Collecting stops at the length of the expected list, so later numbers are not
            // compared.
            if (ScaleNumberShown(number.value, scale.interval) && shown.size() < c.shownNumbers.size())
                shown.push_back(number.value);
        }
        EXPECT_EQ(shown, c.shownNumbers);
    }
    // A centimetre at zoom 1 is a short tick between the numbered ones.
    const RulerScale centimetres = MakeRulerScale(kUnitCentimetres, 1.0, 0.0, 100.0);
    // With the origin at 0 the tick index equals the millimetre: ten are 28.35 points, rounded to
    // 28.
    EXPECT_EQ(centimetres.ticks[10].x, 28) << "the tenth millimetre";
    EXPECT_EQ(centimetres.ticks[10].length, 4) << "the first centimetre";
    EXPECT_EQ(centimetres.ticks[20].length, 8) << "the second centimetre";
}

TEST(RulerScaleTest, TicksStayInTheViewAndAtMostAThousand)
{
    // The scale begins 1000 points left of the view, so its first ticks have negative positions
    // and must be left out.
    const RulerScale left = MakeRulerScale(kUnitPoints, 4.0, -1000.0, 100.0);
    ASSERT_FALSE(left.ticks.empty());
    EXPECT_GE(left.ticks.front().x, 0.0);
    EXPECT_LT(left.ticks.back().x, 100.0);
    // A width this large would otherwise ask for millions of ticks; the list ends at a thousand.
    EXPECT_EQ(MakeRulerScale(kUnitPoints, 4.0, 0.0, 1e9).ticks.size(), 1000u);
    EXPECT_TRUE(MakeRulerScale(kUnitInches, 0.0, 0.0, 500.0).ticks.empty()) << "no zoom, no scale";
}

// Default stops are multiples of the given width that lie strictly beyond both the first line's
// start and the last set tab, for as long as the predicate accepts them. With half an inch and a
// limit of three halves, the stops are one and two halves, since the limit itself is refused.
TEST(RulerScaleTest, DefaultTabStopsFollowTheLastTab)
{
    const auto all = [](int32_t) { return true; };
    const auto upTo = [](int32_t limit) { return [limit](int32_t stop) { return stop < limit; }; };
    const int32_t half = kInch / 2;
    EXPECT_EQ(DefaultTabStops(half, 0, 0, {}, upTo(3 * half)), (std::vector<int32_t>{half, 2 * half}));
    EXPECT_EQ(DefaultTabStops(half, 0, 0, {half}, upTo(3 * half)), (std::vector<int32_t>{2 * half}))
        << "a tab stop exactly on a default one pushes the defaults on";
    // Left indent and first line indent add up to two halves, and a stop exactly there does not
    // count, so the first is at three.
    EXPECT_EQ(DefaultTabStops(half, half, half, {}, upTo(4 * half)), (std::vector<int32_t>{3 * half}))
        << "beyond the first line";
    EXPECT_EQ(DefaultTabStops(half, 0, -half, {}, upTo(2 * half)), (std::vector<int32_t>{half}))
        << "a hanging first line counts as none";
    // The predicate here accepts any stop, so a width of zero has to be caught before the loop,
    // which would otherwise never end.
    EXPECT_TRUE(DefaultTabStops(0, 0, 0, {}, all).empty());
}

TEST(RulerMarksTest, ScaleNumbersShown)
{
    // Zero is a multiple of any interval, yet the scale's origin carries no number.
    EXPECT_FALSE(ScaleNumberShown(0, 1));
    EXPECT_TRUE(ScaleNumberShown(1, 1));
    // A number shows when the interval divides it: 4 does not fit an interval of 3, 6 does.
    EXPECT_FALSE(ScaleNumberShown(4, 3));
    EXPECT_TRUE(ScaleNumberShown(6, 3));
}

// A disabled classic mark is grey 0x80 in both appearances, an enabled one
// black, or grey 0xC0 in dark mode; the background is white, or the look's
// own dark colour.
TEST(RulerMarksTest, ColoursFollowTheAppearance)
{
    struct Case
    {
        bool dark;
        bool disabled;
        QRgb mark;
        QRgb classicBackground;
        QRgb blueBackground;
    };
    const Case cases[] = {
        {false, false, 0x000000, 0xFFFFFF, 0xFFFFFF},
        {false, true, 0x808080, 0xFFFFFF, 0xFFFFFF},
        {true, false, 0xC0C0C0, 0x303030, 0x292947},
        {true, true, 0x808080, 0x303030, 0x292947},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "dark " << c.dark << " disabled " << c.disabled);
        // The appearance applies to the whole process, so the last line of the test sets the light
        // one again for the tests that follow.
        ApplyAppearance(c.dark);
        QImage image(40, 20, QImage::Format_RGB32);
        // Green is none of the expected colours, so a spot left unpainted fails the comparison.
        image.fill(Qt::green);
        QPainter painter(&image);
        // The left half of the image takes the classic background, the right half the blue look's.
        DrawBaseRulerBackground(&painter, false, QRectF(0, 0, 20, 20));
        DrawBaseRulerBackground(&painter, true, QRectF(20, 0, 20, 20));
        QPainterPath path;
        DrawRulerMark(&painter, kMarkLeftIndent, &path, c.disabled, QRectF(0, 0, 10, 10));
        // One past the last kind; the pixel at (2, 18) then has to keep the background's colour.
        DrawRulerMark(&painter, kMarkBarTab + 1, &path, c.disabled, QRectF(0, 10, 10, 10));
        painter.end();
        // The mask drops the alpha byte, which pixel() fills in and the expected values leave out.
        EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, c.mark);
        EXPECT_EQ(image.pixel(15, 15) & 0xFFFFFF, c.classicBackground);
        EXPECT_EQ(image.pixel(2, 18) & 0xFFFFFF, c.classicBackground) << "an unknown kind draws nothing";
        EXPECT_EQ(image.pixel(30, 10) & 0xFFFFFF, c.blueBackground);
    }
    ApplyAppearance(false);
}

TEST_F(LBRulerViewTest, MarksStandAtTheIndentsAndTabs)
{
    Show(Paragraph({kInch, kInch / 2, kInch, {TabWord(2 * kInch, 1)}}));
    const LBRulerView::Rectangles rects = Layout();
    // The text starts at x 20 and an inch is 72 points: the left indent is at 20 + 72 = 92, the
    // first line half an inch further at 128, and the centre tab at 20 + 144 = 164 with its 8
    // points set around it.
    EXPECT_EQ(rects[LBRulerView::kLeftIndent], QRectF(92, 30, 5, 5));
    EXPECT_EQ(rects[LBRulerView::kFirstIndent], QRectF(128, 24, 5, 5));
    EXPECT_EQ(rects[LBRulerView::kRightIndent], QRectF(20 + 432 - 6 - 72 + 1, 24, 6, 11));
    EXPECT_EQ(ruler->tabRect(Tabs().value(0).toMap(), rects[LBRulerView::kTabBand]), QRectF(164 - 4, 24, 8, 9))
        << "a centre tab";
    // The first line left of the text's edge shows at the left indent.
    ParagraphSetting hanging{kInch / 4, -kInch, 0, {}};
    window.reset();
    ruler.reset();
    Show(Paragraph(hanging));
    // The left indent is 20 + 18 = 38. The first line would be 72 points left of that, at -34, so
    // its mark is held at 38.
    EXPECT_EQ(Layout()[LBRulerView::kFirstIndent].x(), 38);
}

// A click 5 points left of the margin band counts at its edge; 7 points left
// hits nothing.
TEST_F(LBRulerViewTest, ClicksBesideTheBands)
{
    Show(Paragraph({kInch, 0, 0, {}}));
    LBRulerView::Rectangles rects;
    EXPECT_EQ(ruler->identifyMouse(QPointF(15, 30), &rects), LBRulerView::kNewTab);
    EXPECT_EQ(ruler->identifyMouse(QPointF(13, 30), &rects), LBRulerView::kNothing);
    // A y of 5 falls in the scale row, which covers 0 to 13.
    EXPECT_EQ(ruler->identifyMouse(QPointF(200, 5), &rects), LBRulerView::kParagraphArea);
    // The point lies in the tab band as well as in the left indent's mark at (92, 30); the mark
    // wins, or it could not be dragged.
    EXPECT_EQ(ruler->identifyMouse(QPointF(93, 32), &rects), LBRulerView::kLeftIndent);
}

// A click on the empty tab band adds a left tab stop there, snapped by the
// unit unless Command (Ctrl) is held.
TEST_F(LBRulerViewTest, NewTabSnapsByTheUnit)
{
    struct Case
    {
        int32_t units;
        Qt::KeyboardModifiers modifiers;
        // The click at 120 is 100 points from the text's edge. Its 846,666 EMU are 7.4 eighths of
        // an inch, 23.5 millimetres or 66.7 points, and snap to 7, 24 and 67; the millimetre unit
        // snaps to points.
        int32_t position;
    };
    // 100 points at zoom 1.5 is 846,666 EMU.
    const Case cases[] = {
        {kUnitInches, Qt::NoModifier, 7 * kEighth},
        {kUnitCentimetres, Qt::NoModifier, 24 * 36000},
        {kUnitPoints, Qt::NoModifier, 67 * 12700},
        {kUnitMillimetres, Qt::NoModifier, 67 * 12700},
        {kUnitInches, Qt::ControlModifier, 846666},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.units << " modifiers " << int(c.modifiers));
        Show(Paragraph({}));
        delegate.units = c.units;
        delegate.zoom = 1.5;
        const uint32_t steps = UndoSteps();
        // The empty path makes this a click: press and release at one point.
        Drag(QPoint(120, 30), {}, c.modifiers);
        const QVariantList tabs = Tabs();
        ASSERT_EQ(tabs.size(), 1);
        EXPECT_EQ(tabs[0].toMap().value("pos").toInt(), c.position);
        EXPECT_EQ(tabs[0].toMap().value("t_align").toInt(), 0);
        EXPECT_EQ(UndoSteps(), steps + 1);
        EXPECT_EQ(UndoTitle(), "Undo Formatting");
        window->undo();
        EXPECT_TRUE(Tabs().isEmpty());
        ruler.reset();
        window.reset();
    }
}

// A tab dragged off the ruler is removed at once and comes back when dragged
// back; released off the ruler it stays removed.
TEST_F(LBRulerViewTest, TabDraggedOffTheRulerIsRemoved)
{
    Show(Paragraph({0, 0, 0, {TabWord(kInch, 0)}}));
    const uint32_t steps = UndoSteps();
    // The tab at one inch stands at 20 + 72 = 92, so this press takes hold of it.
    QTest::mousePress(ruler.get(), Qt::LeftButton, Qt::NoModifier, QPoint(93, 30));
    EXPECT_EQ(ruler->dragIndex(), uint64_t(LBRulerView::kFirstTab));
    // The ruler is 36 points high, so a y of 60 is below it, and the tab leaves the document
    // before the button is released.
    Move(QPoint(93, 60), Qt::NoModifier);
    EXPECT_TRUE(Tabs().isEmpty());
    EXPECT_EQ(ruler->currentPosition(), LBRulerView::kNoReadout) << "no readout off the ruler";
    // This is 145 points from the text's edge, which snaps to sixteen eighths of an inch: two
    // inches, or 144 points.
    Move(QPoint(165, 30), Qt::NoModifier);
    ASSERT_EQ(Tabs().size(), 1);
    EXPECT_EQ(Tabs()[0].toMap().value("pos").toInt(), 2 * kInch) << "back, at the mouse";
    EXPECT_EQ(ruler->readoutText(), "144 pt") << "in the application's unit";
    Move(QPoint(165, -10), Qt::NoModifier);
    QTest::mouseRelease(ruler.get(), Qt::LeftButton, Qt::NoModifier, QPoint(165, -10));
    EXPECT_TRUE(Tabs().isEmpty());
    EXPECT_FALSE(g_rulerIsDragging);
    // Taking the tab out, putting it back and taking it out again still count as one step, so a
    // single undo brings back the tab at its first position.
    EXPECT_EQ(UndoSteps(), steps + 1);
    window->undo();
    ASSERT_EQ(Tabs().size(), 1);
    EXPECT_EQ(Tabs()[0].toMap().value("pos").toInt(), kInch);
}

// The indents keep an inch between them, counting a first line that stands
// right of the left indent.
TEST_F(LBRulerViewTest, IndentsStopAnInchApart)
{
    struct Case
    {
        const char *name;
        ParagraphSetting paragraph;
        QPoint press;
        QPoint to;
        Qt::KeyboardModifiers modifiers;
        // The indents expected after the drag, in EMU. The text is six inches wide, so the left
        // indent stops at five, and the first line gets minus five to stay at the edge. When
        // Option moves both, the first line is half an inch further right and is the one that
        // stops at five, which leaves 4.5 for the left indent.
        int32_t left, first, right;
    };
    const Case cases[] = {
        {"left indent, the first line staying", {0, 0, 0, {}}, {21, 32}, {480, 32}, Qt::NoModifier, 5 * kInch,
         -5 * kInch, 0},
        {"left indent before a right indent", {0, 0, kInch, {}}, {21, 32}, {480, 32}, Qt::NoModifier,
         4 * kInch, -4 * kInch, kInch},
        {"left indent keeps the first line in place", {0, kInch / 2, 0, {}}, {21, 32}, {480, 32}, Qt::NoModifier,
         5 * kInch, kInch / 2 - 5 * kInch, 0},
        {"left indent with the first line (Option)", {0, kInch / 2, 0, {}}, {21, 32}, {480, 32}, Qt::AltModifier,
         4 * kInch + kInch / 2, kInch / 2, 0},
        {"right indent", {kInch, kInch / 2, 0, {}}, {449, 30}, {25, 30}, Qt::NoModifier, kInch, kInch / 2,
         3 * kInch + kInch / 2},
        {"first line down to the text's edge", {kInch, kInch / 2, 0, {}}, {129, 26}, {5, 26}, Qt::NoModifier, kInch,
         -kInch, 0},
        {"released off the ruler, as it was", {0, kInch / 2, 0, {}}, {21, 32}, {200, 80}, Qt::NoModifier, 0,
         kInch / 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Show(Paragraph(c.paragraph));
        const uint32_t steps = UndoSteps();
        // The first move stays at the press height, so the drag is under way on the ruler before
        // it goes to its end point, which may lie outside.
        Drag(c.press, {QPoint(200, c.press.y()), c.to}, c.modifiers);
        const QVariantMap keys = ParagraphKeys();
        EXPECT_EQ(keys.value("indent_l").toInt(), c.left);
        EXPECT_EQ(keys.value("indent1").toInt(), c.first);
        EXPECT_EQ(keys.value("indent_r").toInt(), c.right);
        // This holds for the drag released off the ruler too: it restores the indents but still
        // leaves a step.
        EXPECT_EQ(UndoSteps(), steps + 1) << "one step for the drag";
        EXPECT_EQ(UndoTitle(), "Undo Formatting");
        window->undo();
        EXPECT_EQ(ParagraphKeys().value("indent_l").toInt(), c.paragraph.left);
        EXPECT_EQ(ParagraphKeys().value("indent1").toInt(), c.paragraph.first);
        ruler.reset();
        window.reset();
    }
}

TEST_F(LBRulerViewTest, DoubleClickOnATabStartsNoDrag)
{
    Show(Paragraph({0, 0, 0, {TabWord(kInch, 0)}}));
    QTest::mouseDClick(ruler.get(), Qt::LeftButton, Qt::NoModifier, QPoint(93, 30));
    EXPECT_EQ(delegate.doubleClicks, 1);
    // Zero means that no mark is held; a press on the first tab would give kFirstTab.
    EXPECT_EQ(ruler->dragIndex(), 0u);
    EXPECT_EQ(Tabs().size(), 1);
}

TEST_F(LBRulerViewTest, TabMenuChangesTheAlignment)
{
    Show(Paragraph({0, 0, 0, {TabWord(kInch, 0)}}));
    // The tab band is empty at this point, and there is no menu without a tab under the mouse.
    EXPECT_EQ(ruler->menuForEvent(QPointF(300, 30)), nullptr);
    const std::unique_ptr<QMenu> menu = ruler->menuForEvent(QPointF(93, 30));
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[1]->text(), "Center");
    EXPECT_TRUE(items[0]->isChecked());
    // The items follow the order of the alignment codes, 0 to 4, so the third one sets 2.
    items[2]->trigger();
    EXPECT_EQ(Tabs().value(0).toMap().value("t_align").toInt(), 2) << "a right tab";
}

// In a table the ruler shows the table's left edge and column boundaries;
// dragging a boundary is one "Resize Column" step in whole percents.
TEST_F(LBRulerViewTest, ColumnBoundaryDragIsOneStep)
{
    Show(TwoColumnTable(true));
    // Puts the caret inside the first cell; the ruler works from the selection and shows the
    // table's marks for a caret in the table.
    SelectCpsCore(doc(), CurrentPane(doc()), kBodyStart + 2, kBodyStart + 2, false, false);
    const LBRulerView::Rectangles rects = Layout();
    ASSERT_FALSE(rects[LBRulerView::kTableLeft].isEmpty());
    ASSERT_FALSE(rects[LBRulerView::kFirstColumn].isEmpty());
    EXPECT_EQ(rects[LBRulerView::kTableRight], rects[LBRulerView::kFirstColumn + 1]) << "autofit";
    EXPECT_TRUE(rects[LBRulerView::kFirstColumn + 2].isEmpty());
    const uint32_t steps = UndoSteps();
    const QPoint boundary = rects[LBRulerView::kFirstColumn].center().toPoint();
    Drag(boundary, {boundary + QPoint(10, 0), boundary + QPoint(31, 0)});
    // Filled anew from the document, so the checks see the stored table and not the ruler's
    // layout.
    TableProperties table{};
    FetchTable(doc(), kBodyStart + 2, nullptr, nullptr, &table);
    EXPECT_GT(table.columnWidths[0], 635000);
    EXPECT_EQ(table.columnWidths[0] % 12700, 0) << "whole percents";
    // What the first column gains the second loses, so the shares still add up to the whole.
    EXPECT_EQ(table.columnWidths[0] + table.columnWidths[1], 1270000);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(UndoTitle(), "Undo Resize Column");
}

// The last column boundary of an autofit table is not a column to resize:
// the mouse there takes the table's right edge.
TEST_F(LBRulerViewTest, LastColumnOfAnAutofitTableRefusesADrag)
{
    Show(TwoColumnTable(true));
    SelectCpsCore(doc(), CurrentPane(doc()), kBodyStart + 2, kBodyStart + 2, false, false);
    const LBRulerView::Rectangles rects = Layout();
    const QPoint last = rects[LBRulerView::kFirstColumn + 1].center().toPoint();
    LBRulerView::Rectangles hit;
    // Both rectangles cover this point, as the column test above shows for an autofit table, and
    // the table's edge is the one chosen.
    EXPECT_EQ(ruler->identifyMouse(QPointF(last), &hit), LBRulerView::kTableRight);
    const uint32_t steps = UndoSteps();
    // Thirty-six points to the left are half an inch, which becomes the table's right margin.
    Drag(last, {last - QPoint(36, 0)});
    TableProperties table{};
    FetchTable(doc(), kBodyStart + 2, nullptr, nullptr, &table);
    EXPECT_EQ(table.columnWidths[0], 635000) << "the columns keep their shares";
    EXPECT_EQ(table.rightMargin, kInch / 2) << "the right edge moved by half an inch";
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(UndoTitle(), "Undo Table Properties");
}

TEST_F(LBRulerViewTest, TableLeftEdgeDragIsOneStep)
{
    Show(TwoColumnTable(false));
    SelectCpsCore(doc(), CurrentPane(doc()), kBodyStart + 2, kBodyStart + 2, false, false);
    const LBRulerView::Rectangles rects = Layout();
    EXPECT_TRUE(rects[LBRulerView::kTableRight].isEmpty()) << "not autofit";
    // One point right and four down from the corner, to be inside the mark and not on its border.
    const QPoint edge = rects[LBRulerView::kTableLeft].topLeft().toPoint() + QPoint(1, 4);
    const uint32_t steps = UndoSteps();
    // The end point is 72 points from the press, so the margin grows by one inch, whatever the
    // press's own distance from the edge.
    Drag(edge, {edge + QPoint(30, 0), edge + QPoint(72, 0)});
    TableProperties table{};
    FetchTable(doc(), kBodyStart + 2, nullptr, nullptr, &table);
    EXPECT_EQ(table.leftMargin, kInch);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(UndoTitle(), "Undo Table Properties");
}

// Both looks at zoom 1 and 2 against the reference pictures in
// tests/fixtures/ui/.
TEST_F(LBRulerViewTest, LooksMatchTheReferences)
{
    struct Case
    {
        bool blue;
        double zoom;
        const char *name;
    };
    const Case cases[] = {
        {false, 1.0, "ruler-classic-1.png"},
        {false, 2.0, "ruler-classic-2.png"},
        {true, 1.0, "ruler-blue-1.png"},
        {true, 2.0, "ruler-blue-2.png"},
    };
    // One tab of each alignment, 0 to 4, half an inch apart, so that a picture shows the five tab
    // marks side by side.
    ParagraphSetting setting{kInch / 4, kInch / 4, kInch / 2,
                             {TabWord(kInch + kInch / 2, 0), TabWord(2 * kInch, 1), TabWord(2 * kInch + kInch / 2, 2),
                              TabWord(3 * kInch, 3), TabWord(3 * kInch + kInch / 2, 4)}};
    Show(Paragraph(setting));
    // The last set tab is at 3.5 inches, so the default stops appear after it, within the five
    // inches set below.
    doc()->docProps.defaultTabWidth = kInch / 2;
    delegate.lineWidth = 5 * kInch;
    // At zoom 1 the text area ends at 20 + 360 = 380 and fits; at zoom 2 it runs past the right
    // edge and is cut off there.
    ruler->resize(420, 36);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.blue = c.blue;
        delegate.zoom = c.zoom;
        // grab() draws the widget at once with the delegate's current values, so one ruler serves
        // for the four pictures. The fixed format leaves out differences in alpha and pixel
        // layout.
        const QImage shot = ruler->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ExpectLikeReference(shot, QStringLiteral(QUILO_FIXTURES_DIR "/ui/") + c.name,
                            QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + c.name);
    }
}

// The ruler follows the text view that takes it, and lets go of a document
// that closes: it then refuses the mouse.
TEST_F(LBRulerViewTest, FollowsItsOwnerAndLetsGoOfAClosingDocument)
{
    Show(Paragraph({}));
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    QObject pageView;
    // The sender of this notification names the ruler's new owner; a plain QObject is not a text
    // view, so the ruler lets go of the one it had.
    center.postNotification(QStringLiteral("lmb.rulerOwner"), &pageView);
    EXPECT_EQ(ruler->contentView(), nullptr) << "not a text view";
    EXPECT_EQ(ruler->document(), nullptr);
    // The sender travels as a bare pointer, as the address of an int does below, so it must be the
    // view's QObject address for the ruler to turn it back into an object.
    center.postNotification(QStringLiteral("lmb.rulerOwner"), static_cast<QObject *>(window->view()));
    EXPECT_EQ(ruler->contentView(), window->view());
    EXPECT_EQ(ruler->document(), window->document());

    int otherDocument = 0;
    center.postNotification(kDocClosingNotification, &otherDocument);
    EXPECT_EQ(ruler->document(), window->document()) << "another document closed";
    // The closing document is named by the "doc" entry, here with no sender at all; it has to be
    // stored as a void pointer to be read back as one.
    center.postNotification(kDocClosingNotification, nullptr,
                            {{QStringLiteral("doc"), QVariant::fromValue<void *>(window->document())}});
    EXPECT_EQ(ruler->document(), nullptr);
    EXPECT_EQ(ruler->delegate(), nullptr);
    Drag(QPoint(120, 30), {QPoint(140, 30)});
    EXPECT_EQ(ruler->dragIndex(), 0u);
    // Tabs() asks the fixture's delegate, which still has the view, so this reads the real
    // document and shows that the drag added nothing.
    EXPECT_TRUE(Tabs().isEmpty());
}
