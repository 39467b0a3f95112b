#pragma once

#include "document/LumaretDoc.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class LBDocument;
class LumaretObject;
class LumaretPasteboard;
struct BrushState;
struct FormatLineState;
struct LBSelectionProperties;
struct Molecule;

// The editing commands of one pane of a document: typing, deleting, tabs,
// case, knots, lists, tables, copy and paste, finds, and the keys of the
// selection. An editor holds its document and the pane it was made for, both
// fixed: every command acts on that pane's selection, whichever pane is the
// current one. A text view makes its editor when it adopts its pane; a caller
// without a view asks the document for the active one
// (LBDocument::activeEditor) once, at its entry. Each command that edits runs
// between the document's will-change and did-change notices and is one undo
// step. The groups are in LBPaneEditor_<group>.cpp. Main thread only.
class LBPaneEditor
{
public:
    LBPaneEditor(LBDocument &document, Pane *pane);

    LBDocument &document() const { return m_document; }
    LumaretDoc *lumaretDoc() const { return m_lumaretDoc; }
    Pane *pane() const { return m_pane; }

    // Typing: text, deleting, tabs, case and baseline.
    // Inserts text over the selection: each carriage return (with a line feed
    // after it or not) becomes a paragraph mark; with checkControl control
    // characters become spaces. Answers whether the last piece went in.
    bool insert(const QString &text, bool typed, bool checkControl);
    // Deletes the selection or a character (word) before or after the caret;
    // a cell block loses its columns unless structure is preserved.
    bool deleteForward(bool forward, bool byWord, bool preserveStructure);
    // Deletes to the paragraph's (or the display line's) start or end.
    bool deleteForward(bool forward, bool byParagraph);
    // The Tab key (backTab for Shift-Tab), and the tab that ignores field editing.
    void insertOrObeyTab(bool backTab);
    void insertOrObeyForcedTab(bool backTab);
    // Cycles the selection through lower, upper, title and sentence case.
    void changeCase();
    // Sets the selection's case (CaseMode) as one undo step, which a repeated
    // change of the same range joins.
    void setCase(int32_t mode);
    // Raises (direction > 0), lowers (< 0) or resets (0) the baseline; a
    // default step of 0 steps by a quarter of the font size.
    void changeBaseline(int64_t direction, int32_t defaultStep);
    // Return typed in a list or table knot; answers whether the caller goes on
    // inserting the paragraph mark, with a backup code (1 or 2) in backup.
    bool insertOrChangeLevel(const DocRange &knotRange, uint32_t knotType, int32_t *backup);

    // Knots: check boxes, dividers, links, bookmarks, pictures, kink actions.
    void insertCheckbox();
    // A tag knot whose text is the GUID, selected afterwards: in place of
    // the selection (overwrite), else after it. False when nothing went in.
    bool insertTag(const QString &guid, bool overwrite);
    void insertDivider(int32_t kind, bool magic);
    void insertLink(const QString &url, const std::optional<QString> &display);
    void createBookmark(const QString &name);
    // Replaces the selection by one line per link (address, name), each a link
    // followed by a line end, in the font and size at the selection's start;
    // one undo step "Insert", the lines selected. Answers whether any went in.
    bool insertLinkLines(const std::vector<std::pair<QString, QString>> &links);
    void updateBookmark(const QString &name, int32_t cp);
    void addAndInsertPicture(LumaretObject *image);
    void insertPictureWithIndex(uint32_t index);
    // The kinks of the line a context menu opens on; a menu item's tag is the
    // index of its kink here.
    struct KinkInfo
    {
        int32_t cp;
        uint32_t charIndex;
        int32_t lineKink;
    };
    void saveKinkInfo(const FormatLineState &line);
    // The kinks a context menu built its items for (at most kMaxKnotMarks).
    void saveKinkInfo(std::vector<KinkInfo> infos);
    const std::vector<KinkInfo> &kinkInfos() const { return m_kinkInfos; }
    void executeSpecial(int tag);
    void copyLink(int tag);
    void openLinkFile(int tag);
    void deactivateLink(int tag);

