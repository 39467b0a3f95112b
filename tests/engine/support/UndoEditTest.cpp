#include "UndoEditTest.h"

#include "BWArrayCP.h"
#include "host/engineState.h"
#include "panes/display.h"
#include "edit/insertText.h"
#include "host/lumaretConfig.h"
#include "edit/undoRecord.h"

DocumentState StateOf(const LumaretDoc *document)
{
    return {DocumentText(document),      TableCps(document->charRuns), TableValues(document->charRuns),
            TableCps(document->paraRuns), TableValues(document->paraRuns), TableCps(document->knots)};
}

void UndoEditTest::SetUp()
{
    StartedEngineTest::SetUp();
    SetLumaretHost(&undoHost);
}

void UndoEditTest::TearDown()
{
    EXPECT_FALSE(IsUndoPending());
    undoHost.manager.clearUndo();
    document.reset();
    StartedEngineTest::TearDown();
}

LumaretDoc *UndoEditTest::MakeDocument(const std::u16string &body, const std::vector<TestKink> &kinks)
{
    document = DocumentWithBody(body, kinks, kDocNote);
    document->window = &window;
    document->bridgeContext = 1;
    Select(kBodyStart, kBodyStart);
    return document.get();
}

void UndoEditTest::Select(int32_t first, int32_t limit, int32_t units)
{
    SelectState &selection = CurrentPane(document.get())->selectState;
    selection.firstCp = first;
    selection.limitCp = limit;
    selection.units = units;
}

void UndoEditTest::Type(const std::u16string &text)
{
    for (char16_t unit : text)
        ASSERT_TRUE(InsertTextOverSel(document.get(), CurrentPane(document.get()), &unit, 1, kUndoNameTyping, true));
}

std::u16string UndoEditTest::Body() const
{
    const std::u16string text = DocumentText(document.get());
    return text.substr(kBodyStart, text.size() - kBodyStart - 1);
}
