#include "Model/NBEngineHost.h"
#include "Model/NBTextUndo.h"

#include "BWUndoManager.h"
#include "LBDocument.h"
#include "Model/NBHostViews.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPageLayout.h"
#include "Model/NBTextNote.h"
#include "bwLog.h"
#include "document/document.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "panes/display.h"
#include "tables/table.h"

#include <algorithm>
#include <array>

namespace {

// The range of the latest SetUndo, and whether a step is being recorded.
UndoRange s_currentUndoObject{nullptr, 0, 0, -1};
bool s_settingUndo = false;
// Whether a new document is being prepared.
bool s_preparingDocument = false;

class SettingUndoScope
{
public:
    SettingUndoScope() { s_settingUndo = true; }
    ~SettingUndoScope() { s_settingUndo = false; }
    SettingUndoScope(const SettingUndoScope &) = delete;
    SettingUndoScope &operator=(const SettingUndoScope &) = delete;
};

// The application's undo names (indexes of the names table) of the engine's
// descriptors; every descriptor not listed has none.
struct UndoNameRow
{
    int32_t nameIndex;
    std::initializer_list<int32_t> descriptors;
};

constexpr int32_t kEngineDescriptorCount = 96;

std::array<int32_t, kEngineDescriptorCount> BuildUndoNameMap()
{
    const UndoNameRow rows[] = {
        {28, {1}},                                                                    // Typing
        {26, {2}},                                                                    // Cut
        {27, {3}},                                                                    // Paste
        {25, {4, 5, 6}},                                                              // Delete
        {31, {7}},                                                                    // Sort
        {32, {9}},                                                                    // Capitalization
        {33, {10}},                                                                   // Replace
        {35, {14}},                                                                   // Move Text
        {34, {16}},                                                                   // Drag & Drop
        {24, {22, 24, 25, 29, 30, 34, 37, 41, 44, 46, 77, 78, 79, 83, 84}},           // Insert
        {14, {27, 28}},                                                               // Replace
        {36, {31}},                                                                   // Renumber
        {30, {36, 76}},                                                               // Insert Bookmark
        {29, {42, 43, 45, 47, 48, 50, 52, 54, 55, 56, 57, 58, 59, 66, 67, 68, 69, 75}}, // Formatting
        {37, {80}},                                                                   // Insert Table
        {38, {81}},                                                                   // Convert Table
        {43, {82, 87}},                                                               // Insert Rows
        {45, {85, 86, 92, 93}},                                                       // Table Properties
        {44, {88}},                                                                   // Delete Rows
        {41, {89}},                                                                   // Insert Columns
        {42, {90}},                                                                   // Delete Columns
        {40, {91}},                                                                   // Resize Column
        {39, {94}},                                                                   // Move Column
        {46, {95}},                                                                   // Column Checkboxes
    };
    std::array<int32_t, kEngineDescriptorCount> map;
    map.fill(kNoUndoName);
    for (const UndoNameRow &row : rows)
        for (const int32_t descriptor : row.descriptors)
            map[size_t(descriptor)] = row.nameIndex;
    return map;
}

NBNotebook *NotebookOfNote(NBTextNote *note)
{
    return note ? dynamic_cast<NBNotebook *>(note->notebook()) : nullptr;
}

// The step opened before the first edit restores the selection of that
// moment, the pane's the edit is made for.
void KeepSelectionBefore(BWUndoManager &manager, const Pane *pane)
{
    auto *item = static_cast<UndoItem *>(manager.dataForCurrentUndoAction(nullptr, nullptr));
    if (!item || (item->selectionStart >= 0 && item->selectionEnd >= 0))
        return;
    const SelectState &selection = pane->selectState;
    item->selectionStart = selection.firstCp;
    item->selectionEnd = selection.limitCp;
}

} // namespace

int32_t UndoNameForEngineDescriptor(int32_t descriptor)
{
    static const std::array<int32_t, kEngineDescriptorCount> map = BuildUndoNameMap();
    return descriptor >= 0 && descriptor < kEngineDescriptorCount ? map[size_t(descriptor)] : kNoUndoName;
}

