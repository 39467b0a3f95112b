/*
 * Finds text again in the page's notes and changes the selected ones, by tagging them or removing
 * hidden formats. The search asks the notes' views and sets m_findResultsShowing when one of them
 * finds something. Both editing commands open an undo step before they touch a note, then save the
 * notes they handle when the notebook has a storage.
 */
#include "Views/NBPageView.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTag.h"
#include "Model/NBTagManager.h"
#include "Model/NBUndo.h"
#include "Views/NBNoteView.h"

#include "Controllers/Q3FileController.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBTextNote.h"
#include "bwLog.h"
#include "NotificationCenter.h"

#include <QApplication>

#include <algorithm>

namespace {

// Reading order: zidir whose rows overlap go left to right, else the higher first.
bool ReadsBefore(const std::shared_ptr<NBNote> &a, const std::shared_ptr<NBNote> &b)
{
    const QRectF first = a->frame();
    const QRectF second = b->frame();
    // Rows 10 to 50 and 40 to 80 overlap, so the note further left is first. Rows 10 to 40 and 40
    // to 80 only touch, so the higher one is.
    const bool overlap = first.top() < second.bottom() && second.top() < first.bottom();
    if (overlap || first.top() == second.top())
        return first.left() < second.left();
    return first.top() < second.top();
}

// Only the pass over the selection asks this; the pass over the whole page tries each note that
// has a view.
bool Searchable(const NBNote &note)
{
    const int32_t type = note.noteType();
    return type == kNoteTypePDF || type == kNoteTypeText || type == kNoteTypeTitle;
}

} // namespace

void NBPageView::enforceGlobalZoom()
{
    setZoomValue(NBPrefController::sharedInstance().globalZoom());
}

bool NBPageView::findAgain(bool wrap, bool ignoreCase)
{
    const QString text = NBPrefController::sharedInstance().searchString();
    BW_ASSERT(!text.isEmpty(), "Search for what?", return false);
    if (!m_page)
        return false;
    // What a note's view found is marked there until the marks are cleared.
    const auto found = [this] {
        m_findResultsShowing = true;
        return true;
    };
    std::shared_ptr<NBNote> current = typingNote();
    if (current) {
        NBNoteView *view = noteView(current.get());
        if (view && view->find(text, false, ignoreCase))
            return found();
    }
    for (const std::shared_ptr<NBNote> &note : selectedZidir()) {
        if (note == current)
            continue;
        // The current note moves along with the selection, even over notes that are not searched,
        // so the search of the page starts after the last selected one.
        current = note;
        NBNoteView *view = noteView(note.get());
        if (!view || !Searchable(*note))
            continue;
        const QWidget *focus = QApplication::focusWidget();
        const bool inside = focus && view->innerView() && view->innerView()->isAncestorOf(focus);
        // A note whose inner view has or holds the focus is searched with false, like the note
        // being typed in above.
        if (view->find(text, !inside && focus != view->innerView(), ignoreCase))
            return found();
    }
    std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    std::stable_sort(notes.begin(), notes.end(), ReadsBefore);
    const auto after = current ? std::find(notes.begin(), notes.end(), current) : notes.end();
    // Without a current note, or with one that is not on the page, the search starts at the first
    // note.
    const auto start = after == notes.end() ? notes.begin() : std::next(after);
    const auto search = [&](auto from, auto to) {
        return std::any_of(from, to, [&](const std::shared_ptr<NBNote> &note) {
            NBNoteView *view = noteView(note.get());
            return view && view->find(text, true, ignoreCase);
        });
    };
    // Wrapping covers the whole list, the current note included. With A, B, C and B current, C is
    // asked first, then A, B, C, so the only match on a page can be found again.
    if (search(start, notes.end()) || (wrap && search(notes.begin(), notes.end())))
        return found();
    return false;
}

void NBPageView::applyTag(NBTag *tag, uint32_t undoID, bool removeSame)
{
    NBNotebook *owning = notebook();
    if (!m_page || !owning)
        return;
    owning->setUndo(undoID, kUndoElement, kUndoNameTagNotes, selectedNoteGuids());
    const QString tagGuid = tag ? tag->guid() : QString();
    for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
        if (!note->isSelected() || note->locked())
            continue;
        // Each note is judged by itself: with removeSame, a note that has the tag loses it while
        // its neighbour without it gains it. A null tag clears the tag.
        note->setTagGuid(removeSame && tag && note->tagGuid() == tagGuid ? QString() : tagGuid);
        setFrameForNote(note->frame(), note.get());
        if (owning->storage())
            owning->storage()->saveElement(note);
    }
    if (!tag)
        return;
    NBTagManager::sharedInstance().setLastTagGuid(tagGuid);
    // Applying a tag that was marked as removed makes it a user tag again, and observers are told
    // of the change.
    if (tag->type() == kTagTypeRemoved) {
        tag->setType(kTagTypeUser);
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.tagUpdate"));
    }
}

void NBPageView::removeHiddenFormats()
{
    NBNotebook *owning = notebook();
    if (!owning)
        return;
    // The texts are gathered before normalize(true), so the work below does not depend on what it
    // leaves selected. With no text selected, no undo step is opened.
    QStringList guids;
    std::vector<std::shared_ptr<NBNote>> texts;
    for (const std::shared_ptr<NBNote> &note : selectedZidir()) {
        if (note->noteType() == kNoteTypeText || note->noteType() == kNoteTypeTitle) {
            guids.append(note->guid());
            texts.push_back(note);
        }
    }
    if (guids.isEmpty())
        return;
    normalize(true);
    owning->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameFormatting, guids);
    for (const std::shared_ptr<NBNote> &note : texts) {
        if (NBNoteView *view = noteView(note.get()))
            view->removeHiddenFormats();
        if (owning->storage())
            owning->storage()->saveElement(note);
        if (auto *text = dynamic_cast<NBTextNote *>(note.get()))
            text->ensureChangesAreSaved();
    }
    NotifyNotebookChange(owning, nullptr, QStringLiteral("lmb.selectionPriorityChange"), false);
}
