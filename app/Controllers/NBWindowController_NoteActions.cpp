#include "Controllers/NBWindowController.h"

#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "Views/NBPageView.h"

void NBWindowController::deleteSelection()
{
    NBPageView *canvas = pageView();
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || !m_notebook || !canvas->mayDeleteZidir())
        return;
    const std::vector<std::shared_ptr<NBNote>> selected = canvas->selectedZidir();
    if (selected.empty())
        return;
    SetUndoMultiple(NIL_UNDO_ID, kUndoWithParent, kUndoNameDeleteZidir, canvas->selectedNoteGuids());
    for (const std::shared_ptr<NBNote> &note : selected) {
        canvas->invalidateNoteCasing(note.get());
        canvas->deleteNoteView(note.get());
        page->deleteNote(note);
    }
    saveElement(page);
    canvas->postSelectionNotification();
}
