#pragma once

#include "EngineTest.h"
#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "LBTextServices.h"
#include "SnapshotUndoHost.h"

#include <memory>
#include <optional>
#include <string>

// The find code as the tests need it: a plain search of the document's text
// from the selection on, ignoring case when asked.
class TestTextServices : public LBTextServices
{
public:
    QString find;
    QString replacement;
    uint32_t options = 0;
    LBFindKind kind = LBFindKind::kText;
    int beeps = 0;

    LBFindKind lastFindKind() override { return kind; }
    QString findString() override { return find; }
    QString replacementString() override { return replacement; }
    uint32_t findOptions() override { return options; }
    bool findNext(LBDocument *document, Pane *pane, uint32_t extraOptions) override;
    bool findPrevious(LBDocument *document, Pane *pane, uint32_t extraOptions) override;
    void setFindTextOnly(bool) override {}
    void showSelection(LBDocument *, Pane *) override {}
    void beep() override { ++beeps; }
    void closeAllPanes(LBDocument *) override {}
    void redrawAfterEdit(LBDocument *) override {}

    uint32_t lastKnotIndex = 1;
    int linkScans = 0;
    int spellChecks = 0;
    bool optionDown = false;
    int32_t textWidth = 0;
    uint32_t knotIndex() override { return lastKnotIndex; }
    void setLastFind(LBFindKind findKind, uint32_t index) override
    {
        kind = findKind;
        lastKnotIndex = index;
    }
    void restartLinkScan(LBDocument *) override { ++linkScans; }
    void startBackgroundSpellCheck(LBDocument *) override { ++spellChecks; }
    QStringList badWords;  // what the spelling panel was given to show
    void showBadWord(const QString &word) override { badWords.append(word); }
    Qt::KeyboardModifiers keyModifiers() override { return optionDown ? Qt::AltModifier : Qt::NoModifier; }
    int32_t draftWidth(LBDocument *, Pane *) override { return textWidth; }
};

// Puts the body text into a new document, whose empty body gives the text's
// last paragraph mark.
bool InsertBodyText(LumaretDoc *document, const std::u16string &body);

// A started engine whose host keeps undo steps, the test find code, and a
// bridge document whose body holds a text.
class BridgeTest : public StartedEngineTest
{
public:
    void SetUp() override;
    void TearDown() override;

    // Makes the document with the body text, which should end with a paragraph mark.
    LBDocument *MakeDocument(const std::u16string &body);
    // The same with a document made by the test (of a subclass).
    LBDocument *MakeDocument(const std::u16string &body, std::unique_ptr<LBDocument> made);
    // Makes the document with the contents of an engine document (of test
    // documents with knots), which is used up.
    LBDocument *AdoptDocument(LumaretDocPtr contents);
    LBDocument *AdoptDocument(LumaretDocPtr contents, std::unique_ptr<LBDocument> made);
    void Select(int32_t first, int32_t limit);
    std::u16string Body() const;
    Pane *pane() const;
    // The editor of the document's pane, as a view makes it for the pane it
    // adopts; made anew with each document.
    LBPaneEditor &editor();

    SnapshotUndoHost undoHost;
    TestTextServices services;
    std::unique_ptr<LBDocument> document;
    std::optional<LBPaneEditor> documentEditor;
    int window = 0;
};
