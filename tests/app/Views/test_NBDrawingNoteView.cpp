#include "Model/NBDrawingNote.h"
#include "Views/NBDrawingNoteView.h"

#include <QImage>

#include <gtest/gtest.h>

namespace test_NBDrawingNoteViewTests {

std::shared_ptr<NBDrawingNote> Drawing(int32_t type, const QList<QPointF> &points, const QSizeF &nativeSize)
{
    auto note = std::make_shared<NBDrawingNote>(QStringLiteral("0D0D0D0D-0000-0000-0000-000000000002"));
    note->setDrawingType(type);
    for (int index = 0; index < points.size(); ++index)
        note->setPoint(points[index], uint64_t(index));
    note->setNativeSize(nativeSize);
    note->setRotatedRect(QRectF(QPointF(0, 0), nativeSize));
    note->setFrame(QRectF(QPointF(20, 30), nativeSize));
    return note;
}

TEST(NBDrawingNoteView, ClicksFindTheStrokeNotTheBox)
{
    struct Case
    {
        const char *name;
        int32_t type;
        QList<QPointF> points;
        QPointF click;
        bool hit;
    } cases[] = {
        {"on a thin diagonal line", kDrawingLine, {{0, 0}, {100, 100}}, {50, 50}, true},
        {"2.8 from it", kDrawingLine, {{0, 0}, {100, 100}}, {52, 48}, true},
        {"4.2 from it", kDrawingLine, {{0, 0}, {100, 100}}, {53, 47}, false},
        {"in the line's box, far from it", kDrawingLine, {{0, 0}, {100, 100}}, {90, 10}, false},
        {"near an open scribble", kDrawingLine, {{10, 10}, {90, 10}, {90, 90}}, {50, 12}, true},
        {"inside an open scribble's bend", kDrawingLine, {{10, 10}, {90, 10}, {90, 90}}, {60, 40}, false},
        {"inside a rectangle without colours", kDrawingRectangle, {{10, 10}, {90, 10}, {90, 90}, {10, 90}},
         {50, 50}, true},
        {"outside a triangle, inside its box", kDrawingTriangle, {{50, 0}, {100, 100}, {0, 100}}, {5, 5}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = Drawing(c.type, c.points, QSizeF(100, 100));
        NBDrawingNoteView view(note);
        view.drawingView()->resize(100, 100);
        EXPECT_EQ(view.drawingView()->isPointInDrawing(c.click), c.hit);
    }
}

TEST(NBDrawingNoteView, SizesComeFromTheNativeSize)
{
    struct Case
    {
        QSizeF native;
        QSizeF minimum;
    } cases[] = {
        {{120, 80}, {16, 16}},
        {{10, 80}, {10, 16}},
        {{120, 4}, {16, 4}},
    };
    for (const Case &c : cases) {
        const auto note = Drawing(kDrawingOval, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, c.native);
        NBDrawingNoteView view(note);
        EXPECT_EQ(view.bestSize(), c.native);
        EXPECT_EQ(view.minimumSize(), c.minimum);
        EXPECT_TRUE(view.canDragWithin());
    }
}

// The drawing view sits inside the page: its oval's shadow follows the
// oval, not the view's box.
TEST(NBDrawingNoteView, PaintsTheDrawingAndItsShadowInsideTheShadowsRoom)
{
    const auto note = Drawing(kDrawingOval, {{0, 0}, {60, 0}, {60, 40}, {0, 40}}, QSizeF(60, 40));
    note->setFillKolor(Kolor(0, 0, 255, 100));
    note->setShadowKolor(Kolor(0, 0, 0, 100));
    note->setShadowOffset(5);
    note->setShadowAngle(90);
    QWidget page;
    page.resize(200, 200);
    NBDrawingNoteView view(note);
    view.drawingView()->setParent(&page);
    view.drawingView()->setGeometry(50, 60, 70, 50);
    const QImage picture = page.grab().toImage();
    const QColor background = picture.pixelColor(2, 2);
    EXPECT_EQ(picture.pixelColor(50 + 35, 60 + 25), QColor(0, 0, 255));
    EXPECT_EQ(picture.pixelColor(50 + 2, 60 + 25), background) << "the shadow's room on the left stays empty";
    EXPECT_EQ(picture.pixelColor(50 + 67, 60 + 25), QColor(0, 0, 0)) << "the shadow falls to the right at 90 degrees";
    EXPECT_EQ(picture.pixelColor(50 + 68, 60 + 46), background) << "beyond the oval's corner there is no shadow";
}

} // namespace test_NBDrawingNoteViewTests
