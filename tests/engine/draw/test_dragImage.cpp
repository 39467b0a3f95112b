#include "../views/DraftViewTest.h"

#include "ImageCompare.h"
#include "LBPaneEditor.h"
#include "LayoutDocuments.h"
#include "draw/dragImage.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "properties/property.h"
#include "properties/propertyRecords.h"

#include "BWArrayCP.h"

#include <QPainter>

namespace DragImageTests {

class DragImageTest : public DraftViewTest
{
protected:
    LBPaneEditor &editor() { return *view->editor(); }
    QRectF DragRect() const { return RectForDragImage(doc(), pane()); }
    // The drag image drawn at its place on a white canvas as large as the view (points).
    QImage Canvas() const
    {
        QImage image(view->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawDragImage(&painter, doc(), pane(), DragRect());
        return image;
    }
    // The box of the canvas's pixels that are not white.
    static QRect InkBox(const QImage &image)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    // The frame in points of the laid-out line that holds the body offset.
    QRectF Line(int32_t offset) const
    {
        const DisplayLines lines = pane()->displayLines;
        const DisplayLine line = lines.valueAt(lines->indexOfCp(kBodyStart + offset));
        return {line.frame[0], line.frame[1], line.frame[2], line.frame[3]};
    }
    // The left of the character at the body offset, in points.
    double XOf(int32_t offset) const { return view->textRect(kBodyStart + offset, kBodyStart + offset, false).x()
                                              / view->pointScale(); }
    void ExpectLikeReference(const QImage &image, const QString &name) const
    {
        ::ExpectLikeReference(image, QStringLiteral(QUILO_FIXTURES_DIR "/ui/") + name,
                              QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + name);
    }
    // A table of two rows of two cells, "ab" "cd" / "ef" "gh", after a line "x".
    void ShowTable()
    {
        Show(u"x\n");
        editor().setSelection(kBodyStart + 2, 0);
        editor().insertNewTableRows(2, 2, 0);
        for (const char *text : {"ab", "cd", "ef", "gh"}) {
            if (text[0] != 'a')
                editor().insertOrObeyTab(false);
            editor().insert(QString::fromLatin1(text), true, false);
        }
    }
    int32_t OffsetOf(const std::u16string &text) const { return int32_t(Body().find(text)); }
};

TEST_F(DragImageTest, TextFromTheMiddleOfALineToTheMiddleOfTheNext)
{
    Show(u"one two\nthree four\n");
    Select(4, 13);
    const QRectF rect = DragRect();
    EXPECT_NEAR(rect.left(), XOf(8), 0.01) << "from the second line's start";
    EXPECT_DOUBLE_EQ(rect.top(), Line(0).top());
    EXPECT_DOUBLE_EQ(rect.bottom(), Line(8).bottom());
    EXPECT_GE(rect.right(), XOf(13) - 0.01);
    // Only the selected characters show: "two" and "three", not "one" nor "four".
    const QImage canvas = Canvas();
    const QRect ink = InkBox(canvas);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(rect.toAlignedRect().adjusted(-1, -1, 1, 1).contains(ink));
    EXPECT_LT(ink.left(), int(XOf(4))) << "the second line's start shows";
    EXPECT_GE(ink.right(), int(XOf(5))) << "the first line's selected end shows";
    ExpectLikeReference(canvas.copy(rect.toAlignedRect()), QStringLiteral("drag-image-two-lines.png"));
}

TEST_F(DragImageTest, SelectionToAParagraphEndEndsWithItsLine)
{
    Show(u"one two\nthree\n");
    Select(4, 8);
    const QRectF rect = DragRect();
    EXPECT_NEAR(rect.left(), XOf(4), 0.01);
    EXPECT_NEAR(rect.right(), XOf(7), 0.01) << "to the line's content end";
    EXPECT_DOUBLE_EQ(rect.bottom(), Line(0).bottom()) << "the next line takes no part";
}

TEST_F(DragImageTest, ListMarkersNeverShow)
{
    Show(u"one\ntwo\n");
    editor().setSelection(kBodyStart, 7);
    PropertyRecord list;
    document->getDefaultProps(&list, u'*');
    editor().insertList(&list);
    const int32_t two = OffsetOf(u"two");
    Select(two, two + 3);
    const QRectF rect = DragRect();
    const QRect ink = InkBox(Canvas());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), int(rect.left()) - 1) << "nothing left of the text, where the marker stands";
}

TEST_F(DragImageTest, TableSelectionsTakeACellsLinesOrTheWholeRow)
{
    ShowTable();
    const int32_t cd = OffsetOf(u"cd");
    Select(cd, cd + 2);
    const QRectF cell = DragRect();
    ASSERT_GT(cell.width(), 0);
    EXPECT_GT(cell.left(), view->width() / view->pointScale() / 3) << "the second column's cell";
    const QImage cellCanvas = Canvas();
    EXPECT_TRUE(cell.toAlignedRect().adjusted(-1, -1, 1, 1).contains(InkBox(cellCanvas)));

    // The first row whole, from its start kink to its end kink.
    KnotInfo row{};
    ASSERT_TRUE(FetchKnot(doc(), kBodyStart + OffsetOf(u"ab"), &row, kKnotRow));
    Select(row.firstCp - kBodyStart, row.limitCp - kBodyStart);
    const QRectF whole = DragRect();
    EXPECT_LT(whole.left(), cell.left());
    EXPECT_GE(whole.right(), cell.right());
    ExpectLikeReference(Canvas().copy(whole.toAlignedRect()), QStringLiteral("drag-image-table-row.png"));

    // From one cell into the next row: neither a cell nor whole rows.
    const int32_t ef = OffsetOf(u"ef");
    Select(cd, ef + 1);
    EXPECT_TRUE(DragRect().isNull());
    EXPECT_TRUE(InkBox(Canvas()).isEmpty());
}

TEST_F(DragImageTest, SelectedPictureGivesThePictureInsideItsBorder)
{
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "framed" : "plain");
        Show(u"ab\n");
        editor().setSelection(kBodyStart + 1, 0);
        editor().insertPictureWithIndex(AddPicture(doc(), {40, 20}, Qt::red));
        if (framed) {
            PropertyRecord frame;
            SetBaseProperties(kPropFrame, &frame);
            frame.props.frameProps.border = {kBorderBox, 0, Emu(2), 0, 0, Kolor(0x64FF0000u), kNoKolor, kNoKolor};
            auto *kink = static_cast<KinkEntry *>(doc()->knots->entryAtIndex(doc()->knots->indexOfCp(kBodyStart + 1)));
            kink->propertyIndex = IndexForProperties(doc(), frame);
        }
        Select(1, 2);
        EXPECT_EQ(DragRect().size(), QSizeF(40, 20));
    }
}

TEST_F(DragImageTest, SelectionOutOfViewHasNothingToDrag)
{
    std::u16string body;
    for (int i = 0; i < 40; ++i)
        body += u"line\n";
    Show(body);
    Select(39 * 5, 39 * 5 + 4);
    EXPECT_TRUE(DragRect().isNull());
    Select(0, 4);
    EXPECT_FALSE(DragRect().isNull());
}

} // namespace DragImageTests
