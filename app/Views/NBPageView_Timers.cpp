/*
 * Does the page's periodic work and brings the page back to rest after input. A timer, started
 * when a visible page becomes active, drives autoscrolling, pending redraws, the note being typed
 * and the blinking of the insertion points. normalize() is the common way out of typing, hovering,
 * gestures and tools; the insert-space tool runs it both before it starts and when it finishes.
 * The other methods select, move or create zidir, and the ones that move or create them leave a
 * locked page as it is.
 */
#include "Views/NBPageView.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageOverlayView.h"
#include "Views/NBPageViewOwner.h"

#include "NotificationCenter.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// The tick is finer than the blink: pageTimerFired() measures the time elapsed, so a blink falls
// on the first tick at or after half a second.
constexpr int kPageTimerMs = 100;
constexpr double kBlinkSeconds = 0.5;

double Now()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

// A range (start, length) of a notice's details; none when it holds none.
std::optional<std::pair<int32_t, int32_t>> RangeOf(const QVariant &value)
{
    const QVariantList range = value.toList();
    if (range.size() != 2)
        return std::nullopt;
    return std::make_pair(range[0].toInt(), range[1].toInt());
}

} // namespace

// Calling this again while the timer runs changes nothing, and a hidden view gets no timer until a
// later call finds it visible.
void NBPageView::becomeActive()
{
    if (m_pageTimer || !isVisible())
        return;
    // Not a child of the view: its children are the canvas's subviews.
    m_pageTimer = std::make_unique<QTimer>();
    m_pageTimer->setInterval(kPageTimerMs);
    connect(m_pageTimer.get(), &QTimer::timeout, this, &NBPageView::pageTimerFired);
    m_pageTimer->start();
}

// Destroying the timer also stops it, and the empty pointer is what lets becomeActive() start a
// new one.
void NBPageView::resignActive()
{
    m_pageTimer.reset();
}

void NBPageView::releaseTimers()
{
    // Promised files never arrive on this desktop: drops bring finished
    // files, so there is no promise timer to stop.
    resignActive();
    if (m_dragStartTimer)
        m_dragStartTimer->stop();
}

// Ticks are dropped while a popup is open, blinking is blocked, or another application or window
// is active, so autoscrolling and idle edits pause along with the blink.
bool NBPageView::canServicePageTimer() const
{
    if (QApplication::activePopupWidget() || m_blockBlink)
        return false;
    return QGuiApplication::applicationState() == Qt::ApplicationActive && window()->isActiveWindow();
}

// An autoscroll takes the whole tick. Otherwise a pending redraw comes first, then the note being
// typed, and only without such a note the page's own insertion point.
void NBPageView::pageTimerFired()
{
    if (!canServicePageTimer())
        return;
    // The tool being on is not enough: the zone is set from the press to the release, and only
    // then is there space to size.
    const bool sizingSpace = m_insertingSpace && m_spaceZoneClicked != 0;
    if (sizingSpace || ((m_trackingNote || m_dragged) && m_dragZone != kZoneDraggedOut)) {
        autoscrollTick();
        return;
    }
    if (m_redrawNeeded) {
        update();
        m_redrawNeeded = false;
    }
    const double now = Now();
    const double elapsed = now - m_lastIPBlink;
    if (const std::shared_ptr<NBNote> typing = typingNote()) {
        if (!typing->isSelected() && !typing->locked())
            SelectSingleNote(typing.get(), kSelectFocusKeep);
        NBNoteView *view = noteView(typing.get());
        if (!view)
            return;
        const bool text = typing->noteType() == kNoteTypeText || typing->noteType() == kNoteTypeTitle;
        if (text)
            view->idleEdit();
        if (elapsed >= kBlinkSeconds) {
            m_lastIPBlink = now;
            if (text && !view->blockBlink())
                view->blinkInsertionPoint();
        }
        return;
    }
    if (elapsed >= kBlinkSeconds)
        blinkInsertionPoint();
}

// An empty rectangle means there is no insertion point to show, and marked text holds the blink.
// Taking the time here starts the next half second.
void NBPageView::blinkInsertionPoint()
{
    if (m_insertionRect.isEmpty() || hasMarkedText())
        return;
    m_lastIPBlink = Now();
    m_insertionPointOn = !m_insertionPointOn;
    invalidateInsertionPoint();
}

