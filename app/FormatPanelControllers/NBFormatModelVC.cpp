/*
 * Gives model-editing panels their shared plumbing: finding the selected zidir, numbering undo
 * steps, and passing changes on to storage and observers. The selection lookups come back empty
 * when the window shows a different page, so a caller can stop before touching anything. A change
 * is meant to record its undo first, then edit the model, then save and announce. Run IDs live in
 * the callers and are matched against the notebook's own counter.
 */
#include "FormatPanelControllers/NBFormatModelVC.h"

#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBUndo.h"
#include "Views/NBPageView.h"

#include <algorithm>

NBPageView *NBFormatModelVC::pageView() const
{
    NBPageView *view = page() ? NBPageView::pageViewForElement(page().get()) : nullptr;
    // The view found may be showing another page, so its own page is compared before it is handed
    // out.
    return view && view->page() == page() ? view : nullptr;
}

void *NBFormatModelVC::windowNotice() const
{
    NBNotebook *owning = notebook();
    return owning ? owning->windowController() : nullptr;
}

std::shared_ptr<NBSection> NBFormatModelVC::section() const
{
    return page() ? std::dynamic_pointer_cast<NBSection>(page()->parent()) : nullptr;
}

std::vector<std::shared_ptr<NBNote>> NBFormatModelVC::selectedZidir(const platform::Notification *notice) const
{
    NBPageView *view = pageView();
    if (!view || isForeignNotice(notice))
        return {};
    return view->selectedZidir();
}

QStringList NBFormatModelVC::guidsOf(const std::vector<std::shared_ptr<NBNote>> &zidir)
{
    QStringList guids;
    for (const std::shared_ptr<NBNote> &note : zidir)
        guids.append(note->guid());
    return guids;
}

std::shared_ptr<NBNote> NBFormatModelVC::singleNoteOfType(const platform::Notification *notice,
                                                          std::initializer_list<int32_t> types) const
{
    NBPageView *view = pageView();
    if (!view || isForeignNotice(notice))
        return nullptr;
    std::shared_ptr<NBNote> note = view->singleSelectedNote();
    if (!note || std::find(types.begin(), types.end(), note->noteType()) == types.end())
        return nullptr;
    return note;
}

// With the counter at 7, a run at kStartUndoID moves both to 8 and returns true. The next change
// finds 8 on both sides and returns false; if something else has since raised the counter to 9,
// the run takes 10. Without a notebook it also returns false and leaves runID alone.
bool NBFormatModelVC::openUndoRun(uint32_t &runID) const
{
    NBNotebook *owning = notebook();
    if (!owning)
        return false;
    if (runID != kNoUndoID && runID == owning->currentUndoID())
        return false;
    owning->setCurrentUndoID(owning->currentUndoID() + 1);
    runID = owning->currentUndoID();
    return true;
}

void NBFormatModelVC::recordUndo(uint32_t &runID, int32_t action, int32_t descriptor, const QStringList &guids,
                                 bool joinAgain) const
{
    // openUndoRun has to stay on the left: it updates runID, and a true joinAgain placed first
    // would skip it.
    if (openUndoRun(runID) || joinAgain)
        SetUndoMultiple(runID, action, descriptor, guids);
}

void NBFormatModelVC::recordNewStep(int32_t action, int32_t descriptor, const QStringList &guids)
{
    SetUndoMultiple(NIL_UNDO_ID, action, descriptor, guids);
}

void NBFormatModelVC::saveElement(const std::shared_ptr<NBElement> &element) const
{
    NBNotebook *owning = notebook();
    if (owning && owning->storage() && element)
        owning->storage()->saveElement(element);
}

void NBFormatModelVC::announceModelChange(const QString &noticeName, void *object) const
{
    NotifyNotebookChange(notebook(), object, noticeName, false);
}
