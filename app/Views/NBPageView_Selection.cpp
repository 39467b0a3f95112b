/*
 * Keeps the selection of a page's notes and the insertion point that marks where a new note goes.
 * The selection is a flag on each note, read afresh from the page on each query, so code that
 * changes flags must redraw the casings and then call postSelectionNotification. The insertion
 * point exists as long as m_insertionRect is not empty, and m_insertionPointOn says whether it is
 * to be drawn. Its font, color and style mask are held apart from the rectangle and survive when
 * it is turned off.
 */
#include "Views/NBPageView.h"

#include "Controllers/NBPrefController.h"
#include "LBDraftView.h"
#include "LBPaneEditor.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBPageLayout.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageOverlayView.h"
#include "Views/NBPageViewOwner.h"
#include "Views/NBTextNoteView.h"
#include "document/document.h"
#include "layout/fonts.h"
#include "properties/propertyFetch.h"

#include "bwLog.h"
#include "bwSharedPanels.h"

#include <QAction>
#include <QDateTime>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// How far below the last note a new one goes: its room and its casing's top.
constexpr double kBelowLastNote = NBPageView::kNoteRoom + NBNoteView::kCasingTop;
// The smallest y that insertionPoint starts from, used as it is when no unlocked note reaches
// further down.
constexpr double kFirstNoteY = 72;
// Added to the left edge of the visible area, so an area starting at x 100 gives 145.
constexpr double kLeftOfVisibleArea = 45;
// The workbench follows a single selection once the selection has settled.
constexpr int kNoteDomainDelayMs = 100;

// The font of the note's first visible character joins a summary of fonts:
// the first one met is kept, and a different one makes the summary mixed.
void RecordFont(const NBTextNote &note, std::optional<QFont> &font, bool &multiple)
{
    // A note without a document or engine leaves the summary as it was.
    LumaretDoc *engine = note.document() ? note.document()->lumaretDoc() : nullptr;
    if (!engine)
        return;
    PropertyRecord record;
    FetchCharProps(engine, FirstVisibleCp(engine, note.document()->activeEditor().pane()), nullptr, &record);
    const QFont first = FontForProperties(record.props.charProps);
    if (!font)
        font = first;
    else if (*font != first)
        multiple = true;
}

// Looks at the direct parent only; a page whose parent is not a section counts as unlocked.
bool SectionLocked(const NBPage &page)
{
    const auto section = std::dynamic_pointer_cast<NBSection>(page.parent());
    return section && section->isLocked();
}

} // namespace

// Makes the note the only selected one, after moving the focus as focusMode asks. Does nothing for
// a note without a page view or note view.
void SelectSingleNote(NBNote *note, int32_t focusMode)
{
    NBPageView *pageView = note ? NBPageView::pageViewForElement(note) : nullptr;
    NBNoteView *view = pageView ? pageView->noteView(note) : nullptr;
    if (!view)
        return;
    // Remembered so that the caret is reset only if the focus really moved; a text that already
    // had it keeps its selection.
    QWidget *focusBefore = pageView->window()->focusWidget();
    if (focusMode == kSelectFocusPage) {
        pageView->setFocus(Qt::OtherFocusReason);
    } else if (focusMode == kSelectFocusNote) {
        // A note view without an inner view has nothing to type in, so the page takes the focus.
        if (view->innerView())
            view->becomeFirstResponder(0);
        else
            pageView->setFocus(Qt::OtherFocusReason);
    }
    // A text taking the focus starts with its caret at the start.
    if (focusMode != kSelectFocusKeep && pageView->window()->focusWidget() != focusBefore &&
        note->noteType() == kNoteTypeText)
        view->setSelectedRange(0, 0);
    // Tested after the focus work, so a note already selected alone can still take the focus
    // without a new notification. In a locked section singleSelectedNote gives null and the
    // selection is always made anew.
    if (pageView->singleSelectedNote().get() == note)
        return;
    // The old flags go before the new one is set, and the notification comes last because it reads
    // the flags to update the font panel and the note domain.
    pageView->unselectAll();
    pageView->turnOffInsertionPoint();
    note->setSelected(true);
    pageView->invalidateNoteCasing(note);
    pageView->postSelectionNotification();
}

