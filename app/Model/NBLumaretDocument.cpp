/*
 * Ties an engine document to its text note and answers the engine from the note, its notebook and
 * the settings. The note's address travels in the engine record as a number, and a shared table of
 * owners decides whether that number still stands for a note. setNote keeps the record, the table
 * and m_note in agreement, so the owner must be changed only through it. Closing releases the note
 * before the base class closes the document.
 */
#include "Model/NBLumaretDocument.h"

#include "Model/NBHostViews.h"

#include "LBPaneEditor.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "Model/NBTextUndo.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <QHash>

namespace {

// The owners that live documents carry, with how many documents carry each.
QHash<uint64_t, int> &RegisteredOwners()
{
    static QHash<uint64_t, int> owners;
    return owners;
}

uint64_t OwnerOf(const NBTextNote *note)
{
    // A null note gives 0, which TextNoteOfOwner takes as no owner.
    return reinterpret_cast<uint64_t>(note);
}

NBNotebook *NotebookOf(NBTextNote *note)
{
    return note ? dynamic_cast<NBNotebook *>(note->notebook()) : nullptr;
}

} // namespace

NBTextNote *TextNoteOfOwner(uint64_t owner)
{
    // The number is looked up before it is turned back into a pointer, so a context whose note has
    // been released gives null.
    if (owner == 0 || !RegisteredOwners().contains(owner))
        return nullptr;
    return reinterpret_cast<NBTextNote *>(owner);
}

NBTextNote *TextNoteOfDocument(const LumaretDoc *document)
{
    return document ? TextNoteOfOwner(document->bridgeContext) : nullptr;
}

std::unique_ptr<NBLumaretDocument> NBLumaretDocument::create()
{
    // The constructor is protected, so std::make_unique could not reach it.
    std::unique_ptr<NBLumaretDocument> document(new NBLumaretDocument);
    if (!document->init())
        return nullptr;
    return document;
}

bool NBLumaretDocument::init()
{
    if (!LBDocument::init())
        return false;
    LumaretDoc *doc = lumaretDoc();
    doc->bridgeContext = 0;
    doc->suppressSelection = 1;
    doc->docProps.ignoreMargins = 1;
    // In points, at 72 to the inch: 612 is 8.5 inches and 792 is 11.
    doc->paperWidth = 612;
    doc->paperHeight = 792;
    // A word ignored in one note is ignored in its whole notebook: the
    // notebook keeps the list, and its other notes' documents take it over.
    platform::Center().addObserver(this, kIgnoreSpellingNotification, nullptr,
                                   [this](const platform::Notification &notice) {
                                       // The static cast relies on the notice's object being an
                                       // LBDocument; the dynamic cast then gives null for
                                       // documents of another class.
                                       auto *sender = dynamic_cast<NBLumaretDocument *>(static_cast<LBDocument *>(notice.object));
                                       NBNotebook *notebook = NotebookOf(m_note);
                                       if (!notebook || !sender || NotebookOf(sender->note()) != notebook)
                                           return;
                                       // The others copy from the sender, not from the notebook,
                                       // so it does not matter which observer runs first.
                                       if (sender == this) {
                                           notebook->setLocalDictionary(localDictionary());
                                           notebook->setDirty(true);
                                       } else {
                                           setLocalDictionary(sender->localDictionary());
                                       }
                                   });
    return true;
}

NBLumaretDocument::~NBLumaretDocument()
{
    // The base's destructor would close the document without this class.
    if (!isClosing())
        documentWillClose();
}

void NBLumaretDocument::setNote(NBTextNote *note)
{
    if (m_note == note)
        return;
    QHash<uint64_t, int> &owners = RegisteredOwners();
    // Owners are counted because several documents may carry one note: with two, the first release
    // leaves 1 and the entry stays, the second reaches 0 and removes it.
    if (m_note && --owners[OwnerOf(m_note)] <= 0)
        owners.remove(OwnerOf(m_note));
    m_note = note;
    if (note)
        ++owners[OwnerOf(note)];
    lumaretDoc()->bridgeContext = OwnerOf(note);
}

