/*
 * Handles the keyboard and the focus for the page itself. keyPressEvent takes Escape, function
 * keys and clipboard shortcuts first, maps the remaining keys to a PageCommand, and sends
 * printable characters to insertText. Clipboard commands and deletions of notes go to m_owner when
 * there is one; the arrows scroll only when nudgeXBy returns false. Scrolling is reckoned in page
 * points, so widget sizes and scroll bar steps are divided by m_zoomValue before they meet
 * visibleArea().
 */
#include "Views/NBPageView.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBPageViewOwner.h"

#include "BWPopoverBaseVC.h"
#include "bwQtColor.h"
#include "bwSharedPanels.h"
#include "bwUISupport.h"
#include "NotificationCenter.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// What a key means on the page when no note has the focus: the commands the
// text system's key bindings name, with Ctrl taken for the Command key.
enum class PageCommand {
    // No command at all: the key may still type a character, whereas kUnanswered swallows it.
    kNone,
    // Bound to a text command the page does not answer: nothing happens.
    kUnanswered,
    kDelete,
    kNewline,
    kNextKeyView,
    kPreviousKeyView,
    kMoveLeft,
    kMoveRight,
    kMoveUp,
    kMoveDown,
    kPageUp,
    kPageDown,
    kBeginning,
    kEnd,
};

PageCommand CommandForKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift, Alt and Meta make the arrows extend a text selection or move by
    // words and lines: commands of text, not of zidir.
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // Control is not tested here, as keyPressEvent has already turned away the keys that carry it.
    if (arrow && (modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)))
        return PageCommand::kUnanswered;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return PageCommand::kDelete;
    case Qt::Key_Return:
    case Qt::Key_Enter: return PageCommand::kNewline;
    case Qt::Key_Tab: return PageCommand::kNextKeyView;
    // Qt reports Shift+Tab as a key of its own, so Shift needs no test.
    case Qt::Key_Backtab: return PageCommand::kPreviousKeyView;
    case Qt::Key_Left: return PageCommand::kMoveLeft;
    case Qt::Key_Right: return PageCommand::kMoveRight;
    case Qt::Key_Up: return PageCommand::kMoveUp;
    case Qt::Key_Down: return PageCommand::kMoveDown;
    case Qt::Key_PageUp: return PageCommand::kPageUp;
    case Qt::Key_PageDown: return PageCommand::kPageDown;
    case Qt::Key_Home: return PageCommand::kBeginning;
    case Qt::Key_End: return PageCommand::kEnd;
    default: return PageCommand::kNone;
    }
}

// The scroll view's steps in page points: a line, and the part of the
// visible height a page scroll keeps in view.
struct ScrollSteps {
    double verticalLine = 0;
    double horizontalLine = 0;
    double verticalPageOverlap = 0;
};

ScrollSteps StepsOf(const QAbstractScrollArea *area, double zoom, double visibleHeight)
{
    // Without a scroll area the steps are zero, and a page scroll then moves by the whole visible
    // height.
    if (!area)
        return {};
    const QScrollBar *vertical = area->verticalScrollBar();
    // The scroll bars count in widget pixels. At zoom 2, a page step of 560 is 280 points, so a
    // visible height of 300 leaves an overlap of 20. A page step larger than the visible height
    // gives 0, not a negative overlap.
    return {vertical->singleStep() / zoom, area->horizontalScrollBar()->singleStep() / zoom,
            std::max(visibleHeight - vertical->pageStep() / zoom, 0.0)};
}

// Paste as Plain Text, as the desktop's text fields take it.
constexpr QKeyCombination kPastePlainKey(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V);

// The function keys F1 to F12 type the texts the preferences keep for them.
constexpr int kShortcutKeys = 12;

// A change of the active window or a menu opening keeps the page view its
// window's focus: only a focus that moves elsewhere is given up.
bool FocusMoves(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

void NBPageView::focusInEvent(QFocusEvent *event)
{
    BWView::focusInEvent(event);
    if (!FocusMoves(event->reason()))
        return;
    // This must run before the panels are filled, as they read the insertion point's font and
    // colour, which have to be set by then.
    plain();
    clearSpellingExcept(nullptr);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("lmb.rulerOwner"), this);
    // The panels show what typing on the page will use.
    // Showing is not choosing: whoever edits with the panels hears nothing.
    if (SharedFontPanelExists()) {
        const QSignalBlocker quiet(SharedFontPanel());
        SharedFontPanel()->setCurrentFont(*m_insertionPointFont);
    }
    if (SharedColorPanelExists()) {
        const QSignalBlocker quiet(SharedColorPanel());
        SharedColorPanel()->setCurrentColor(QColorFromColor(*m_insertionPointColor));
    }
}

