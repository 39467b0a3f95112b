#include "ShownBridgeTest.h"

#include "BWArrayCP.h"
#include "TestDocuments.h"
#include "edit/insertText.h"
#include "layout/draftLayout.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "panes/select.h"
#include "properties/propertyFetch.h"

void ShownBridgeTest::SetUp()
{
    StartedEngineTest::SetUp();
    SetLumaretHost(&recorder);
    SetLBTextServices(&services);
}

void ShownBridgeTest::TearDown()
{
    document.reset();
    SetLBTextServices(nullptr);
    SetLumaretHost(nullptr);
}

LBDocument *ShownBridgeTest::Show(const std::u16string &body, const QRectF &viewRect)
{
    recorder.viewRect = viewRect;
    document = LBDocument::create();
    LumaretDoc *engine = document->lumaretDoc();
    engine->window = &view;
    engine->docProps.ignoreMargins = 1;
    PropertyRecord record;
    FetchCharProps(engine, kBodyStart, nullptr, &record);
    DocRange range{engine, kBodyStart, kBodyStart};
    const int32_t length = int32_t(body.size()) - (!body.empty() && body.back() == u'\n' ? 1 : 0);
    EXPECT_TRUE(InsertNewText(&range, body.data(), length, record.props.charProps, 0, false));
    Pane *shown = CurrentPane(engine);
    shown->hostView = &view;
    shown->paneReady = 1;
    shown->displayStart = kBodyStart;
    document->setLoading(false);
    EXPECT_TRUE(CalculateLines(engine, shown, nullptr));
    SelectCpsCore(engine, kBodyStart, kBodyStart, false, false);
    recorder.ForgetViewCalls();
    return document.get();
}

Pane *ShownBridgeTest::pane() const
{
    return CurrentPane(document->lumaretDoc());
}

QPointF ShownBridgeTest::PointAt(int32_t cp) const
{
    PointLocator locator;
    locator.doc = document->lumaretDoc();
    locator.pane = pane();
    locator.cp = cp;
    QRectF rect;
    EXPECT_TRUE(GetRectContainingCp(&locator, false, &rect)) << "cp " << cp;
    return {rect.left() + rect.width() / 4.0, rect.top() + rect.height() / 2.0};
}

QRectF ShownBridgeTest::LineFrameOf(int32_t cp) const
{
    const BWArrayCP *lines = pane()->displayLines;
    const DisplayLine line = lines->valueAt<DisplayLine>(_SafeIndexOfCp(lines, cp, false));
    return {line.frame[0], line.frame[1], line.frame[2], line.frame[3]};
}