void BreakTextUndoRun()
{
    *PreviousTextUndoEntry() = TextUndoEntry{};
    // The entry of the last edit becomes the previous one at the next edit.
    if (!IsUndoPending())
        *CurrentTextUndoEntry() = TextUndoEntry{};
}

PreparingDocumentScope::PreparingDocumentScope() : m_previous(s_preparingDocument)
{
    s_preparingDocument = true;
}

PreparingDocumentScope::~PreparingDocumentScope()
{
    s_preparingDocument = m_previous;
}

bool IsSettingTextUndo()
{
    return s_settingUndo;
}

void RecordTextUndo(const UndoRange &range, Pane *pane, int32_t action, int32_t descriptor, uint32_t undoID)
{
    LumaretDoc *document = range.lumaretDoc;
    if (s_preparingDocument && document && document->docType != kDocNote)
        return;
    // Working documents (a note's text being read or written, copies) keep
    // no undo: their edits must not end the run of the note being edited.
    BW_ASSERT(document && document->docType == kDocNote, "Undo for internal doc", return);
    NBTextNote *note = TextNoteOfDocument(document);
    NBNotebook *notebook = NotebookOfNote(note);
    BWUndoManager *manager = notebook ? notebook->undoManager() : nullptr;
    // A locked note changes nothing, so it has nothing to undo.
    const bool recordable = !IsNoteDocumentLocked(document);
    OpenUndoRecord(range, pane, action, descriptor, notebook, recordable,
                   manager && manager->okToGroup());
    if (!recordable)
        return;
    s_currentUndoObject = range;
    const SettingUndoScope setting;

    const int32_t name = UndoNameForEngineDescriptor(descriptor);
    BW_ASSERT(name != kNoUndoName, "Unmapped undo descriptor");
    BW_ASSERT(notebook, "No notebook for undo", return);
    // A notebook opened only to be read keeps no undo steps.
    if (!manager)
        return;
    const int64_t stepID = undoID == kNewUndoID ? NIL_UNDO_ID : int64_t(undoID);
    if (notebook->joinsOpenUndoStep(stepID)) {
        std::shared_ptr<NBElement> page;
        notebook->shouldNormalizeBeforeUndo({note->guid()}, &page);
        if (page)
            InvalidatePageLayout(page.get());
        return;
    }
    if (notebook->setUndo(stepID, action, name, {note->guid()})) {
        KeepSelectionBefore(*manager, pane);
    } else {
        // Later merges compare with the last step that was recorded.
        *CurrentTextUndoEntry() = *PreviousTextUndoEntry();
        *PreviousTextUndoEntry() = TextUndoEntry{};
    }
}

bool ShouldCoalesceUndoActions(const NBNotebook *notebook, int32_t action, int32_t nameIndex)
{
    TextUndoEntry &current = *CurrentTextUndoEntry();
    const TextUndoEntry &previous = *PreviousTextUndoEntry();
    // Only edits of one document merge: a step archives its own note alone.
    if (!notebook || previous.notebook != notebook || previous.action != action || !current.document
        || current.document != previous.document
        || UndoNameForEngineDescriptor(previous.descriptor) != nameIndex
        || current.nameDescriptor != previous.nameDescriptor)
        return false;
    if (current.document->blockUndoGrouping) {
        current.document->blockUndoGrouping = 0;
        return false;
    }
    if (current.nameDescriptor != uint32_t(previous.descriptor))
        return false;
    const UndoRange &range = s_currentUndoObject;
    switch (action) {
    case kUndoFormat:
        return range.lumaretDoc == previous.range.lumaretDoc && range.firstCp == previous.range.firstCp
               && range.limitCp == previous.range.limitCp && range.extra == previous.extra;
    case kUndoTyping:
        if (range.firstCp != range.limitCp || range.firstCp != previous.rangeAfter.limitCp)
            return false;
        // The engine goes on building the previous entry.
        current = previous;
        current.typingContinues = 1;
        return true;
    default:
        return false;
    }
}