void NBPageView::focusOutEvent(QFocusEvent *event)
{
    BWView::focusOutEvent(event);
    if (!FocusMoves(event->reason()))
        return;
    // The flag is true only while normalize runs and then returns to its former value, so code
    // reached from there can tell that the focus is being lost.
    const QScopedValueRollback<bool> resigning(m_resigningFocus, true);
    normalize(true);
}

void NBPageView::keyPressEvent(QKeyEvent *event)
{
    BWPopoverBaseVC::closePopovers();
    // Keys pressed while a note is tracked or dragged are swallowed: the event stays accepted and
    // does not go on to the parent.
    if (m_trackingNote || m_dragged)
        return;
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cancelOperation();
        return;
    }
    if (const int functionKey = FunctionKeyForEvent(event)) {
        typeShortcut(functionKey);
        return;
    }
    // The Edit menu only shows these keys: the view with the focus takes them.
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    // The whole combination is compared, so the same key with Alt added does not match.
    if (event->keyCombination() == kPastePlainKey) {
        pasteAsPlainText();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // This test must follow the shortcuts above, which use Ctrl themselves. It also keeps keys
    // such as Ctrl+Left from reaching CommandForKey and acting as plain arrows; the parent gets
    // them instead.
    if (event->modifiers() & Qt::ControlModifier) {
        event->ignore();
        return;
    }
    switch (CommandForKey(event->key(), event->modifiers())) {
    case PageCommand::kUnanswered: break;
    case PageCommand::kDelete: deleteBackward(); break;
    case PageCommand::kNewline: insertNewline(); break;
    case PageCommand::kNextKeyView: focusNextPrevChild(true); break;
    case PageCommand::kPreviousKeyView: focusNextPrevChild(false); break;
    case PageCommand::kMoveLeft: moveLeft(); break;
    case PageCommand::kMoveRight: moveRight(); break;
    case PageCommand::kMoveUp: moveUp(); break;
    case PageCommand::kMoveDown: moveDown(); break;
    case PageCommand::kPageUp: scrollPageUp(); break;
    case PageCommand::kPageDown: scrollPageDown(); break;
    case PageCommand::kBeginning: scrollToBeginningOfDocument(); break;
    case PageCommand::kEnd: scrollToEndOfDocument(); break;
    // Only the first character is tested. A key whose text is empty or begins with an unprintable
    // character is left to the parent.
    case PageCommand::kNone:
        // Typed characters make a note at the insertion point.
        if (const QString text = event->text(); !text.isEmpty() && text.front().isPrint())
            insertText(text);
        else
            event->ignore();
        break;
    }
}

void NBPageView::typeShortcut(int functionKey)
{
    // With no insertion point or a number past F12 nothing is typed, though keyPressEvent has then
    // used up the key all the same.
    if (m_insertionRect.isEmpty() || functionKey < 1 || functionKey > kShortcutKeys)
        return;
    // The stored texts count from 0, so F1 asks for 0 and F12 for 11.
    const QString text = ModelSettings().shortcutForFkey(uint32_t(functionKey - 1));
    // The note is made directly and not through insertText, so a stored text of "#" gives a note
    // with that character and does not start a list.
    if (!text.isEmpty())
        createTextNoteWithString(text, false, true, QPointF());
}

void NBPageView::insertNewline()
{
    // The line break goes the way of typed text, so Return at an insertion point starts a new text
    // note.
    if (hasFocus() && !m_insertionRect.isEmpty())
        insertText(QStringLiteral("\n"));
}

void NBPageView::cancelOperation()
{
    if (hasFocus())
        normalize(true);
    // The navigator is told whether or not the page has the focus, which only the normalizing
    // above depends on.
    if (m_owner)
        m_owner->cancelNavigatorOperation();
}

void NBPageView::cut()
{
    if (m_owner)
        m_owner->cutZidir();
}

void NBPageView::copy()
{
    if (m_owner)
        m_owner->copyZidir();
}

void NBPageView::paste()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard may have no data to give, and the owner takes it by reference, so the pointer
    // is tested first.
    if (m_owner && clipboard && clipboard->mimeData())
        m_owner->pasteForNote(*clipboard->mimeData());
}

void NBPageView::pasteAsPlainText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (m_owner && clipboard && clipboard->mimeData())
        m_owner->pasteAsPlainText(*clipboard->mimeData());
}

void NBPageView::selectAll()
{
    if (m_owner)
        m_owner->selectAllZidir();
}

// Goes straight to the selection, without the tests for focus, composition and insertion point
// that deleteBackward makes first.
void NBPageView::deleteSelected()
{
    if (m_owner)
        m_owner->deleteSelection();
}

