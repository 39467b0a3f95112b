/*
 * Puts a document into a text view in a scroll container and answers what the engine asks of its
 * surroundings: view geometry, focus, redrawing, scrolling, blinking and undo. The constructor
 * installs the host and the text services, show fills and wires the window, and close takes it
 * apart. The host and the view service borrow pointers to the view, container and document; show
 * sets them, close clears them, and the functions using them test for null first.
 */
#include "DraftViewWindow.h"

#include "LBDocument.h"
#include "LBDraftScrollView.h"
#include "LBDraftView.h"
#include "LBPaneEditor.h"
#include "document/document.h"
#include "layout/draftLayout.h"
#include "panes/display.h"
#include "panes/select.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>

namespace {

// The engine carries the view as an untyped pointer and the cast checks nothing, so only an
// LBDraftView may ever be stored there.
LBDraftView *ViewOf(void *view)
{
    return static_cast<LBDraftView *>(view);
}

// Null for a missing pane as well as for a pane without a view, so callers need a single test.
LBDraftView *ViewOf(const Pane *pane)
{
    return pane ? ViewOf(pane->hostView) : nullptr;
}

} // namespace

// The engine works in points, the view in pixels.
QRectF DraftViewHost::ViewRectForPane(LumaretDoc *, Pane *pane)
{
    LBDraftView *shown = ViewOf(pane);
    return shown ? shown->pointRect() : QRectF();
}

QRectF DraftViewHost::VisibleRectForPane(void *shown, bool)
{
    return shown ? ViewOf(shown)->pointRect() : QRectF();
}

bool DraftViewHost::ViewIsFocused(void *shown)
{
    return shown && ViewOf(shown)->hasFocus();
}

void DraftViewHost::FocusView(void *shown)
{
    if (shown)
        ViewOf(shown)->setFocus();
}

void DraftViewHost::InvalView(Pane *pane)
{
    if (LBDraftView *shown = ViewOf(pane))
        shown->update();
}

void DraftViewHost::InvalViewRect(Pane *pane, const QRectF &rect)
{
    // The pixel rectangle grows outward to whole pixels and then by one more on each side: edges
    // at 10.2 and 20.6 become 10 and 21, then 9 and 22.
    if (LBDraftView *shown = ViewOf(pane))
        shown->update(shown->toPixels(rect).toAlignedRect().adjusted(-1, -1, 1, 1));
}

// The container's vertical axis counts cps: the first one shown, up to the
// first of the last window's lines, with as many visible as the window's
// lines hold.
int32_t DraftViewHost::NoteNewScrollPosition(LumaretDoc *, Pane *pane)
{
    LBDraftView *shown = ViewOf(pane);
    // Reports for a pane in any view but this host's own are dropped, as the container scrolls
    // only that one.
    if (!shown || shown != view || !scrollView || !shown->document())
        return 0;
    LBDocument *document = shown->document();
    const int32_t visible = document->draftCpExtent(pane, pane->displayStart);
    // 0 when the window shows all of the text.
    const int32_t limit = document->draftScrollLimit(pane);
    // The end of the range is never below the position: with a limit of 900 and a first cp of 950
    // the range ends at 950.
    if (limit == 0)
        scrollView->setScrollPosition(0, 0, visible, true);
    else
        scrollView->setScrollPosition(pane->displayStart, std::max(limit, pane->displayStart), visible, true);
    return 0;
}

void DraftViewHost::AutoScroll(Pane *pane, int32_t axis, int32_t part)
{
    if (scrollView && ViewOf(pane) == view)
        scrollView->autoScroll(part, axis == 1);
}

void PlainViewService::plain()
{
    if (document)
        document->applyCharacterFormat(document->activeEditor().pane(), QStringLiteral("plain"), {});
}

void PlainViewService::selectAll()
{
    if (!document)
        return;
    LumaretDoc *engine = document->lumaretDoc();
    Pane *pane = document->activeEditor().pane();
    // Starts at the first visible cp instead of 0, so text hidden at the beginning stays out of
    // the selection.
    SelectCpsCore(engine, pane, FirstVisibleCp(engine, pane), engine->userLength, true, false);
}

void PlainViewService::setBlockBlink(bool block)
{
    // Unblocking without a document leaves the timer stopped, so a closed window does not begin to
    // blink again.
    if (block)
        blinkTimer.stop();
    else if (document)
        blinkTimer.start();
}

void PlainTextServices::beep()
{
    QApplication::beep();
}

