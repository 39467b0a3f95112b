#include "Views/NBNoteTextView.h"

#include "BWKernel.h"
#include "BWUndoManager.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/Q3FileController.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "Views/NBFormatBrush.h"
#include "Views/NBNoteHolderView.h"
#include "Views/NBPageView.h"
#include "Views/NBPageViewOwner.h"
#include "Views/NBTextNoteView.h"
#include "document/LumaretDoc.h"
#include "formatting/brush.h"
#include "host/engineState.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "panes/select.h"

#include <QApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QWheelEvent>

namespace {

// Focus moves between windows do not change which view a window types into,
// nor does the window's menu bar taking the keys (Alt): the focus comes back
// when its menu closes.
bool IsWindowFocusChange(const QFocusEvent *event)
{
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason ||
           event->reason() == Qt::MenuBarFocusReason;
}

} // namespace

NBLumaretView::NBLumaretView(QWidget *parent) : LBDraftView(parent)
{
    setViewService(this);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    platform::NotificationCenter &center = platform::Center();
    center.addObserver(this, QStringLiteral("hfquilo.brushCleared"), nullptr,
                       [this](const platform::Notification &) { m_brushWasActive = false; });
    center.addObserver(this, QStringLiteral("hfquilo.toggleInvisibles"), nullptr,
                       [this](const platform::Notification &) { toggleMarks(); });
}

NBLumaretView::~NBLumaretView()
{
    platform::Center().removeObserver(this);
}

NBTextNote *NBLumaretView::note() const
{
    return lumaretDoc() ? TextNoteOfDocument(lumaretDoc()) : nullptr;
}

NBTextNoteView *NBLumaretView::noteView() const
{
    return qobject_cast<NBTextNoteView *>(parentWidget());
}

NBPageView *NBLumaretView::pageView() const
{
    NBTextNoteView *holder = noteView();
    return holder ? NBNoteHolderView::pageViewOfNoteView(*holder) : nullptr;
}

NBNotebook *NBLumaretView::notebook() const
{
    NBTextNote *shown = note();
    return shown ? dynamic_cast<NBNotebook *>(shown->notebook()) : nullptr;
}

double NBLumaretView::pointScale() const
{
    if (const NBPageView *page = pageView())
        return page->zoomValue();
    // Off the page (drawn onto a printed sheet or a page's PDF) the note's
    // view is placed at its own zoom, a point a pixel: the text must be laid
    // out and drawn at that scale, not the screen's, or its lines fall
    // outside the area the sheet asks for.
    if (const NBTextNoteView *holder = noteView())
        return holder->zoom();
    return LBDraftView::pointScale();
}

bool NBLumaretView::shouldTrashOnResize() const
{
    return m_widthChanged && LBDraftView::shouldTrashOnResize();
}

void NBLumaretView::resizeEvent(QResizeEvent *event)
{
    m_widthChanged = event->size().width() != event->oldSize().width();
    LBDraftView::resizeEvent(event);
}

uint32_t NBLumaretView::newUndoID()
{
    NBNotebook *owning = notebook();
    if (!owning)
        return 0;
    owning->setCurrentUndoID(owning->currentUndoID() + 1);
    return owning->currentUndoID();
}

BWUndoManager *NBLumaretView::undoManager()
{
    NBNotebook *owning = notebook();
    return owning ? owning->undoManager() : nullptr;
}

void NBLumaretView::plain()
{
    if (!document() || !pane())
        return;
    document()->applyCharacterFormat(pane(), QStringLiteral("plain"), QVariant());
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(lumaretDoc());
}

void NBLumaretView::selectAll()
{
    LumaretDoc *engine = lumaretDoc();
    if (!engine)
        return;
    if (!pane())
        adoptPane();
    if (Pane *shown = pane())
        SelectCpsCore(engine, shown, 0, engine->userLength, true, false);
}

bool NBLumaretView::useStandardKeys()
{
    return !g_advancedUser;
}

bool NBLumaretView::mayRespond()
{
    const NBPageView *page = pageView();
    return !(page && page->owner() && page->owner()->fileStatusShowing());
}

