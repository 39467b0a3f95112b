/*
 * Opens, raises and closes floating note windows. Both openers end in makeFloaterForNote, passing
 * true for a note just dropped on the scratchpad and false for an existing one. No floater is
 * remembered here: lookups by guid and the full list come from the window controller.
 */
#include "Controllers/NBAppController.h"

#include "Controllers/NBFloatingWindowController.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "Model/NBTextNote.h"
#include "BWUndoManager.h"

#include <QWidget>

void NBAppController::newFloater()
{
    closeReturnDialog();
    NBNotebook *current = currentNotebook();
    // Picked before the note is dropped on the scratchpad. With no current notebook, or the
    // scratchpad itself current, this is null and nothing is brought back.
    NBNotebook *bringBack = current && current->notebookType() != kNotebookTypeScratchpad ? current : nullptr;
    const std::optional<QString> lumx = NBTextNote::lumxFromString(QStringLiteral("\n"));
    if (!lumx)
        return;
    NoteSourceInfo source;
    source.lumx = *lumx;
    source.floater = true;
    const auto note = std::dynamic_pointer_cast<NBTextNote>(
        DropNewNote(m_manager->scratchpadNotebook(), kNoteTypeText, kDropScratchpad, source));
    if (!note)
        return;
    note->setFloatingNote(true);
    NBFloatingWindowController *floater = NBFloatingWindowController::makeFloaterForNote(*note, true);
    if (!floater)
        return;
    // The notebook comes forward first and the floater is raised after it; the other way round,
    // the notebook could cover the new window.
    if (bringBack) {
        bringToFront(*bringBack);
        floater->window()->raise();
        floater->window()->activateWindow();
    }
    if (NBNotebook *scratchpad = m_manager->scratchpadNotebook(); scratchpad && scratchpad->undoManager())
        scratchpad->undoManager()->clearUndo();
}

void NBAppController::editNoteInFloater(NBNote &note)
{
    if (NBFloatingWindowController *open = NBFloatingWindowController::floaterForNote(note.guid())) {
        open->window()->raise();
        open->window()->activateWindow();
        return;
    }
    // Notes other than text notes are ignored without a message.
    if (auto *text = dynamic_cast<NBTextNote *>(&note))
        NBFloatingWindowController::makeFloaterForNote(*text, false);
}

void NBAppController::closeFloatingNote(const QString &noteGuid)
{
    if (NBFloatingWindowController *open = NBFloatingWindowController::floaterForNote(noteGuid))
        open->close();
}

void NBAppController::closeAllFloaters()
{
    // Iterates over a local list, so a close that changes the controller's own list can't upset
    // the loop. The last entry closes first.
    const QList<NBFloatingWindowController *> open = NBFloatingWindowController::floaters();
    for (auto floater = open.rbegin(); floater != open.rend(); ++floater)
        (*floater)->close();
}