void NBPageView::autoscrollTick()
{
    // While zidir are dragged, or space is opened, with the mouse held
    // outside the visible area, each tick drags once more, which scrolls
    // towards the mouse.
    const QPointF mouse = pagePoint(mapFromGlobal(QCursor::pos()));
    if (visibleArea().contains(mouse))
        return;
    QMouseEvent drag(QEvent::MouseMove, mapFromGlobal(QCursor::pos()), QCursor::pos(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    mouseMoveEvent(&drag);
}

void NBPageView::endHover()
{
    if (!m_hoverNote)
        return;
    if (NBNoteView *view = noteView(m_hoverNote))
        view->setHovering(false);
    invalidateNoteCasing(m_hoverNote);
    m_hoverNote = nullptr;
}

void NBPageView::saveTypingNote(NBNote &note)
{
    auto *text = dynamic_cast<NBTextNote *>(&note);
    if (!text || !text->dirtyElement())
        return;
    text->ensureChangesAreSaved();
    NBNotebook *owning = notebook();
    // The title is the page's name.
    if (note.noteType() == kNoteTypeTitle && owning && owning->storage())
        owning->storage()->saveElement(m_page);
}

// A weak call saves the typing and ends the gesture, the hover and the overlay's highlight; a
// strong one also ends text input, find results, the insert-space tool and the drawing tool.
// Nothing happens without a page or while a normalize is already under way.
void NBPageView::normalize(bool strong)
{
    if (m_ignoreNormalize || !m_page)
        return;
    // If a step below, such as moving the focus, leads back here, the flag makes that call return
    // at once; it is restored on leaving.
    const QScopedValueRollback<bool> normalizing(m_ignoreNormalize, true);
    stopBackgroundTasks();
    if (const std::shared_ptr<NBNote> typing = typingNote()) {
        saveTypingNote(*typing);
        if (NBNoteView *view = noteView(typing.get()); view && typing->noteType() == kNoteTypeTitle)
            view->forceTitleMatch();
    }
    if (strong) {
        turnOffInsertionPoint();
        shutDownTextInput();
        // While the focus is being given up, taking it back here would undo that.
        if (!m_resigningFocus)
            setFocus(Qt::OtherFocusReason);
        clearFindResults();
    }
    unsetCursor();
    m_currentCursor.reset();
    endGesture();
    endHover();
    // insertSpace() disables the note views and this enables them again. It calls normalize()
    // before it sets the flag, so that call cannot end the tool it is about to start.
    if (strong && m_insertingSpace) {
        m_insertingSpace = false;
        for (NBNoteView *view : std::as_const(m_noteViews))
            view->enable(true);
    }
    m_overlay->setOverlayType(kOverlayMarquee);
    m_overlay->clearHighlight();
    if (strong && m_drawingTool != 0) {
        m_drawingTool = 0;
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("hfquilo.setDrawingTool"), m_owner ? m_owner->notebookWindow() : nullptr,
            {{QStringLiteral("tool"), 0}});
        m_resumePencil = false;
    }
    savePosition();
}

void NBPageView::clearFindResults()
{
    if (!m_findResultsShowing)
        return;
    m_findResultsShowing = false;
    for (NBNoteView *view : std::as_const(m_noteViews))
        view->clearFindResults();
}

// The guid picks the note and the other keys say what to show in it: a play position, a jump, a
// range, a bookmark or an extract. An unknown guid, or a note without a view, changes nothing.
void NBPageView::selectTextNote(const QVariantMap &userInfo)
{
    const QString guid = userInfo.value(QStringLiteral("text_note")).toString();
    if (guid.isEmpty() || !m_page)
        return;
    const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    const auto found = std::find_if(notes.rbegin(), notes.rend(),
                                    [&guid](const std::shared_ptr<NBNote> &note) { return note->guid() == guid; });
    NBNoteView *view = found == notes.rend() ? nullptr : noteView(found->get());
    if (!view)
        return;
    NBNote *note = found->get();
    switch (note->noteType()) {
    case kNoteTypeAudio:
    case kNoteTypeVideo:
        SelectSingleNote(note, kSelectFocusPage);
        if (userInfo.contains(QStringLiteral("play_pos")))
            view->resumePlayback(userInfo.value(QStringLiteral("play_pos")).toDouble());
        break;
    case kNoteTypePDF: {
        const QString &search = NBPrefController::sharedInstance().searchString();
        // With a search string set and no jump asked for, the match is shown instead of selecting
        // the note, and the return skips the scrolling at the end.
        if (!userInfo.contains(QStringLiteral("jump")) && !search.isEmpty()) {
            view->becomeFirstResponder(kCaretAtStart);
            view->find(search, true, true);
            return;
        }
        SelectSingleNote(note, kSelectFocusPage);
        break;
    }
    case kNoteTypeText:
    case kNoteTypeTitle: {
        std::optional<std::pair<int32_t, int32_t>> range = RangeOf(userInfo.value(QStringLiteral("range")));
        if (!range && userInfo.contains(QStringLiteral("bookmark")))
            range = view->rangeOfBookmark(userInfo.value(QStringLiteral("bookmark")).toString());
        view->becomeFirstResponder(range ? kKeepSelection : kCaretAtStart);
        QWidget *focus = window()->focusWidget();
        // The range is applied only if the focus really landed in this note's view.
        if (range && focus && view->isAncestorOf(focus)) {
            if (userInfo.contains(QStringLiteral("extract")))
                view->showFindResults(range->first, range->second);
            else
                view->setSelectedRange(range->first, range->second);
        }
        break;
    }
    default:
        SelectSingleNote(note, kSelectFocusPage);
        break;
    }
    view->ensureSelectionVisible();
}

void NBPageView::selectTitle()
{
    const std::shared_ptr<NBNote> title = titleNote();
    if (NBNoteView *view = title ? noteView(title.get()) : nullptr)
        view->becomeFirstResponder(kSelectAll);
}

// Returns false only for an empty selection; a refused move still counts as handled. The selection
// moves as a whole or not at all: with the leftmost note at 3 and a dx of -5, the sum is below 0
// and nothing moves.
bool NBPageView::nudgeXBy(double dx, double dy)
{
    const std::vector<std::shared_ptr<NBNote>> selected = selectedZidir();
    if (selected.empty())
        return false;
    QStringList guids;
    double left = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::max();
    for (const std::shared_ptr<NBNote> &note : selected) {
        guids.append(note->guid());
        left = std::min(left, note->frame().x());
        top = std::min(top, note->frame().y());
    }
    NBNotebook *owning = notebook();
    // Zidir of a locked page or notebook keep their places.
    if (!owning || AnyContainerLock(m_page.get()) || left + dx < 0 || top + dy < kLowestNoteY)
        return true;
    // A run of key moves is one step: its undo ID stays the notebook's
    // current one until something else records a step.
    if (m_undoID == kNoUndoID || m_undoID != owning->currentUndoID()) {
        owning->setCurrentUndoID(owning->currentUndoID() + 1);
        // With the notebook at 7, the first move sets both IDs to 8; the next finds them equal and
        // joins that step.
        m_undoID = owning->currentUndoID();
    }
    SetUndoMultiple(m_undoID, kUndoElement, kUndoNameMoveZidir, guids);
    // Setting the frame saves the note.
    for (const std::shared_ptr<NBNote> &note : selected)
        setFrameForNote(note->frame().translated(dx, dy), note.get());
    setPageFrame();
    return true;
}

void NBPageView::createNote(int32_t noteType, const QString &path)
{
    NBNotebook *owning = notebook();
    // A locked page takes no new zidir.
    if (!owning || AnyContainerLock(m_page.get()))
        return;
    // Pasting the file into the note being typed needs the text importers
    // and a text view that inserts pictures: until then a new note is made.
    QStringList guids;
    NoteSourceInfo source;
    source.path = path;
    const std::shared_ptr<NBNote> first =
        MakeNoteFromDataOrFile(*owning, *m_page, noteType, source, NIL_UNDO_ID, &guids);
    if (!first || guids.isEmpty())
        return;
    // The zidir are installed before the view of the first one is looked up; the list may name
    // more than that one.
    installZidir(guids);
    if (NBNoteView *view = noteView(first.get()))
        view->ensureSelectionVisible();
    if (owning->storage())
        owning->storage()->saveElement(m_page);
}
