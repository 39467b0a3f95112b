#pragma once

#include "LBTextServices.h"
#include "LBViewService.h"
#include "SnapshotUndoHost.h"
#include "document/LumaretDoc.h"

#include <QSize>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class LBDocument;
class LBDraftScrollView;
class LBDraftView;

// A host for one text view in its scroll container: the display questions
// are answered from the view, and the engine's scroll reports and scroll
// requests go to the container. Undo is kept as SnapshotUndoHost keeps it.
class DraftViewHost : public SnapshotUndoHost
{
public:
    LBDraftView *view = nullptr;
    LBDraftScrollView *scrollView = nullptr;

    QRectF ViewRectForPane(LumaretDoc *, Pane *pane) override;
    QRectF VisibleRectForPane(void *view, bool) override;
    bool ViewIsFocused(void *view) override;
    void FocusView(void *view) override;
    void InvalView(Pane *pane) override;
    void InvalViewRect(Pane *pane, const QRectF &rect) override;
    int32_t NoteNewScrollPosition(LumaretDoc *document, Pane *pane) override;
    void AutoScroll(Pane *pane, int32_t axis, int32_t part) override;
    void NotifyNotebookChange(uint64_t, const QString &name, bool) override { notebookNotices.push_back(name); }

    // The names of the changes told to the notebook, oldest first.
    std::vector<QString> notebookNotices;
};

// The simplest surroundings a text view can have: no menus, no spelling, the
// engine's own keys, new undo groups numbered from 1 and the host's undo manager.
class PlainViewService : public LBViewService
{
public:
    explicit PlainViewService(DraftViewHost &host) : m_host(host) {}

    LBDocument *document = nullptr;

    QMenu *pageContextMenu() override { return nullptr; }
    QMenu *paragraphContextMenu() override { return nullptr; }
    QMenu *pictureContextMenu() override { return nullptr; }
    QMenu *textContextMenu() override { return nullptr; }
    uint32_t newUndoID() override { return ++m_undoID; }
    BWUndoManager *undoManager() override { return &m_host.manager; }
    void clearGoodWordMarks(const QString &) override {}
    void clearSpellingError() override {}
    void correctWord(const QString &) override {}
    void rememberWord(const QString &) override {}
    bool spellingErrorAt(int32_t) override { return false; }
    void plain() override;
    void selectAll() override;
    bool dragAndDrop() override { return true; }
    bool useStandardKeys() override { return false; }
    double verticalRulerWidth() override { return 0.0; }
    bool mayRespond() override { return true; }
    // The caret blinks by this timer, which stops while the view asks.
    void setBlockBlink(bool block) override;

    QTimer blinkTimer;

private:
    DraftViewHost &m_host;
    uint32_t m_undoID = 0;
};

// Text services without a find panel: nothing is found, and a refused
// command beeps.
class PlainTextServices : public LBTextServices
{
public:
    LBFindKind lastFindKind() override { return LBFindKind::kText; }
    QString findString() override { return {}; }
    QString replacementString() override { return {}; }
    uint32_t findOptions() override { return 0; }
    bool findNext(LBDocument *, Pane *, uint32_t) override { return false; }
    bool findPrevious(LBDocument *, Pane *, uint32_t) override { return false; }
    void setFindTextOnly(bool) override {}
    void showSelection(LBDocument *, Pane *) override {}
    void beep() override;
    void closeAllPanes(LBDocument *) override {}
    void redrawAfterEdit(LBDocument *) override {}
};

// A text view on one document in its scroll container, a top-level window,
// with its host, view service and text services. Making it installs the host
// and text services for its life; the engine is started by the caller, after.
// Main thread only.
class DraftViewWindow
{
public:
    DraftViewWindow();
    ~DraftViewWindow();
    DraftViewWindow(const DraftViewWindow &) = delete;
    DraftViewWindow &operator=(const DraftViewWindow &) = delete;

    // Takes the contents of an engine document (used up) into the view's
    // document, lays out the lines the window shows, puts the caret at the
    // start of the text and shows the window at a size. False when the view's
    // document cannot be made.
    bool show(LumaretDocPtr contents, const QSize &size);

    // Closes the document and the window; the host stays installed until
    // the object goes, so that the engine can still quit.
    void close();

    // The caret blinks (it does from show on) or stays as it is.
    void setBlinking(bool blinking);

    // Undo and redo of the last step, redrawn; the standard undo and redo
    // keys of the window ask for them.
    void undo();
    void redo();

    DraftViewHost &host() { return m_host; }
    LBDocument *document() const { return m_document.get(); }
    LBDraftView *view() const { return m_host.view; }
    LBDraftScrollView *scrollView() const { return m_scrollView.get(); }

private:
    void redrawAll();

    DraftViewHost m_host;
    PlainTextServices m_textServices;
    PlainViewService m_service{m_host};
    std::unique_ptr<LBDocument> m_document;
    std::unique_ptr<LBDraftScrollView> m_scrollView;
    int m_windowToken = 0;
};
