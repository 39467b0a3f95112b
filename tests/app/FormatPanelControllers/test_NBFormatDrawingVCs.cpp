/*
 * Checks the outline, fill and shadow panels on drawings, and how their changes are gathered into
 * undo steps. A test adds drawings, shows the page, makes a panel and selects the drawings;
 * selecting posts the notice that fills the controls, so it comes before a control is used. What
 * the control then does is read back from the drawings, the undo count or the preferences. Beeps
 * are counted, since a shape that cannot be closed answers with one.
 */
#include "NotePanelFixture.h"

#include "FormatPanelControllers/NBFormatNoteDrawFillVC.h"
#include "FormatPanelControllers/NBFormatNoteDrawLineVC.h"
#include "FormatPanelControllers/NBFormatNoteDrawShadowVC.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBUndo.h"
#include "Views/NBColorWell.h"

#include "SystemBeep.h"
#include "bwMeasureControl.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>

namespace test_NBFormatDrawingVCsTests {

constexpr Kolor kRed{0x640000FFu};

// Drawings on the page in the views the application makes.
class DrawingPanelTest : public NotePanelTest
{
protected:
    void SetUp() override
    {
        NotePanelTest::SetUp();
        SetNoteViewMaker(nullptr);
        // The handler holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is gone.
        platform::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        platform::SetBeepHandler(nullptr);
        NotePanelTest::TearDown();
    }
    // The points are set in order from index 0. Native size, rotated rect and frame are all 100 by
    // 100, so the drawing is unscaled and later changes of the frame can be read off directly;
    // only the frame carries the place on the page.
    std::shared_ptr<NBDrawingNote> addDrawing(int32_t type, const QList<QPointF> &points, QPointF at)
    {
        auto note = std::dynamic_pointer_cast<NBDrawingNote>(page->createNote(QString(), kNoteTypeDrawing));
        note->setDrawingType(type);
        for (int index = 0; index < points.size(); ++index)
            note->setPoint(points[index], uint64_t(index));
        note->setNativeSize(QSizeF(100, 100));
        note->setRotatedRect(QRectF(0, 0, 100, 100));
        note->setFrame(QRectF(at, QSizeF(100, 100)));
        return note;
    }
    std::shared_ptr<NBDrawingNote> addRectangle(QPointF at)
    {
        return addDrawing(kDrawingRectangle, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, at);
    }
    int beeps = 0;
};

TEST_F(DrawingPanelTest, AMixedOutlineTurnsOnOnlyWhereItIsMissing)
{
    auto red = addRectangle(QPointF(20, 40));
    auto bare = addRectangle(QPointF(200, 40));
    red->setLineKolor(kRed);
    red->setLineWidth(3);
    red->setLineStyle(1);
    bare->setLineKolor(kNoKolor);
    showFocused(page);
    auto panel = makePanel<NBFormatNoteDrawLineVC>();
    select({red, bare});
    EXPECT_EQ(panel->outlineButton()->checkState(), Qt::PartiallyChecked);
    // With differing outlines the swatch shows no colour, not that of the first drawing.
    EXPECT_EQ(panel->outlineColorSwatch()->kolor(), kNoKolor);

    // A click on a mixed box turns it on. The red drawing keeps its colour and its width of 3,
    // while the bare one gets the defaults: black, width 1, style 0.
    panel->outlineButton()->click();

    EXPECT_EQ(red->lineKolor(), kRed);
    EXPECT_EQ(red->lineWidth(), 3);
    EXPECT_EQ(bare->lineKolor(), kDrawingBlack);
    EXPECT_EQ(bare->lineWidth(), 1);
    EXPECT_EQ(bare->lineStyle(), 0);
    EXPECT_EQ(panel->outlineButton()->checkState(), Qt::Checked);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Drawing Properties"));
}

TEST_F(DrawingPanelTest, AColourForDrawingsWithoutOutlineGivesThemOne)
{
    auto first = addRectangle(QPointF(20, 40));
    auto second = addRectangle(QPointF(200, 40));
    for (const auto &note : {first, second})
        note->setLineKolor(kNoKolor);
    showFocused(page);
    auto panel = makePanel<NBFormatNoteDrawLineVC>();
    select({first, second});
    // A colour alone would leave the outline undefined, so width 1 and style 0 are set along with
    // it.
    panel->outlineColorSwatch()->chooseKolor(kRed);
    for (const auto &note : {first, second}) {
        EXPECT_EQ(note->lineKolor(), kRed);
        EXPECT_EQ(note->lineWidth(), 1);
        EXPECT_EQ(note->lineStyle(), 0);
    }
}

// A drag over two drawings is one step; the next new drawing takes the width.
TEST_F(DrawingPanelTest, AThicknessDragIsOneStepAndBecomesTheDefault)
{
    auto first = addRectangle(QPointF(20, 40));
    auto second = addRectangle(QPointF(200, 40));
    showFocused(page);
    auto panel = makePanel<NBFormatNoteDrawLineVC>();
    select({first, second});
    const uint32_t before = steps();
    // Three slider values stand for one drag: the undo count rises by one, not by three or by one
    // for each drawing.
    for (const int width : {2, 4, 6})
        panel->thicknessSlider()->setValue(width);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(first->lineWidth(), 6);
    EXPECT_EQ(second->lineWidth(), 6);
    EXPECT_EQ(TestPreferences().lineWidth(), 6);
    EXPECT_EQ(measureValue(panel->thicknessField()), 6 * kEmuPerPoint);
}

TEST_F(DrawingPanelTest, WhatCanBeFilledAndClosed)
{
    struct Case {
        const char *name;
        QList<QPointF> points;
        bool canFill;
        bool closes;
    } cases[] = {
        {"an open straight line", {{0, 0}, {100, 100}}, false, false},
        {"a freehand line of 4 points", {{0, 0}, {50, 10}, {90, 60}, {20, 90}}, true, false},
        {"a freehand line of 5 points with distinct ends", {{0, 0}, {50, 10}, {90, 60}, {60, 90}, {20, 90}}, true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a page of its own, so the line is alone on it. The fixture's page is
        // replaced because makePanel reads it.
        page = addPage(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QSizeF(600, 800));
        auto line = addDrawing(kDrawingLine, c.points, QPointF(20, 40));
        showFocused(page);
        auto panel = makePanel<NBFormatNoteDrawFillVC>();
        select({line});
        EXPECT_EQ(panel->canFill(), c.canFill);
        EXPECT_EQ(panel->fillButton()->isEnabled(), c.canFill);
        beeps = 0;
        const uint64_t before = line->pointCount();
        panel->closeShape();
        // Closing appends a copy of the first point: five points become six, and the new one at
        // index 5 equals the one at index 0. A second attempt finds the ends equal, so it only
        // beeps.
        EXPECT_EQ(line->pointCount(), c.closes ? before + 1 : before);
        EXPECT_EQ(beeps, c.closes ? 0 : 1);
        if (c.closes) {
            EXPECT_EQ(line->pointAtIndex(before), line->pointAtIndex(0));
            panel->closeShape();
            EXPECT_EQ(beeps, 1);
        }
    }
}

TEST_F(DrawingPanelTest, ShadowGrowsTheFrameAndItsOffsetGrowsItMore)
{
    auto first = addRectangle(QPointF(20, 40));
    auto second = addRectangle(QPointF(200, 40));
    showFocused(page);
    auto panel = makePanel<NBFormatNoteDrawShadowVC>();
    select({first, second});
    panel->shadowButton()->click();
    for (const auto &note : {first, second}) {
        EXPECT_EQ(note->shadowKolor(), kDrawingBlack);
        EXPECT_EQ(note->shadowOffset(), 5);
        EXPECT_EQ(note->shadowBlur(), 3);
        // The frame grows by twice the offset: 100 + 2 * 5 = 110, and 116 for the offset of 8
        // below. The blur of 3 adds nothing here.
        EXPECT_EQ(note->frame().size(), QSizeF(110, 110));
    }
    typeInto(panel->offsetField(), QStringLiteral("8"));
    for (const auto &note : {first, second}) {
        EXPECT_EQ(note->shadowOffset(), 8);
        EXPECT_EQ(note->frame().size(), QSizeF(116, 116));
    }
    // Angles are stored unsigned within a full turn, so -90 becomes 270.
    typeInto(panel->angleField(), QStringLiteral("-90"));
    EXPECT_EQ(first->shadowAngle(), 270u);
    EXPECT_EQ(second->shadowAngle(), 270u);
}

// A selection notice opens a new step; changes between notices share one.
TEST_F(DrawingPanelTest, ASelectionNoticeStartsANewStep)
{
    // An open line with a corner in it, for which both the curve and the arrow buttons are shown.
    auto corner = addDrawing(kDrawingLine, {{0, 0}, {100, 0}, {100, 100}}, QPointF(20, 40));
    corner->setLineKolor(kRed);
    showFocused(page);
    auto line = makePanel<NBFormatNoteDrawLineVC>();
    select({corner});
    EXPECT_TRUE(line->curveButton()->isVisibleTo(line->view()));
    EXPECT_TRUE(line->arrowEndButton()->isVisibleTo(line->view()));
    const uint32_t before = steps();
    line->arrowEndButton()->click();
    line->curveButton()->click();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_TRUE(corner->arrowOnEnd());
    EXPECT_TRUE(corner->isCurved());
    // Selecting the same drawing again is enough to end the step, so the next click makes a second
    // one.
    select({corner});
    line->arrowStartButton()->click();
    EXPECT_EQ(steps(), before + 2);
    EXPECT_TRUE(corner->arrowOnStart());
}

} // namespace test_NBFormatDrawingVCsTests
