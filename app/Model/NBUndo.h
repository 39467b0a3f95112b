#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class BWXmlDecoder;
class NBElement;
class NBNotebook;

// Element undo. Before a change, the records (undo form) of the elements it
// will touch are stored in a step of the notebook's undo stack. Undoing reads
// them back into the elements, re-creating elements that were deleted and
// dropping those created since, and keeps the records of the present state in
// their place, so that the same step redoes what it undid. Every step stores
// each element once, the first time it is asked for; every change of one
// gesture (one undo ID) is one step. Values of action below 100 are text
// edits, whose records the text-note code adds.

// What an element step archives.
enum NBUndoAction : int32_t {
    kUndoElement = 101,              // the element
    kUndoWithChildren = 102,         // the element and its children (one level)
    kUndoWithParent = 103,           // the element and its parent
    kUndoWithParentAndTree = 104,    // the element, its parent and all its descendants
};

// Names of steps often met in code.
enum NBUndoDescriptor : int32_t {
    kUndoNameAddNote = 0,
    kUndoNameDeleteZidir = 1,
    kUndoNameMoveZidir = 2,
    kUndoNameResizeNote = 3,
    kUndoNameLockNote = 4,
    kUndoNameSendToBack = 5,
    kUndoNameSendBackward = 6,
    kUndoNameBringToFront = 7,
    kUndoNameBringForward = 8,
    kUndoNameTagNotes = 11,
    kUndoNameEditLink = 12,
    kUndoNameAlignZidir = 13,
    kUndoNameNoteBorders = 15,
    kUndoNameFilePreview = 16,
    kUndoNameConvertNote = 19,
    kUndoNameDisplayText = 20,
    kUndoNameMergeTextZidir = 22,
    kUndoNameOpacity = 23,
    kUndoNameFormatting = 29,
    kUndoNameDragAndDrop = 34,
    kUndoNameDrawingColor = 47,
    kUndoNameDrawingLine = 48,
    kUndoNameRotation = 49,
    kUndoNameResumePencil = 51,
    kUndoNameAddPage = 52,
    kUndoNameDeletePage = 53,
    kUndoNamePageZoom = 54,
    kUndoNamePageBackgroundColor = 55,
    kUndoNamePageDate = 56,
    kUndoNameRuleLines = 57,
    kUndoNameSnapToGrid = 58,
    kUndoNameAlignText = 59,
    kUndoNameMoreWritingSpace = 60,
    kUndoNameApplyTemplate = 61,
    kUndoNamePageTitle = 62,
    kUndoNameShowTitle = 63,  // adding or removing the title note; named "Page Title" too
    kUndoNameCopyPage = 64,
    kUndoNameRearrangePages = 65,
    kUndoNameShrinkPage = 66,
    kUndoNameBringZidirHome = 67,
    kUndoNamePageIndentation = 68,
    kUndoNameLockPage = 69,
    kUndoNameBackgroundImage = 70,
    kUndoNameConvertConflictPage = 71,
    kUndoNameDontPrintPage = 72,
    kUndoNameAddSection = 73,
    kUndoNameDeleteSection = 74,
    kUndoNameSectionColor = 75,
    kUndoNameRenameSection = 76,
    kUndoNameCopySection = 77,
    kUndoNameRearrangeSections = 78,
    kUndoNameDefaultTemplate = 79,
    kUndoNameSortPages = 80,
    kUndoNameDontPrintSection = 81,
    kUndoNameLockSection = 82,
    kUndoNameNotebookPreview = 84,
    kUndoNameSortSections = 85,
    kUndoNameSyncStyle = 86,
    kUndoNameLockNotebook = 87,
};
inline constexpr int32_t kUndoNameCount = 88;

// The name of a step for the Undo and Redo commands; the empty text, with
// "Bad undo descriptor" logged, for a descriptor outside the table.
QString UndoName(int32_t descriptor);

// The records of a step: element type -> GUID -> record text, and the GUID
// the step was opened for (the first of a list).
struct NBUndoArchives {
    std::map<int32_t, QMap<QString, QString>> records;
    QString undoRoot;

    bool contains(int32_t type, const QString &guid) const;
    void insert(int32_t type, const QString &guid, const QString &record) { records[type].insert(guid, record); }
};

// What a step holds beyond the fixed fields of its slot.
struct NBUndoStepState {
    NBUndoArchives archives;
    // The GUIDs the step was opened for, the descendants archived with them
    // and the elements created during the step.
    QStringList guidRegister;
    // The page shown when the step was opened.
    QString pageGuid;
};

// One step as the undo stack keeps it: plain fields in its slot (the stack
// moves slots as bytes) and the rest behind a pointer the notebook owns.
struct UndoItem {
    uint32_t undoID;
    int32_t action;
    int32_t descriptor;
    int32_t selectionStart;  // the text selection of a text edit; -1 none
    int32_t selectionEnd;
    NBUndoStepState *state;
};
inline constexpr uint32_t kUndoItemSize = 48;
inline constexpr uint32_t kUndoStepCapacity = 25;
static_assert(sizeof(UndoItem) <= kUndoItemSize);

// Re-creates sections, pages and zidir deleted since a step was recorded.
// Without one installed (null puts it back) the model's own maker serves
// (NBUndoElements.h), so that undo brings deleted elements back everywhere.
class NBUndoElementMaker
{
public:
    virtual ~NBUndoElementMaker() = default;
    // An empty element of the type (2 section, 3 page, 4 note) under the
    // GUID, for the record the decoder stands on (a note's kind is named in
    // the record); null when the record names no kind that can be made.
    virtual std::shared_ptr<NBElement> makeElement(int32_t type, const QString &guid, BWXmlDecoder &record) = 0;
};
void SetUndoElementMaker(NBUndoElementMaker *maker);
NBUndoElementMaker *UndoElementMaker();

// Called before a change of the element(s): opens a step of the notebook
// holding the (first) GUID, or joins the open one when the undo ID is the
// notebook's current and pending one. NIL_UNDO_ID always opens a new step;
// an empty list does nothing. False when no step could be opened.
bool SetUndoSingle(int64_t undoID, int32_t action, int32_t descriptor, const QString &guid);
bool SetUndoMultiple(int64_t undoID, int32_t action, int32_t descriptor, const QStringList &guids);

// After a change of the undo stack: queues "hfquilo.undoState".
void NoteUndoModified(NBNotebook &notebook);
// Asks the window to select the range of a text note.
void SelectTextAfterUndo(NBNotebook &notebook, const QString &noteGuid, int32_t start, int32_t end);

// The Undo and Redo commands of a notebook: true when a step was undone or
// redone; a beep and false when there is none, or when finishing the edits
// in progress recorded a new step.
bool UndoEdit(NBNotebook &notebook);
bool RedoEdit(NBNotebook &notebook);