void NBLumaretDocument::documentWillChange()
{
    // For will, will, did, did the count goes 0, 1, 2, 1, 0, and only the first and last calls
    // pass on. The views hear of a change before the base does and of its end after it, so their
    // background work rests for the whole change.
    if (m_changeLockCount++ != 0)
        return;
    NotifyViewsOfChangeState(lumaretDoc(), true);
    LBDocument::documentWillChange();
}

void NBLumaretDocument::documentDidChange()
{
    BW_ASSERT(m_changeLockCount != 0, "Lock mismatch", return);
    if (--m_changeLockCount != 0)
        return;
    LBDocument::documentDidChange();
    NotifyViewsOfChangeState(lumaretDoc(), false);
}

void NBLumaretDocument::recordFoundText(int32_t firstCp, int32_t limitCp)
{
    NotifyViewsOfFoundText(lumaretDoc());
    LBDocument::recordFoundText(firstCp, limitCp);
}

void NBLumaretDocument::autoCorrect(DocRange range, const QString &word)
{
    // The base corrects the document first, because the note then takes its text from the result.
    LBDocument::autoCorrect(range, word);
    if (m_note)
        m_note->updateText(0, nullptr);
}

void NBLumaretDocument::setLastUndoName(int32_t nameCode)
{
    BWUndoManager *undo = undoManager();
    // A descriptor without a name of its own leaves the current undo name alone.
    if (const int32_t name = UndoNameForEngineDescriptor(nameCode); undo && name != kNoUndoName)
        undo->updateCurrentDescriptor(name);
}

void NBLumaretDocument::documentWillClose()
{
    // Once the note is released, host functions called while the base closes find no owner.
    setNote(nullptr);
    LBDocument::documentWillClose();
}

uint32_t NBLumaretDocument::newUndoID()
{
    NBNotebook *notebook = NotebookOf(m_note);
    if (!notebook)
        return LBDocument::newUndoID();
    // The counter belongs to the notebook, so the documents of its notes draw from one sequence:
    // after 41 the next ID is 42, whichever note asks. Without a notebook the engine's own
    // numbering serves.
    const uint32_t undoID = notebook->currentUndoID() + 1;
    notebook->setCurrentUndoID(undoID);
    return undoID;
}

void NBLumaretDocument::handleFkey(LBPaneEditor &editor, uint64_t keyCode, uint64_t)
{
    // Keys 1 to 12 map to shortcuts 0 to 11. The check also keeps key 0 from wrapping round in the
    // unsigned subtraction.
    if (keyCode < 1 || keyCode > 12)
        return;
    const QString text = ModelSettings().shortcutForFkey(uint32_t(keyCode - 1));
    if (!text.isEmpty())
        editor.insert(text, false, false);
}

bool NBLumaretDocument::autoCreateList()
{
    return ModelSettings().autoLists();
}

bool NBLumaretDocument::isLocked() const
{
    if (LBDocument::isLocked())
        return true;
    const auto page = m_note ? std::dynamic_pointer_cast<NBPage>(m_note->parent()) : nullptr;
    // Without a note, or with a note whose parent is no page, the document counts as locked.
    return !page || page->lockReason() != kLockReasonNone;
}

bool NBLumaretDocument::shouldFindLinks()
{
    return ModelSettings().smartLinks();
}

bool NBLumaretDocument::shouldCheckSpelling()
{
    // The notebook only serves the check that both dictionaries agree; the answer comes from the
    // settings.
    if (const NBNotebook *notebook = NotebookOf(m_note)) {
        BW_ASSERT(localDictionary() == notebook->localDictionary(), "Wrong spelling local dict");
    }
    return ModelSettings().checkSpelling();
}

bool NBLumaretDocument::shouldCorrectSpelling()
{
    return ModelSettings().correctSpelling();
}