DraftViewWindow::DraftViewWindow()
{
    // The flash time covers a whole cycle of caret on and off, so each tick takes half: 1000 ms
    // gives a toggle every 500 ms.
    m_service.blinkTimer.setInterval(QApplication::cursorFlashTime() / 2);
    QObject::connect(&m_service.blinkTimer, &QTimer::timeout, [this] {
        if (m_document)
            m_document->blinkInsertionPoint(view()->pane());
    });
    SetLumaretHost(&m_host);
    SetLBTextServices(&m_textServices);
}

DraftViewWindow::~DraftViewWindow()
{
    // Closing comes first, while the host and text services are still installed for anything the
    // closing document asks of the engine.
    close();
    SetLBTextServices(nullptr);
    // Another host may have been installed since; only this object's own is taken out.
    if (CurrentLumaretHost() == &m_host)
        SetLumaretHost(nullptr);
}

// Also runs from the destructor after an explicit close, so each step has to work on a window
// already closed.
void DraftViewWindow::close()
{
    // The steps hold snapshots of the document; the closing document cuts
    // the view and its container loose before they go.
    m_service.blinkTimer.stop();
    m_host.manager.clearUndo();
    m_document.reset();
    m_scrollView.reset();
    // These pointers own nothing. Once they are null, late calls to the host or the service find
    // no view or document and do nothing.
    m_host.view = nullptr;
    m_host.scrollView = nullptr;
    m_service.document = nullptr;
}

// False also comes when the view gets no pane or the lines cannot be calculated. What was built by
// then stays until close or the destructor.
bool DraftViewWindow::show(LumaretDocPtr contents, const QSize &size)
{
    m_document = LBDocument::create();
    if (!m_document || !contents)
        return false;
    // The live document keeps its identity; the used-up one takes its old tables and frees them.
    LumaretDoc *engine = m_document->lumaretDoc();
    // First step of a swap by plain structure copies: the old state is kept here, the contents
    // move into the live document, and the old state goes into the used-up one. Each set of tables
    // thus ends with one owner.
    const LumaretDoc kept = *engine;
    *engine = *contents;
    engine->docType = kDocNote;
    engine->bridgeContext = kept.bridgeContext;
    engine->window = &m_windowToken;
    engine->docProps.ignoreMargins = 1;
    *contents = kept;
    // Must follow the copy above; before it, this would free the tables the live document now
    // uses.
    contents.reset();

    m_scrollView = std::make_unique<LBDraftScrollView>();
    m_scrollView->setup(false);
    m_scrollView->setDocument(m_document.get());
    auto *view = new LBDraftView;
    m_scrollView->setDocumentView(view);
    // Set before the view gets its document and pane, so that host calls made during those steps
    // already recognise this view.
    m_host.view = view;
    m_host.scrollView = m_scrollView.get();
    view->setDocument(m_document.get());
    view->setViewService(&m_service);
    m_service.document = m_document.get();
    m_scrollView->resize(size);
    // The container is the parent of both shortcuts, so they are deleted with it and cannot call
    // into a closed window.
    auto *undoKey = new QShortcut(QKeySequence::Undo, m_scrollView.get());
    QObject::connect(undoKey, &QShortcut::activated, [this] { undo(); });
    auto *redoKey = new QShortcut(QKeySequence::Redo, m_scrollView.get());
    QObject::connect(redoKey, &QShortcut::activated, [this] { redo(); });

    if (!view->adoptPane())
        return false;
    Pane *pane = view->pane();
    pane->paneReady = 1;
    // The layout below begins at this cp, so it has to be set before the lines are calculated.
    pane->displayStart = FirstVisibleCp(engine, pane);
    m_document->setLoading(false);
    // The one document of the program is always the active one.
    m_document->setActive(true);
    if (!CalculateLines(engine, pane, nullptr))
        return false;
    const int32_t start = FirstVisibleCp(engine, pane);
    // Start and end are the same cp, which makes the selection a caret.
    SelectCpsCore(engine, pane, start, start, false, false);
    // Nothing recorded while the window was set up may be undone by the user.
    m_host.manager.clearUndo();
    m_scrollView->show();
    view->setFocus();
    m_host.NoteNewScrollPosition(engine, pane);
    // Works only because the service received its document above; without one the timer would not
    // start.
    setBlinking(true);
    return true;
}

void DraftViewWindow::setBlinking(bool blinking)
{
    m_service.setBlockBlink(!blinking);
}

void DraftViewWindow::undo()
{
    m_host.manager.undo();
    redrawAll();
}

void DraftViewWindow::redo()
{
    m_host.manager.redo();
    redrawAll();
}

// An undone step puts a whole snapshot back: every line is laid out anew.
void DraftViewWindow::redrawAll()
{
    if (m_document && view()) {
        // The old lines describe text from before the step, so they are discarded before the
        // selection is announced as changed.
        m_document->trashDisplay(view()->pane());
        m_document->selectionChanged();
    }
}