double NBLumaretView::dragZoomForView(LBDraftView *)
{
    const NBPageView *page = pageView();
    return page ? page->zoomValue() : 1.0;
}

void NBLumaretView::focusInEvent(QFocusEvent *event)
{
    LBDraftView::focusInEvent(event);
    if (!IsWindowFocusChange(event))
        becomeFirstResponder();
}

void NBLumaretView::focusOutEvent(QFocusEvent *event)
{
    LBDraftView::focusOutEvent(event);
    if (!IsWindowFocusChange(event))
        resignFirstResponder();
    m_tabEndedEditing = false;
}

void NBLumaretView::becomeFirstResponder()
{
    if (!document())
        return;
    m_tabEndedEditing = false;
    document()->setActive(true);
    NBPageView *page = pageView();
    NBTextNote *shown = note();
    if (!page || !shown)
        return;
    page->invalidateNoteCasing(shown);
    if (page->owner())
        page->owner()->updateToolbar();
    // A brush armed while no text had the focus paints this one. Painting
    // loads the engine's brush anew, which is no clearing by the user: the
    // flag is taken after it.
    const bool brushArmed = g_brushArmed;
    if (brushArmed && editor())
        activateBrush();
    m_brushWasActive = brushArmed;
    if (!shown->locked())
        SelectSingleNote(shown, kSelectFocusKeep);
    platform::Center().postNotification(QStringLiteral("lmb.rulerOwner"), this);
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(lumaretDoc());
    page->clearSpellingExcept(shown);
    page->startBackgroundTasks();
}

void NBLumaretView::resignFirstResponder()
{
    if (!lumaretDoc())
        return;
    document()->setActive(false);
    cancelOperation();
    NBPageView *page = pageView();
    NBTextNote *shown = note();
    if (!page || !shown)
        return;
    page->stopBackgroundTasks();
    page->invalidateNoteCasing(shown);
    // A loaded brush, or one that painted this text, paints the next text too.
    if (g_brush.isSet || m_brushWasActive)
        g_brushArmed = true;
    if (deleteIfEmpty())
        return;
    if (NBTextNoteView *holder = noteView())
        holder->didResignFirstResponder();
}

void NBLumaretView::toggleMarks()
{
    const NBNotebook *owning = notebook();
    if (!document() || !pane() || (owning && owning->notebookType() == kNotebookTypeHelp))
        return;
    if (document()->showingMarks(pane()) != NBPrefController::sharedInstance().showInvisibles())
        document()->toggleShowMarks(pane());
}

bool NBLumaretView::deleteIfEmpty()
{
    NBTextNote *shown = note();
    LumaretDoc *engine = lumaretDoc();
    NBPageView *page = pageView();
    if (shown->noteType() != kNoteTypeText || shown->floatingNote() || shown->allowEmpty())
        return false;
    // Only the final paragraph mark may be left of the main text.
    if (engine->userLength - KnotLimitCp(engine, 0) > 1)
        return false;
    // The step that made the note goes with it: an empty note leaves no trace.
    if (NBNotebook *owning = notebook()) {
        if (owning->registeredUndoGuid() == shown->guid())
            owning->popUndo();
    }
    page->removeEmptyNote(noteView());
    return true;
}

void NBLumaretView::keyPressEvent(QKeyEvent *event)
{
    // Tab leaves a title: the window takes the typing on to the page.
    NBTextNote *shown = note();
    NBPageView *page = pageView();
    if (event->key() == Qt::Key_Tab && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && shown &&
        shown->noteType() == kNoteTypeTitle && page) {
        m_tabEndedEditing = true;
        page->setFocus(Qt::TabFocusReason);
        return;
    }
    LBDraftView::keyPressEvent(event);
}

void NBLumaretView::mousePressEvent(QMouseEvent *event)
{
    // The page view disables its zidir' text while it inserts space.
    if (document() && document()->blockSelection()) {
        if (NBPageView *page = pageView())
            QApplication::sendEvent(page, event);
        return;
    }
    LBDraftView::mousePressEvent(event);
}

void NBLumaretView::wheelEvent(QWheelEvent *event)
{
    // The page scrolls, never the text inside it: the event goes up.
    event->ignore();
}