    // Copy, cut and paste (the engine's clipboard is LBClipboard.h).
    // Copies the selection into a new global clip document and onto the copy
    // pasteboard in its flavours; answers whether anything was copied.
    bool copySelection();
    // Copies the selection onto the given pasteboard only: the global clip
    // document and the clipboard counter stay as they were. Answers the clip
    // document the copy made, or null.
    LumaretDocPtr copyToPasteboard(LumaretPasteboard *pasteboard);
    // Copies, then deletes the selection when something was copied.
    void cut();
    // Pastes what the pasteboard (null: the general one) offers into the
    // selection; nothing while the document is locked.
    void paste(LumaretPasteboard *pasteboard, bool matchStyle);
    // Pastes the clip document's body into the selection as one undo step
    // "Paste"; answers whether anything was pasted.
    bool pasteInternal(LumaretDoc *clip, bool matchStyle);

    // Lists: lists, indents, renumbering, sorting.
    void insertList(const PropertyRecord *list);
    void convertList();
    void changeListIndent(bool deeper);
    bool handleListTab(bool backTab);
    // 0 to the list's top, 1 up one paragraph, 2 down one, 3 to the bottom.
    void moveInList(int32_t option);
    void selectList();
    void renumber();
    // Sorts with the options word of sort/sort.h (one byte a flag).
    void sortWithOptions(uint64_t options);
    void changeParaIndent(bool increase);

    // Tables: the table commands.
    void insertNewTableRows(uint64_t rows, uint64_t columns, int32_t width);
    // Text to a table, or the table at the selection back to text.
    void convertTable();
    void fitColumns(bool flag);
    void insertTableDelimiter(bool after);
    void insertInTable(bool rows, bool after);
    void deleteInTable(bool rows);
    void addRow();
    void checkboxTableColumns();
    void selectTable();
    void selectTableColumns();
    void selectTableRows();

    // Tabs (a tab word is the position, bits 0-24, leader 26-28 and alignment
    // 29-31) and the format brush.
    void addTab(int32_t position, uint32_t alignment, uint32_t leader);
    void deleteTab(int32_t position);
    void moveTab(uint32_t *tabIndex, int32_t position, const QVariantMap &tab);
    void propagateL1ParaIndents();
    // Loads (1) or empties (255) the format brush.
    void setBrush(int32_t mode);
    // Loads the brush from the selection: 0 its character formatting, 1 its
    // paragraph formatting, another mode the paragraph formatting when the
    // selection was made by whole paragraphs.
    void loadBrush(int32_t mode);
    // Loads the brush from the copy and paints it onto the selection as one
    // undo step; nothing without a copy.
    void applyBrush(const BrushState *brush);

    // Finds: selects the next (previous) match of the current find; answers
    // whether there was one.
    bool performFind(bool flag, bool forward);
    bool findBrokenLink(bool forward);

    // Keys and the selection: what the selection holds and the movement keys.
    // Engine modifier bits of Qt's modifiers: Ctrl is command, Alt option,
    // Meta control, Shift shift, the keypad flag numeric pad.
    static uint32_t convertModifiers(Qt::KeyboardModifiers modifiers);
    // The movement key and the engine modifier bits of a key press; false for
    // a key that does not move the selection.
    static bool movementForKey(int qtKey, Qt::KeyboardModifiers modifiers, int32_t *key, uint32_t *bits);
    // What the selection holds (kMask... bits); 0 while loading, 4 when locked.
    uint32_t selectionMask();
    // The mask, and with a record the property indexes of the selection.
    uint32_t selectionMaskCore(LBSelectionProperties *properties);
    // first cp and length; (kNoCp, 0) for a frame selection.
    std::pair<int32_t, int32_t> selectionRange() const;
    void setSelection(int32_t firstCp, int32_t length);
    // Brings the selection into view and flashes it; with option held the
    // pane's last insertion point is selected first.
    void showSelection(bool optionHeld);
    // Moves the selection by a movement key (0 to 7); forcedModifiers 0 takes
    // the bits from the event's modifiers.
    void performSelectionKey(int32_t key, uint32_t forcedModifiers, Qt::KeyboardModifiers eventModifiers);

private:
    void applyTabMolecule(const Molecule *molecule);
    // deleteForward with the undo step named by the descriptor.
    bool deleteNamed(bool forward, bool byWord, bool preserveStructure, int32_t descriptor);

    LBDocument &m_document;
    LumaretDoc *m_lumaretDoc;
    Pane *m_pane;
    std::vector<KinkInfo> m_kinkInfos;
};
