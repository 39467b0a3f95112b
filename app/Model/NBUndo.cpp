/*
 * Opens undo steps ahead of a change and carries out the Undo and Redo commands. Requests for a
 * step meet in one helper, which finds the notebook from the first GUID and leaves the recording
 * to it. Both commands meet in another, which first finishes edits in progress and then drives the
 * notebook's undo manager. The installed element maker is state shared by the whole process, with
 * the model's own maker behind it.
 */
#include "Model/NBUndo.h"

#include "BWUndoManager.h"
#include "Model/NBNotebook.h"
#include "Model/NBUndoElements.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <array>

namespace {

// Indexed by descriptor; several commands share a name.
constexpr std::array<const char *, kUndoNameCount> kUndoNames = {
    "Add Note",
    "Delete Zidir",
    "Move Zidir",
    "Resize Note",
    "Lock Note",
    "Send to Back",
    "Send Backward",
    "Bring to Front",
    "Bring Forward",
    "Video Recording",
    "Audio Recording",
    "Tag",
    "Edit Link",
    "Align Zidir",
    "Replace",
    "Note Borders",
    "File Preview",
    "Ignore Remembered Zidir",
    "Delete Remembered Note",
    "Convert Note",
    "Display Text",
    "Freeze Web Page",
    "Merge Text Zidir",
    "Opacity",
    "Insert",
    "Delete",
    "Cut",
    "Paste",
    "Typing",
    "Formatting",
    "Insert Bookmark",
    "Sort",
    "Capitalization",
    "Replace",
    "Drag & Drop",
    "Move Text",
    "Renumber",
    "Insert Table",
    "Convert Table",
    "Move Column",
    "Resize Column",
    "Insert Columns",
    "Delete Columns",
    "Insert Rows",
    "Delete Rows",
    "Table Properties",
    "Column Checkboxes",
    "Drawing Color",
    "Drawing Line",
    "Rotation",
    "Drawing Properties",
    "Resume Pencil",
    "Add Page",
    "Delete Page",
    "Page Zoom",
    "Page Background Color",
    "Page Date",
    "Rule Lines",
    "Snap to Grid",
    "Align Text",
    "More Writing Space",
    "Apply Page Template",
    "Page Title",
    "Page Title",
    "Copy Page",
    "Rearrange Pages",
    "Shrink Page",
    "Bring Zidir Home",
    "Page Indentation",
    "Lock Page",
    "Background Image",
    "Convert Conflict Page",
    "Don't Print Page",
    "Add Section",
    "Delete Section",
    "Section Color",
    "Rename Section",
    "Copy Section",
    "Rearrange Sections",
    "Default Template",
    "Sort Pages",
    "Don't Print Section",
    "Lock Section",
    "Rename Notebook",
    "File Preview",
    "Sort Sections",
    "Sync Style",
    "Lock Notebook",
};

// Not owned: whoever installs a maker keeps it alive until another, or null, takes its place.
NBUndoElementMaker *g_undoElementMaker = nullptr;

bool SetUndo(int64_t undoID, int32_t action, int32_t descriptor, const QStringList &guids)
{
    // The lookup below takes the first GUID, which an empty list doesn't have.
    if (guids.isEmpty())
        return false;
    NBOpenNotebooks *openNotebooks = OpenNotebooks();
    // No open notebooks, no holder of the GUID and a holder that is no NBNotebook all come out of
    // the cast as null, so one branch handles the three.
    auto *notebook = dynamic_cast<NBNotebook *>(openNotebooks ? openNotebooks->notebookForElementGuid(guids.first())
                                                              : nullptr);
    if (!notebook) {
        LogString(QStringLiteral("No notebook holds %1 for undo").arg(guids.first()));
        return false;
    }
    // The first GUID alone chose the notebook, so a list is expected to name elements of one
    // notebook.
    return notebook->setUndo(undoID, action, descriptor, guids);
}

void Beep()
{
    // Silent when no interface is registered.
    if (BWUndoInterface *interface = BWUndoInterface::sharedInterface())
        interface->beep();
}

bool PerformUndoEdit(NBNotebook &notebook, bool isRedo)
{
    NBNotebookWindow *window = notebook.windowController();
    // Comes before the ID is read, so that a step recorded by saving the typing counts as the
    // current one and is the step undone. Redo skips this.
    if (window && !isRedo)
        window->saveTypingNote();
    // The mark for the check below: if it is 7 here and 8 once the popovers are closed and the
    // window is normalized, a new step was recorded, and the command beeps instead of undoing it.
    const uint32_t undoID = notebook.currentUndoID();
    if (BWUndoInterface *interface = BWUndoInterface::sharedInterface())
        interface->closePopovers();
    if (window)
        window->normalize(true);
    BWUndoManager *manager = notebook.undoManager();
    // Asked only after the calls above, since a step they record changes what is available.
    const bool available = manager && (isRedo ? manager->isRedoAvailable() : manager->isUndoAvailable());
    // Finishing an edit in progress made a step of its own: that one is
    // what the user sees undone next.
    if (!available || notebook.currentUndoID() != undoID) {
        Beep();
        return false;
    }
    // Posted while the stack is still untouched, so it announces the undo or redo before any
    // element is restored.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("lmb.undo"), &notebook);
    if (isRedo)
        manager->redo();
    else
        manager->undo();
    // The notebook, not the manager, tells whether the restoring worked.
    return notebook.lastUndoSucceeded();
}

} // namespace

QString UndoName(int32_t descriptor)
{
    // Valid descriptors are 0 to 87. The check has to precede the cast, which would turn -1 into a
    // huge index.
    BW_ASSERT(descriptor >= 0 && descriptor < kUndoNameCount, "Bad undo descriptor", return QStringLiteral(""));
    return QString::fromUtf8(kUndoNames[size_t(descriptor)]);
}

bool NBUndoArchives::contains(int32_t type, const QString &guid) const
{
    // find() leaves the map as it is, where the index operator would add an empty entry for a type
    // merely asked about.
    const auto found = records.find(type);
    return found != records.end() && found->second.contains(guid);
}

void SetUndoElementMaker(NBUndoElementMaker *maker)
{
    g_undoElementMaker = maker;
}

NBUndoElementMaker *UndoElementMaker()
{
    // Falling back here means callers get a maker even when none was installed.
    return g_undoElementMaker ? g_undoElementMaker : &UndoElementsMaker();
}

bool SetUndoSingle(int64_t undoID, int32_t action, int32_t descriptor, const QString &guid)
{
    return SetUndo(undoID, action, descriptor, {guid});
}

bool SetUndoMultiple(int64_t undoID, int32_t action, int32_t descriptor, const QStringList &guids)
{
    return SetUndo(undoID, action, descriptor, guids);
}

void NoteUndoModified(NBNotebook &notebook)
{
    platform::NotificationCenter::defaultCenter().enqueueNotification(QStringLiteral("hfquilo.undoState"),
                                                                      &notebook);
}

void SelectTextAfterUndo(NBNotebook &notebook, const QString &noteGuid, int32_t start, int32_t end)
{
    if (!notebook.windowController())
        return;
    // The range goes out as start and length, not start and end: a selection from 10 to 14 is sent
    // as 10 and 4.
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("hfquilo.selectText"), notebook.windowController(),
        {{QStringLiteral("text_note"), noteGuid}, {QStringLiteral("range"), QVariantList{start, end - start}}});
}

bool UndoEdit(NBNotebook &notebook)
{
    return PerformUndoEdit(notebook, false);
}

bool RedoEdit(NBNotebook &notebook)
{
    return PerformUndoEdit(notebook, true);
}