// Clears the flags and redraws the casings concerned, but posts nothing; the caller does that once
// its new selection is complete. It reads the flags directly, so it also works in a locked
// section.
void NBPageView::unselectAll()
{
    if (!m_page)
        return;
    for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
        if (note->isSelected()) {
            note->setSelected(false);
            invalidateNoteCasing(note.get());
        }
    }
}

// Gives the selected notes in the order of the page's notes. In a locked section the result is
// empty even if flags are set, and the methods built on it then see no selection.
std::vector<std::shared_ptr<NBNote>> NBPageView::selectedZidir() const
{
    std::vector<std::shared_ptr<NBNote>> selected;
    if (!m_page || SectionLocked(*m_page))
        return selected;
    for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
        if (note->isSelected())
            selected.push_back(note);
    }
    return selected;
}

// Unlike selectedZidir this ignores the section's lock, so it can list notes while that one is
// empty.
QStringList NBPageView::selectedNoteGuids() const
{
    QStringList guids;
    if (!m_page)
        return guids;
    for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
        if (note->isSelected())
            guids.append(note->guid());
    }
    return guids;
}

std::shared_ptr<NBNote> NBPageView::firstSelectedNote() const
{
    const std::vector<std::shared_ptr<NBNote>> selected = selectedZidir();
    return selected.empty() ? nullptr : selected.front();
}

// Null stands for no selection as well as for several notes.
std::shared_ptr<NBNote> NBPageView::singleSelectedNote() const
{
    const std::vector<std::shared_ptr<NBNote>> selected = selectedZidir();
    return selected.size() == 1 ? selected.front() : nullptr;
}

void NBPageView::postSelectionNotification()
{
    NotifyNotebookChange(notebook(), m_owner ? m_owner->notebookWindow() : nullptr,
                         QStringLiteral("hfquilo.selectedZidir"), true);
    // The next border or drawing-palette change starts a step of its own.
    m_borderUndoID = kNoUndoID;
    m_drawingUndoID = kNoUndoID;
    m_fontUndoID = kNoUndoID;
    m_colorUndoID = kNoUndoID;
    // The undo IDs above are reset even without an owner; the toolbar, note domain and font panel
    // are not updated then.
    if (!m_owner)
        return;
    m_owner->updateToolbar();
    // With this as the timer's context, Qt drops the call if the page view is destroyed before the
    // delay is over.
    if (singleSelectedNote())
        QTimer::singleShot(kNoteDomainDelayMs, this, [this] { m_owner->ensureNoteDomain(); });
    showSelectionFont();
}

void NBPageView::showSelectionFont() const
{
    if (!SharedFontPanelExists() || !SharedFontPanel()->isVisible())
        return;
    // The font of the selected text zidir, up to the first that differs (the
    // panel shows no mixed state: it shows the first font); with nothing
    // selected the insertion point's font.
    const std::vector<std::shared_ptr<NBNote>> selected = selectedZidir();
    // Fonts F, F, G keep F and stop the loop at G. If no selected note supplies a font, the value
    // stays empty and the panel keeps what it shows.
    std::optional<QFont> font = selected.empty() ? m_insertionPointFont : std::nullopt;
    bool multiple = false;
    for (const std::shared_ptr<NBNote> &note : selected) {
        if (const auto *text = dynamic_cast<const NBTextNote *>(note.get()))
            RecordFont(*text, font, multiple);
        if (multiple)
            break;
    }
    if (font)
        SharedFontPanel()->setCurrentFont(*font);
}

