/*
 * Changes the stacking order of notes on a page, where a later place among the page's children
 * means higher up. The order methods take the children and note views without the moved zidir from
 * setupForOrder, find the place for the block, and pass both lists to finishOrder, which writes,
 * saves and restacks. The place is looked up separately in each list. Where an undo step is
 * recorded, that happens before finishOrder changes the page.
 */
#include "Views/NBPageView.h"

#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "Views/NBNoteHolderView.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageOverlayView.h"

#include "bwLog.h"

#include <algorithm>

namespace {

using Zidir = std::vector<std::shared_ptr<NBNote>>;

bool Contains(const Zidir &zidir, const NBElement *element)
{
    return std::any_of(zidir.begin(), zidir.end(),
                       [element](const std::shared_ptr<NBNote> &note) { return note.get() == element; });
}

// Gives -1 for an element that is not among the children, which callers must rule out before using
// the result as a position.
qsizetype IndexOf(const std::vector<std::shared_ptr<NBElement>> &children, const NBElement *element)
{
    const auto found = std::find_if(children.begin(), children.end(),
                                    [element](const std::shared_ptr<NBElement> &child) { return child.get() == element; });
    return found == children.end() ? -1 : qsizetype(found - children.begin());
}

void RecordOrderUndo(const NBPage &page, int32_t descriptor)
{
    SetUndoSingle(NIL_UNDO_ID, kUndoElement, descriptor, page.guid());
}

} // namespace

// Fills both lists with what stays put, in its present order, and leaves the page untouched:
// children A, B, C, D with zidir B, D give A, C.
void NBPageView::setupForOrder(const Zidir &zidir, OrderChildren &children, QList<QWidget *> &views) const
{
    children.clear();
    for (const std::shared_ptr<NBElement> &child : m_page->children()) {
        if (!Contains(zidir, child.get()))
            children.push_back(child);
    }
    views.clear();
    qsizetype subviews = 0;
    for (QWidget *child : m_noteHolder->noteViews()) {
        auto *view = qobject_cast<NBNoteView *>(child);
        // Only the view registered for its note counts; another view of the same note enters
        // neither the count nor the new stack.
        if (!view || m_noteViews.value(view->note()) != view)
            continue;
        ++subviews;
        if (!Contains(zidir, view->note()))
            views.append(view);
    }
    BW_ASSERT(subviews == qsizetype(m_page->children().size()), "Note/view mismatch");
}

// Inserts the zidir as one block in the order of the vector, so the caller decides their order
// among themselves. Both indexes refer to the lists without the zidir and may run from 0 to the
// list's size.
void NBPageView::finishOrder(const Zidir &zidir, OrderChildren &children, qsizetype childIndex,
                             QList<QWidget *> &views, qsizetype viewIndex)
{
    for (const std::shared_ptr<NBNote> &note : zidir) {
        // The index advances with each insertion, so two notes put at 2 land at 2 and 3 and are
        // not reversed.
        children.insert(children.begin() + childIndex++, note);
        if (NBNoteView *view = noteView(note.get()))
            views.insert(viewIndex++, view);
    }
    m_page->children() = children;
    m_page->setDirty(true);
    if (NBNotebook *owning = notebook(); owning && owning->storage())
        owning->storage()->saveElement(m_page);
    // The overlay stays above the holder of the note views.
    m_noteHolder->stackNoteViews(views);
    for (const std::shared_ptr<NBNote> &note : zidir)
        invalidateNoteCasing(note.get());
}

// Puts the block just below the lowest unlocked note that has a view. With L locked, children L,
// A, B, C and zidir C become L, C, A, B.
void NBPageView::orderBack(const Zidir &zidir, bool setUndo)
{
    if (!m_page)
        return;
    if (setUndo)
        RecordOrderUndo(*m_page, kUndoNameSendToBack);
    OrderChildren children;
    QList<QWidget *> views;
    setupForOrder(zidir, children, views);
    // The locked zidir at the bottom stay there.
    for (qsizetype index = 0; index < qsizetype(children.size()); ++index) {
        auto *note = dynamic_cast<NBNote *>(children[size_t(index)].get());
        NBNoteView *view = note ? noteView(note) : nullptr;
        if (!view || note->locked())
            continue;
        const qsizetype viewIndex = views.indexOf(view);
        BW_ASSERT(viewIndex >= 0, "Can't find note view", return);
        finishOrder(zidir, children, index, views, viewIndex);
        return;
    }
    // Nothing unlocked is left to go below, so the block ends up above all that remains.
    finishOrder(zidir, children, qsizetype(children.size()), views, views.size());
}

