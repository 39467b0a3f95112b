#pragma once

#include "../BridgeClasses/BridgeTest.h"
#include "LBDraftView.h"
#include "TestDocuments.h"
#include "LBViewService.h"
#include "host/LumaretHost.h"
#include "DraftViewWindow.h"

#include <QImage>
#include <QMenu>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A view service that counts the commands it is asked to run; its context
// menus have no items of their own.
class RecordingViewService : public LBViewService
{
public:
    QMenu *pageContextMenu() override { return nullptr; }
    QMenu *paragraphContextMenu() override { return &paragraphMenu; }
    QMenu *pictureContextMenu() override { return &pictureMenu; }
    QMenu *textContextMenu() override { return &textMenu; }
    // A new step's id becomes the host's latest, as a notebook's does.
    uint32_t newUndoID() override
    {
        if (LumaretHost *host = CurrentLumaretHost())
            host->SetCurrentUndoID(0, undoID + 1);
        return ++undoID;
    }
    BWUndoManager *undoManager() override { return undo; }
    void clearGoodWordMarks(const QString &) override {}
    void clearSpellingError() override {}
    void correctWord(const QString &word) override { corrected = word; }
    void rememberWord(const QString &word) override { remembered = word; }
    bool spellingErrorAt(int32_t) override { return spellError; }
    void plain() override;
    void selectAll() override { ++selectAlls; }
    bool dragAndDrop() override { return true; }
    bool useStandardKeys() override { return standardKeys; }
    double verticalRulerWidth() override { return 0.0; }
    bool mayRespond() override { return responding; }
    void setBlockBlink(bool block) override { blinkBlocked = block; }

    LBDocument *document = nullptr;
    uint32_t undoID = 0;
    int plains = 0;
    int selectAlls = 0;
    bool standardKeys = false;
    bool responding = true;
    bool blinkBlocked = false;
    bool spellError = false;
    BWUndoManager *undo = nullptr;
    QMenu paragraphMenu;
    QMenu pictureMenu;
    QMenu textMenu;
    QString corrected;
    QString remembered;
};

// A text view in a shown, active window on a bridge document whose body
// holds a text; the view has the keyboard focus.
class DraftViewTest : public StartedEngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the document with the body (ending with a paragraph mark) and shows it.
    void Show(const std::u16string &body);
    // The document and the view Show makes.
    virtual std::unique_ptr<LBDocument> MakeDocument() { return LBDocument::create(); }
    virtual std::unique_ptr<LBDraftView> MakeView() { return std::make_unique<LBDraftView>(); }
    std::u16string Body() const;
    LumaretDoc *doc() const { return document->lumaretDoc(); }
    Pane *pane() const;
    void Select(int32_t firstOffset, int32_t limitOffset);
    // The selection as body offsets.
    std::pair<int32_t, int32_t> Selection() const;
    // A point (view pixels) on the left part of the character at a body offset.
    QPointF PointAt(int32_t offset) const;
    uint32_t UndoSteps() const { return viewHost.manager.inUseCount(); }
    // The view as it draws itself, the caret not blinking.
    QImage Picture() const;
    // Compares the view's picture with the reference of the name in
    // tests/fixtures/ui/ (the picture is kept in the build's test output).
    void ExpectLikeReference(const QString &name) const;
    using Spans = std::vector<std::pair<double, double>>;
    // The stretches of a pixel row of the picture in the highlight colour, in view pixels.
    Spans HighlightedRow(int y) const;
    // The frame (view pixels) of the laid-out line that holds the body offset.
    QRectF LineFrame(int32_t offset) const;

    // Answers from the view that shows the pane; no scroll container.
    DraftViewHost viewHost;
    TestTextServices services;
    RecordingViewService service;
    std::unique_ptr<LBDocument> document;
    std::unique_ptr<LBDraftView> view;
    int window = 0;
};
