#include "DraftViewTest.h"

#include "Screenshots.h"

#include "TestDocuments.h"
#include "document/textFetch.h"
#include "edit/undoRecord.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "layout/draftLayout.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "panes/paneRecords.h"
#include "panes/select.h"

#include "BWArrayCP.h"

#include <QApplication>
#include <QPalette>
#include <QTest>

void RecordingViewService::plain()
{
    ++plains;
}

void DraftViewTest::SetUp()
{
    StartedEngineTest::SetUp();
    SetLumaretHost(&viewHost);
    SetLBTextServices(&services);
    g_lumaretConfig = LumaretConfig{};
}

void DraftViewTest::TearDown()
{
    EXPECT_FALSE(IsUndoPending());
    view.reset();
    viewHost.manager.clearUndo();
    document.reset();
    SetLBTextServices(nullptr);
    StartedEngineTest::TearDown();
}

void DraftViewTest::Show(const std::u16string &body)
{
    document = MakeDocument();
    ASSERT_TRUE(document);
    LumaretDoc *engine = document->lumaretDoc();
    engine->window = &window;
    engine->docProps.ignoreMargins = 1;
    ASSERT_TRUE(InsertBodyText(engine, body));
    viewHost.manager.clearUndo();

    view = MakeView();
    view->resize(300, 200);
    view->setDocument(document.get());
    view->setViewService(&service);
    service.document = document.get();
    ASSERT_TRUE(view->adoptPane());
    Pane *shown = view->pane();
    shown->paneReady = 1;
    shown->displayStart = kBodyStart;
    document->setLoading(false);
    ASSERT_TRUE(CalculateLines(engine, shown, nullptr));
    SelectCpsCore(engine, CurrentPane(engine), kBodyStart, kBodyStart, false, false);
    // A window of its own, active and focused, also on an X server without
    // a window manager.
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->hasFocus(); }));
}

std::u16string DraftViewTest::Body() const
{
    return RawTextString(doc(), kBodyStart, doc()->userLength).toStdU16String();
}

Pane *DraftViewTest::pane() const
{
    return CurrentPane(doc());
}

void DraftViewTest::Select(int32_t firstOffset, int32_t limitOffset)
{
    SelectCpsCore(doc(), CurrentPane(doc()), kBodyStart + firstOffset, kBodyStart + limitOffset, false, false);
}

std::pair<int32_t, int32_t> DraftViewTest::Selection() const
{
    const SelectState &selection = pane()->selectState;
    return {selection.firstCp - kBodyStart, selection.limitCp - kBodyStart};
}

QPointF DraftViewTest::PointAt(int32_t offset) const
{
    PointLocator locator;
    locator.doc = doc();
    locator.pane = pane();
    locator.cp = kBodyStart + offset;
    QRectF rect;
    EXPECT_TRUE(GetRectContainingCp(&locator, false, &rect)) << "offset " << offset;
    rect = static_cast<LBDraftView *>(pane()->hostView)->toPixels(rect);
    return {rect.left() + rect.width() / 4.0, rect.top() + rect.height() / 2.0};
}

QImage DraftViewTest::Picture() const
{
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void DraftViewTest::ExpectLikeReference(const QString &name) const
{
    ::ExpectLikeReference(Picture(), QStringLiteral(QUILO_FIXTURES_DIR "/ui/") + name,
                          QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + name);
}

DraftViewTest::Spans DraftViewTest::HighlightedRow(int y) const
{
    const QImage image = Picture();
    const QRgb highlight = view->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    Spans spans;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != highlight)
            continue;
        if (!spans.empty() && spans.back().second == x)
            spans.back().second = x + 1;
        else
            spans.emplace_back(x, x + 1);
    }
    return spans;
}

QRectF DraftViewTest::LineFrame(int32_t offset) const
{
    const DisplayLines lines = pane()->displayLines;
    const DisplayLine line = lines.valueAt(lines->indexOfCp(kBodyStart + offset));
    return view->toPixels(QRectF(line.frame[0], line.frame[1], line.frame[2], line.frame[3]));
}