// Moves the block one step down, counted from its highest note. Children A, B, C, D with zidir B,
// D start the search at C and become A, B, D, C, which also brings scattered notes together.
void NBPageView::orderBackward(const Zidir &zidir)
{
    if (!m_page)
        return;
    OrderChildren children;
    QList<QWidget *> views;
    setupForOrder(zidir, children, views);
    if (zidir.empty()) {
        finishOrder(zidir, children, 0, views, 0);
        return;
    }
    RecordOrderUndo(*m_page, kUndoNameSendBackward);
    const std::vector<std::shared_ptr<NBElement>> &before = m_page->children();
    qsizetype highest = -1;
    for (const std::shared_ptr<NBNote> &note : zidir)
        highest = std::max(highest, IndexOf(before, note.get()));
    for (qsizetype index = highest - 1; index >= 0; --index) {
        auto *note = dynamic_cast<NBNote *>(before[size_t(index)].get());
        if (!note)
            continue;
        NBNoteView *view = noteView(note);
        const bool locked = note->locked();
        if (!locked && !(view && !Contains(zidir, note)))
            continue;
        // Above a locked note, below any other.
        const qsizetype above = locked ? 1 : 0;
        // The places in before still count the moved zidir, so the neighbour is looked up again in
        // the shortened lists.
        const qsizetype childIndex = IndexOf(children, note);
        const qsizetype viewIndex = view ? views.indexOf(view) : -1;
        BW_ASSERT(childIndex >= 0 && viewIndex >= 0, "Can't find note or note view", return);
        finishOrder(zidir, children, childIndex + above, views, viewIndex + above);
        return;
    }
    finishOrder(zidir, children, 0, views, 0);
}

// Mirror of orderBackward, counted from the lowest note: A, B, C, D with zidir A finds B and
// becomes B, A, C, D. Locked notes get no special treatment here.
void NBPageView::orderForward(const Zidir &zidir)
{
    if (!m_page)
        return;
    RecordOrderUndo(*m_page, kUndoNameBringForward);
    OrderChildren children;
    QList<QWidget *> views;
    setupForOrder(zidir, children, views);
    const std::vector<std::shared_ptr<NBElement>> &before = m_page->children();
    qsizetype lowest = qsizetype(before.size());
    for (const std::shared_ptr<NBNote> &note : zidir) {
        // An absent note gives -1, which would win the minimum and start the search at the bottom.
        if (const qsizetype index = IndexOf(before, note.get()); index >= 0)
            lowest = std::min(lowest, index);
    }
    for (qsizetype index = lowest + 1; index < qsizetype(before.size()); ++index) {
        auto *note = dynamic_cast<NBNote *>(before[size_t(index)].get());
        NBNoteView *view = note ? noteView(note) : nullptr;
        if (!view || Contains(zidir, note))
            continue;
        const qsizetype childIndex = IndexOf(children, note);
        const qsizetype viewIndex = views.indexOf(view);
        BW_ASSERT(childIndex >= 0 && viewIndex >= 0, "Can't find note or note view", return);
        finishOrder(zidir, children, childIndex + 1, views, viewIndex + 1);
        return;
    }
    finishOrder(zidir, children, qsizetype(children.size()), views, views.size());
}

void NBPageView::orderFront(const Zidir &zidir, bool setUndo)
{
    if (!m_page)
        return;
    if (setUndo)
        RecordOrderUndo(*m_page, kUndoNameBringToFront);
    OrderChildren children;
    QList<QWidget *> views;
    setupForOrder(zidir, children, views);
    finishOrder(zidir, children, qsizetype(children.size()), views, views.size());
}
