/*
 * Lays out a document in a pane without a real window: a recording host supplies the view's
 * rectangle and notes the calls made to the view. Show prepares the document and pane, calculates
 * the lines and sets the selection, in that order. The geometry helpers read the resulting layout,
 * so they need a document that has been shown.
 */
#include "ShownBridgeTest.h"

#include "BWArrayCP.h"
#include "TestDocuments.h"
#include "layout/draftLayout.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "panes/select.h"

void ShownBridgeTest::SetUp()
{
    StartedEngineTest::SetUp();
    SetLumaretHost(&recorder);
    SetLBTextServices(&services);
}

void ShownBridgeTest::TearDown()
{
    documentEditor.reset();
    document.reset();
    SetLBTextServices(nullptr);
    SetLumaretHost(nullptr);
}

LBDocument *ShownBridgeTest::Show(const std::u16string &body, const QRectF &viewRect)
{
    recorder.viewRect = viewRect;
    documentEditor.reset();
    document = LBDocument::create();
    LumaretDoc *engine = document->lumaretDoc();
    engine->window = &view;
    engine->docProps.ignoreMargins = 1;
    EXPECT_TRUE(InsertBodyText(engine, body));
    Pane *shown = CurrentPane(engine);
    // The pane gets its view, ready flag and first displayed cp before the lines are calculated
    // for it.
    shown->hostView = &view;
    shown->paneReady = 1;
    shown->displayStart = kBodyStart;
    document->setLoading(false);
    EXPECT_TRUE(CalculateLines(engine, shown, nullptr));
    SelectCpsCore(engine, shown, kBodyStart, kBodyStart, false, false);
    // Forgets the calls caused by the setup, so that a test sees only those of its own actions.
    recorder.ForgetViewCalls();
    return document.get();
}

Pane *ShownBridgeTest::pane() const
{
    return CurrentPane(document->lumaretDoc());
}

LBPaneEditor &ShownBridgeTest::editor()
{
    if (!documentEditor)
        documentEditor.emplace(*document, pane());
    return *documentEditor;
}

QPointF ShownBridgeTest::PointAt(int32_t cp) const
{
    PointLocator locator;
    locator.doc = document->lumaretDoc();
    locator.pane = pane();
    locator.cp = cp;
    QRectF rect;
    EXPECT_TRUE(GetRectContainingCp(&locator, false, &rect)) << "cp " << cp;
    // A quarter of the width keeps the point nearer the left edge than the right. A character at
    // left 10, top 0, width 8 and height 20 gives the point (12, 10).
    return {rect.left() + rect.width() / 4.0, rect.top() + rect.height() / 2.0};
}

QRectF ShownBridgeTest::LineFrameOf(int32_t cp) const
{
    const DisplayLines lines = pane()->displayLines;
    const DisplayLine line = lines.valueAt(_SafeIndexOfCp(lines, cp, false));
    // The four frame values are passed on as left, top, width and height.
    return {line.frame[0], line.frame[1], line.frame[2], line.frame[3]};
}