// The text widget inside this page that holds its window's focus. Null if the focus is on the page
// itself, outside it, or on a widget that is not one of the text kinds below.
QWidget *NBPageView::typingView() const
{
    QWidget *focus = window()->focusWidget();
    if (!focus || focus == this || !isAncestorOf(focus))
        return nullptr;
    const bool text = qobject_cast<LBDraftView *>(focus) || qobject_cast<QLineEdit *>(focus) ||
                      qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus);
    return text ? focus : nullptr;
}

// A line edit or other plain text widget gives null here, although typingView finds it.
NBTextNoteView *NBPageView::typingTextNoteView() const
{
    const auto *text = qobject_cast<NBLumaretView *>(typingView());
    return text ? text->noteView() : nullptr;
}

std::shared_ptr<NBNote> NBPageView::noteHolding(const QWidget *widget) const
{
    if (!widget || !m_page)
        return nullptr;
    for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
        const NBNoteView *view = noteView(note.get());
        // isAncestorOf is false for the widget itself, so a note view passed in does not count as
        // held by its own note.
        if (view && view->isAncestorOf(widget))
            return note;
    }
    return nullptr;
}

std::shared_ptr<NBNote> NBPageView::typingNote() const
{
    return noteHolding(typingView());
}

// Takes the point as the text's baseline and places the rectangle kInsertionAscent above it.
// Without a grid shift, (100.7, 50.9) is stored so that insertionPoint later gives back (100, 50).
void NBPageView::startInsertionPoint(QPointF point)
{
    normalize(true);
    // Cut down to whole seconds: 12750 ms becomes 12.
    m_lastIPBlink = std::max(std::floor(QDateTime::currentMSecsSinceEpoch() / 1000.0), 0.0);
    QPointF origin(std::floor(point.x()), std::floor(point.y()) - kInsertionAscent);
    if (m_page)
        SnapPointToGrid(m_page->pageGrid(), origin);
    m_insertionRect = QRectF(origin, QSizeF(1, kInsertionHeight));
    m_insertionPointOn = true;
    invalidateInsertionPoint();
    NotifyNotebookChange(notebook(), nullptr, QStringLiteral("lmb.selectionPriorityChange"), false);
    g_colorPanelClient = nullptr;
}

// Gives the place for a new note and uses up the insertion point: a second call works the place
// out from the notes instead. Without an insertion point or a page the result is (0, 0).
QPointF NBPageView::insertionPoint(int32_t noteType)
{
    QPointF point;
    if (!m_insertionRect.isEmpty()) {
        point = QPointF(m_insertionRect.x(), m_insertionRect.y() + kInsertionAscent);
    } else if (m_page) {
        // A lastTextX of 0 means there is none, and only text notes use it.
        point.setX(noteType == kNoteTypeText && m_page->lastTextX() != 0 ? m_page->lastTextX()
                                                                          : visibleArea().x() + kLeftOfVisibleArea);
        double y = kFirstNoteY;
        const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
        for (const std::shared_ptr<NBNote> &note : notes) {
            // Locked notes are left out here and handled below, once y is settled. View bottoms at
            // 300 and 500 give 500 plus kBelowLastNote.
            if (const NBNoteView *view = noteView(note.get()); view && !note->locked())
                y = std::max(y, view->frame().bottom() + kBelowLastNote);
        }
        point.setY(y);
        // A locked note pushes the point right of itself along the rows of
        // its view.
        for (const std::shared_ptr<NBNote> &note : notes) {
            if (const NBNoteView *view = noteView(note.get()); view && note->locked()) {
                const QRectF rows = view->frame();
                const QRectF columns = note->frame();
                UpdateInsertionForLockedNote(QRectF(columns.x(), rows.y(), columns.width(), rows.height()), point);
            }
        }
    }
    // Has to follow the reading of m_insertionRect, which this call clears.
    turnOffInsertionPoint();
    return point;
}