void CoalesceAddAndTypeUndo(NBNotebook *notebook, LumaretDoc *document, const Pane *pane)
{
    UndoRange text{document, 0, 0, -1};
    if (document) {
        text.firstCp = KnotLimitCp(document, 0);
        text.limitCp = std::max(text.firstCp, document->userLength - 1);
        DocRange list{document, text.firstCp, text.firstCp};
        if (pane && CpIsWithinKnot(document, text.firstCp, kKnotList, &list, false) && list.firstCp <= text.firstCp
            && list.limitCp >= text.limitCp)
            text.firstCp = text.limitCp = FirstVisibleCp(document, pane);
    }
    s_currentUndoObject = text;
    *PreviousTextUndoEntry() = *CurrentTextUndoEntry();
    TextUndoEntry &current = *CurrentTextUndoEntry();
    current = TextUndoEntry{};
    current.action = kUndoTyping;
    current.descriptor = kUndoNameTyping;
    current.nameDescriptor = kUndoNameTyping;
    current.notebook = notebook;
    current.document = document;
    current.rangeAfter = {document, text.limitCp, text.limitCp};
}

void SetUndoDescription(NBTextNote *note, int32_t descriptor)
{
    NBNotebook *notebook = NotebookOfNote(note);
    if (BWUndoManager *manager = notebook ? notebook->undoManager() : nullptr)
        manager->updateCurrentDescriptor(UndoNameForEngineDescriptor(descriptor));
    TextUndoEntry &current = *CurrentTextUndoEntry();
    current.descriptor = UndoDescriptor(descriptor);
    current.nameDescriptor = uint32_t(descriptor);
}

DocRange SetTableFormatUndo(LBDocument &document, Pane *pane)
{
    LumaretDoc *doc = document.lumaretDoc();
    const int32_t cp = pane->selectState.firstCp;
    KnotInfo table{};
    FetchTable(doc, cp, &table, nullptr, nullptr);
    if (table.kinkCount == 0)
        return {doc, cp, cp};
    const DocRange range{doc, table.firstCp, table.limitCp};
    SetUndoForRange(range, pane, kUndoFormat, kUndoNameTableFormat);
    document.setSuppressUndo(true);
    return range;
}

void ResetTextUndoState()
{
    s_currentUndoObject = UndoRange{nullptr, 0, 0, -1};
    s_settingUndo = false;
}

void NBEngineHost::SetUndo(const UndoRange &range, Pane *pane, int32_t action, int32_t descriptor,
                           uint32_t undoID)
{
    RecordTextUndo(range, pane, action, descriptor, undoID);
}

void NBEngineHost::SetUndoDescription(uint64_t owner, int32_t descriptor)
{
    ::SetUndoDescription(TextNoteOfOwner(owner), descriptor);
}

void *NBEngineHost::NotebookForOwner(uint64_t owner)
{
    return NotebookOfNote(TextNoteOfOwner(owner));
}

BWUndoManager *NBEngineHost::UndoManagerForNotebook(void *notebook)
{
    return notebook ? static_cast<NBNotebook *>(notebook)->undoManager() : nullptr;
}

void NBEngineHost::DocumentWasChanged(uint64_t owner, Pane *pane, int32_t descriptor)
{
    // A document still being made for its note (an import) is no change of the note.
    NBTextNote *note = TextNoteOfOwner(owner);
    if (!note || !note->document())
        return;
    // A change without a step of its own while the text awaits saving adds nothing.
    if (descriptor == 0 && note->noteType() != kNoteTypeTitle && note->delayedSourceUpdate())
        return;
    note->updateText(descriptor, pane);
    NotifyViewsOfTextChange(note->document()->lumaretDoc());
}

uint32_t NBEngineHost::CurrentUndoID(uint64_t owner)
{
    NBNotebook *notebook = NotebookOfNote(TextNoteOfOwner(owner));
    return notebook ? notebook->currentUndoID() : 0;
}

void NBEngineHost::SetCurrentUndoID(uint64_t owner, uint32_t undoID)
{
    if (NBNotebook *notebook = NotebookOfNote(TextNoteOfOwner(owner)))
        notebook->setCurrentUndoID(undoID);
}
