/*
 * Gives the engine its idle time for the note's document, and does nothing without one.
 */
#include "Views/NBTextNoteView.h"

#include "edit/idleEdit.h"

void NBTextNoteView::idleEdit()
{
    if (LumaretDoc *engine = engineDocument())
        IdleEdit(engine);
}