void NBPageView::turnOffInsertionPoint()
{
    if (m_insertionRect.isEmpty())
        return;
    if (m_insertionPointOn) {
        m_insertionPointOn = false;
        // Needs the rectangle to know which area to repaint, so it runs before m_insertionRect is
        // cleared.
        invalidateInsertionPoint();
    }
    m_insertionRect = QRectF();
    m_overlay->showWhileDrawing();
    NotifyNotebookChange(notebook(), nullptr, QStringLiteral("lmb.selectionPriorityChange"), false);
}

void NBPageView::invalidateInsertionPoint()
{
    m_overlay->showWhileDrawing();
    // The margin covers the caret's edges: a rectangle 1 wide at x 100 repaints from 98 to 103 in
    // page units.
    m_overlay->update(DeviceRectForPageRect(m_insertionRect.adjusted(-2, -1, 2, 1), m_zoomValue));
}

QRectF NBPageView::insertionPointDrawRect() const
{
    const bool shown = QGuiApplication::applicationState() == Qt::ApplicationActive && window()->isActiveWindow();
    if (!shown || !m_insertionPointOn)
        return QRectF();
    BW_ASSERT(!m_insertionRect.isEmpty(), "Insertion point on but no rectangle", return QRectF());
    QRectF caret = m_insertionRect;
    // Keeps the caret one device unit wide at any zoom: at zoom 2 it is 0.5 page units.
    caret.setWidth(1 / m_zoomValue);
    return caret;
}

namespace {

// The insertion point's style bits in the order of the character-format
// control's segments 1 to 4 and of the format items' tags 0 to 3.
constexpr uint64_t kCaretStyles[] = {NBPageView::kStyleBold, NBPageView::kStyleItalic, NBPageView::kStyleUnderline,
                                     NBPageView::kStyleStrike};
constexpr qsizetype kCaretStyleCount = qsizetype(std::size(kCaretStyles));
constexpr qsizetype kShadowSegment = 6;

} // namespace

// Segment 0 is left alone. Segments 5 and 6 have no style bit, so the first test fails before the
// array is read and they are shown unchecked.
void NBPageView::updateCharFormatTool(const QList<QAction *> &segments) const
{
    for (qsizetype segment = 1; segment < segments.size() && segment <= kShadowSegment; ++segment) {
        const bool selected = segment <= kCaretStyleCount && (m_insertionPointMask & kCaretStyles[segment - 1]) != 0;
        segments[segment]->setChecked(selected);
    }
}

// Segments 1 to 4 flip their style bit, so choosing one twice restores the mask. Segments 5 and 6
// are only unchecked again, and any other number resets the insertion point to plain.
void NBPageView::setCharFormat(const QList<QAction *> &segments, qsizetype segment)
{
    if (segment >= 1 && segment <= kCaretStyleCount) {
        m_insertionPointMask ^= kCaretStyles[segment - 1];
    } else if (segment > kCaretStyleCount && segment <= kShadowSegment) {
        if (segment < segments.size())
            segments[segment]->setChecked(false);
    } else {
        plain();
        if (!segments.isEmpty())
            segments.first()->setChecked(false);
        NotifyNotebookChange(notebook(), nullptr, QStringLiteral("lmb.selectionPriorityChange"), false);
    }
}

// An empty selectedZidir can also come from a locked section, so it does not replace the lock test
// at the end.
bool NBPageView::caretFormatsApply() const
{
    return selectedZidir().empty() && !m_insertionRect.isEmpty() && m_page && !AnyContainerLock(m_page.get());
}

// Here bit is a position from 0 to 3, not a mask: 2 tests underline. The range test must come
// first, as it guards the array access.
bool NBPageView::caretStyleChecked(int64_t bit) const
{
    return bit >= 0 && bit < kCaretStyleCount && caretFormatsApply() && (m_insertionPointMask & kCaretStyles[bit]) != 0;
}

// Resets the format only; the insertion point stays where it is and the caller sends the
// notification.
void NBPageView::plain()
{
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    m_insertionPointFont = preferences.defaultFont();
    m_insertionPointColor = preferences.defaultColor();
    m_insertionPointMask = 0;
}