void NBPageView::deleteBackward()
{
    if (!hasFocus())
        return;
    // Each press takes away one thing only: a composition, else the insertion point, else the
    // selection. Selected notes are therefore not deleted while there is an insertion point on the
    // page.
    if (hasMarkedText())
        shutDownTextInput();
    else if (!m_insertionRect.isEmpty())
        turnOffInsertionPoint();
    else if (m_owner)
        m_owner->deleteSelection();
}


// At an edge the limits give back the present corner, and no scrolling is asked for.
void NBPageView::scrollIfMoved(QPointF point)
{
    if (point != visibleArea().topLeft())
        scrollToPoint(point);
}

void NBPageView::moveLeft()
{
    if (!hasFocus() || nudgeXBy(-1, 0))
        return;
    const QRectF visible = visibleArea();
    const double step = StepsOf(scrollArea(), m_zoomValue, visible.height()).horizontalLine;
    // Rounding down ends the step on a whole point, and 0 holds it at the left edge: with a step
    // of 10, 25.5 goes to 15 and 4 goes to 0.
    scrollIfMoved(QPointF(std::max(std::floor(visible.x() - step), 0.0), visible.y()));
}

void NBPageView::moveRight()
{
    if (!hasFocus() || nudgeXBy(1, 0))
        return;
    const QRectF visible = visibleArea();
    const double step = StepsOf(scrollArea(), m_zoomValue, visible.height()).horizontalLine;
    // This is the largest x that still fills the visible area: a view 1200 pixels wide at zoom 2
    // is 600 points, and with 450 visible the limit is 150. A page narrower than the visible area
    // gives 0.
    const double widest = std::max(std::floor(width() / m_zoomValue - visible.width()), 0.0);
    scrollIfMoved(QPointF(std::min(visible.x() + step, widest), visible.y()));
}

void NBPageView::moveUp()
{
    if (hasFocus() && !nudgeXBy(0, -1))
        scrollLineUp();
}

void NBPageView::moveDown()
{
    if (hasFocus() && !nudgeXBy(0, 1))
        scrollLineDown();
}

void NBPageView::scrollLineUp()
{
    if (!hasFocus())
        return;
    const QRectF visible = visibleArea();
    const double step = StepsOf(scrollArea(), m_zoomValue, visible.height()).verticalLine;
    scrollIfMoved(QPointF(visible.x(), std::max(std::floor(visible.y() - step), 0.0)));
}

void NBPageView::scrollLineDown()
{
    if (!hasFocus())
        return;
    const QRectF visible = visibleArea();
    const double step = StepsOf(scrollArea(), m_zoomValue, visible.height()).verticalLine;
    // The limit works as in moveRight, with heights: the last step down stops where the page's
    // bottom edge meets the visible one, less any fraction of a point.
    const double lowest = std::max(std::floor(height() / m_zoomValue - visible.height()), 0.0);
    scrollIfMoved(QPointF(visible.x(), std::min(visible.y() + step, lowest)));
}

void NBPageView::scrollPageUp(bool requireFocus)
{
    // Passing false lets a caller scroll the page while another widget has the focus.
    if (requireFocus && !hasFocus())
        return;
    const QRectF visible = visibleArea();
    const double overlap = StepsOf(scrollArea(), m_zoomValue, visible.height()).verticalPageOverlap;
    // With the top at 500, a visible height of 300 and an overlap of 20, the new top is 220. The
    // area then ends at 520, so the first 20 points seen before stay in view at the bottom.
    scrollIfMoved(QPointF(visible.x(), std::max(std::floor(visible.y() - visible.height() + overlap), 0.0)));
}

void NBPageView::scrollPageDown(bool requireFocus)
{
    if (requireFocus && !hasFocus())
        return;
    const QRectF visible = visibleArea();
    const double overlap = StepsOf(scrollArea(), m_zoomValue, visible.height()).verticalPageOverlap;
    const double lowest = std::max(std::floor(height() / m_zoomValue - visible.height()), 0.0);
    // From a top of 500 with the same sizes the target is 780, unless the end of the page comes
    // sooner.
    scrollIfMoved(QPointF(visible.x(), std::min(visible.y() + visible.height() - overlap, lowest)));
}

void NBPageView::scrollToBeginningOfDocument()
{
    if (hasFocus())
        scrollIfMoved(QPointF(0, 0));
}

void NBPageView::scrollToEndOfDocument()
{
    if (!hasFocus())
        return;
    const QRectF visible = visibleArea();
    // Unlike the limits of the line and page steps, this corner is not rounded down, so the last
    // fraction of a point is shown too.
    const QPointF end(std::max(width() / m_zoomValue - visible.width(), 0.0),
                      std::max(height() / m_zoomValue - visible.height(), 0.0));
    // A corner of (0, 0) means that the whole page fits into the visible area, and it is left
    // where it is.
    if (end != QPointF(0, 0))
        scrollIfMoved(end);
}
