/*
 * Searches a single note for a text and, on a match, selects the note and scrolls the selection
 * into view. The options come from the preferences; the two flags passed in are ignored.
 */
#include "Views/NBNoteView.h"

#include "Controllers/NBPrefController.h"
#include "Core/search.h"
#include "Model/NBNote.h"
#include "Model/NBNotebookRegistry.h"
#include "Views/NBPageView.h"

#include "find/find.h"

bool NBNoteView::find(const QString &text, bool /*fromStart*/, bool /*ignoreCase*/)
{
    // The note as its notebook holds it now.
    NBNotebookRegistry *registry = m_note->notebook();
    // A note that its notebook no longer holds gives null and counts as not found.
    const std::shared_ptr<NBNote> note =
        registry ? std::dynamic_pointer_cast<NBNote>(registry->elementForGuid(m_note->guid(), kElementNote)) : nullptr;
    if (!note)
        return false;
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    NBSearchState state;
    state.string = text;
    state.secondString = SecondSearchString(text);
    state.wholeWords = preferences.wholeWords();
    state.ignoreCase = preferences.ignoreCase();
    // The find options and strings are set even when this note turns out not to match.
    SetFindOptions((state.ignoreCase ? kFindIgnoreCase : 0) | (state.wholeWords ? kFindWholeWords : 0));
    SetFindStrings(text, QString());
    NBFoundNote found;
    found.noteGuid = note->guid();
    if (!_CompareNoteCore(state, *note, found))
        return false;
    SelectSingleNote(note.get(), kSelectFocusPage);
    ensureSelectionVisible();
    return true;
}
