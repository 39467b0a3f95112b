/*
 * Builds the common ground of the bridge tests: a host that keeps undo steps, a plain text search
 * for the find commands, and one current document with a lazily made editor. SetUp installs the
 * host and services before a test makes its document. Both ways of getting a document drop the old
 * editor, replace the document, clear the undo steps and leave an insertion point at kBodyStart.
 * The editor is made from the document and its pane, so it is reset before the document wherever
 * that changes.
 */
#include "BridgeTest.h"

#include "TestDocuments.h"
#include "document/textFetch.h"
#include "edit/insertText.h"
#include "edit/undoRecord.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"

namespace {

// Answers through the pane's selection: a hit becomes the new selection, while a miss returns
// false and leaves it as it was.
bool Search(LBDocument *document, Pane *pane, bool forward, bool fromSelectionStart, const TestTextServices &services)
{
    LumaretDoc *doc = document->lumaretDoc();
    const SelectState &selection = pane->selectState;
    // Reading from 0 lets an index in this string serve as a cp without any offset.
    const QString text = RawTextString(doc, 0, doc->userLength);
    const Qt::CaseSensitivity sensitivity =
        services.options & kFindIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Forward starts behind the selection so that the present hit is not found again; backward
    // takes only hits that start before it. For "ab" in "ab ab" with 0 to 2 selected, forward
    // starts at 2 and selects 3 to 5; backward from there starts at 2 and returns to 0.
    const qsizetype found =
        forward ? text.indexOf(services.find, fromSelectionStart ? selection.firstCp : selection.limitCp, sensitivity)
                : text.lastIndexOf(services.find, selection.firstCp - 1, sensitivity);
    if (found < 0)
        return false;
    pane->selectState.firstCp = int32_t(found);
    pane->selectState.limitCp = int32_t(found + services.find.size());
    return true;
}

} // namespace

bool InsertBodyText(LumaretDoc *document, const std::u16string &body)
{
    PropertyRecord record;
    // The inserted text takes the character properties found at the start of the body.
    FetchCharProps(document, kBodyStart, nullptr, &record);
    DocRange range{document, kBodyStart, kBodyStart};
    // Drops one closing line end, since the document has its own last paragraph mark: "one\ntwo\n"
    // has 8 characters and 7 are inserted. An empty body and "\n" both give 0.
    const int32_t length = int32_t(body.size()) - (!body.empty() && body.back() == u'\n' ? 1 : 0);
    return InsertNewText(&range, CurrentPane(document), body.data(), length, record.props.charProps, 0, false);
}

bool TestTextServices::findNext(LBDocument *document, Pane *pane, uint32_t extraOptions)
{
    return Search(document, pane, true, extraOptions & kFindFromSelectionStart, *this);
}

bool TestTextServices::findPrevious(LBDocument *document, Pane *pane, uint32_t)
{
    return Search(document, pane, false, false, *this);
}

void BridgeTest::SetUp()
{
    StartedEngineTest::SetUp();
    SetLumaretHost(&undoHost);
    SetLBTextServices(&services);
    // The configuration is global and tests switch its fields on, so each test begins with the
    // defaults.
    g_lumaretConfig = LumaretConfig{};
}

void BridgeTest::TearDown()
{
    // A test must not end with an undo still pending.
    EXPECT_FALSE(IsUndoPending());
    undoHost.manager.clearUndo();
    documentEditor.reset();
    document.reset();
    SetLBTextServices(nullptr);
    StartedEngineTest::TearDown();
}

LBDocument *BridgeTest::MakeDocument(const std::u16string &body)
{
    return MakeDocument(body, LBDocument::create());
}

LBDocument *BridgeTest::MakeDocument(const std::u16string &body, std::unique_ptr<LBDocument> made)
{
    documentEditor.reset();
    document = std::move(made);
    LumaretDoc *doc = document->lumaretDoc();
    doc->window = &window;
    EXPECT_TRUE(InsertBodyText(doc, body));
    // Filling the document is not the test's own edit, so the first undo step a test sees is its
    // own.
    undoHost.manager.clearUndo();
    Select(kBodyStart, kBodyStart);
    return document.get();
}

LBDocument *BridgeTest::AdoptDocument(LumaretDocPtr contents)
{
    return AdoptDocument(std::move(contents), LBDocument::create());
}

LBDocument *BridgeTest::AdoptDocument(LumaretDocPtr contents, std::unique_ptr<LBDocument> made)
{
    documentEditor.reset();
    document = std::move(made);
    LumaretDoc *live = document->lumaretDoc();
    // The two structs exchange contents by plain copies. The document type, bridge context and
    // window are then set again, because the live struct still belongs to the bridge document made
    // here.
    const LumaretDoc kept = *live;
    *live = *contents;
    live->docType = kDocNote;
    live->bridgeContext = kept.bridgeContext;
    live->window = &window;
    // The used-up document takes the new one's old tables and frees them.
    *contents = kept;
    contents.reset();
    undoHost.manager.clearUndo();
    Select(kBodyStart, kBodyStart);
    return document.get();
}

void BridgeTest::Select(int32_t first, int32_t limit)
{
    SelectState &selection = pane()->selectState;
    selection.firstCp = first;
    selection.limitCp = limit;
    // The fields were written directly, so the document is told of the change here.
    document->selectionChanged();
}

Pane *BridgeTest::pane() const
{
    return CurrentPane(document->lumaretDoc());
}

LBPaneEditor &BridgeTest::editor()
{
    if (!documentEditor)
        documentEditor.emplace(*document, pane());
    return *documentEditor;
}

std::u16string BridgeTest::Body() const
{
    const LumaretDoc *doc = document->lumaretDoc();
    const QString text = RawTextString(doc, kBodyStart, doc->userLength);
    return text.toStdU16String();
}
