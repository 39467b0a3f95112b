#pragma once

#include "document/tableOf.h"
#include "properties/propertyRecords.h"

#include <cstdint>
#include <memory>
#include <type_traits>

class BWArrayCP;
class FormattedLineCache;
struct LumaretDoc;

// What a pane shows.
struct DisplayOptions
{
    int32_t paneContents;  // 1 main text (set at creation), 3 one chapter story, 4 the whole document
    uint8_t showEverything;  // knots shown as their raw kink characters
    uint8_t scanning;
    uint8_t showMarks;  // invisible characters shown
    uint8_t textBounds;
    uint8_t tableBounds;
    uint8_t showPageInfo;
};

// A pane's selection and the properties that typing at an insertion point uses.
struct SelectState
{
    uint32_t frameIndex;  // 0xFFFFFFFF for a text selection
    uint8_t suppressFrame;
    uint8_t on;
    uint8_t endOfLine;
    uint8_t endIsActive;  // 0 first end, 1 limit end, 23 not yet known
    uint8_t collapsedToIP;
    int32_t firstCp;
    int32_t limitCp;
    uint32_t firstColumnIndex;  // of a table cell block; 0xFFFFFFFF none
    uint32_t limitColumnIndex;
    float x;              // goal of vertical key movement; -1.0 none
    float caretPosition;  // -1.0 not known
    int32_t units;        // 0 characters, 1 table cells, 2 lines, 3 paragraphs, 4 sentences, 5 words
    CharProperties charProps;
};

inline constexpr uint32_t kTextSelection = 0xFFFFFFFF;
// The units of a selection made by words (SelectState::units).
inline constexpr int32_t kWordUnits = 5;

// A cleared text selection: an insertion point at cp 0 with no block of
// cells, no goal for vertical movement and no caret position.
inline SelectState EmptySelectState()
{
    SelectState selection{};
    selection.frameIndex = kTextSelection;
    selection.firstColumnIndex = 0xFFFFFFFF;
    selection.limitColumnIndex = 0xFFFFFFFF;
    selection.x = -1.0f;
    selection.caretPosition = -1.0f;
    return selection;
}

// Whether the selection is a block of table cells rather than a text range.
inline bool IsColumnSelection(const SelectState &selection)
{
    return selection.units == 1 && selection.firstColumnIndex != 0xFFFFFFFF
           && selection.limitColumnIndex > selection.firstColumnIndex;
}

// Whether the selection is an insertion point: a text selection with equal ends.
inline bool IsInsertionPoint(const SelectState &selection)
{
    return selection.frameIndex == kTextSelection && selection.firstCp == selection.limitCp;
}

// One laid-out line of a pane, the entry of its displayLines (keyed by the
// line's first cp). The entries follow a 4-byte cp, unaligned: read and write
// them by value (valueAt / setValueAt), never in place.
struct DisplayLine
{
    uint32_t breakKind;
    uint16_t pullBack;  // leading characters of the next line that could move back onto this one
    uint8_t invalid;    // must be laid out again
    uint8_t reserved;
    double frame[4];  // x, y (top), width, height in the view's points
};

// A pane's laid-out lines.
using DisplayLines = TableOf<DisplayLine, BWArrayCP>;

// A document has at most this many panes.
inline constexpr uint32_t kMaxPanes = 2;

// One view's share of a document.
struct Pane
{
    void *hostView;  // not owned; null for a pane without a view
    float zoomValue;
    DisplayOptions displayOptions;
    SelectState selectState;
    int32_t lastInsertionPoint;  // -1 none
    int32_t dragDestination;
    int32_t paraCacheStart;  // the paragraph whose properties are cached; -1 when empty
    int32_t paraCacheLimit;
    uint32_t displayIndex;  // chapter knot shown with paneContents 3; 0xFFFFFFFF unset
    uint8_t showRulers;
    uint8_t printing;
    uint8_t flashing;
    uint8_t paneReady;  // has a valid layout; only ready panes are re-laid after edits
    uint8_t initialDisplay;
    uint8_t trashed;
    uint8_t floater;
    uint8_t fullHeight;
    uint8_t fixDisplayIndex;
    DisplayLines displayLines;  // owned from set-up to free
    int32_t displayStart;
    float partialScroll;
    float lineLeftEdge;
    FormattedLineCache *lineCache;  // owned; null until the pane keeps a formatted line
};
static_assert(std::is_trivially_copyable_v<Pane>, "panes live inside the document record");

// ---- The panes of a document ----
//
// A document always has a pane: it is made with one that has no view
// (NewLumaretDoc), which shows the main text and carries the selection that
// edits without a view act on. The first view adopts that pane with its
// selection; a second view adds a second pane. When the last view lets its
// pane go, the document keeps a pane without a view, cleared as a new one.
// Only freeing the document frees every pane. Main thread only.

// The current pane: the one whose selection is the active one (a bad current
// index falls back to the first pane). Only the callers without a view of their
// own ask for it, once at their entry; the procedures below them take the pane
// from their caller. A look-up: it never makes a pane, and answers null for a
// null document and for one whose panes are freed.
Pane *CurrentPane(LumaretDoc *document);

// The pane of a document that no view shows (a clip document, a copy, a
// working document): the pane it was made with, which carries its selection.
// Null for a null document, and with "Document shown in a view" for one whose
// pane a view shows.
Pane *ViewlessPane(LumaretDoc *document);

// Whether the pane is the document's current one: the pane whose selection is
// the active one, for the drawing, which never looks the current pane up.
bool IsCurrentPane(LumaretDoc *document, const Pane *pane);

// Whether the current pane is a floating window's: it alone then shows a
// selection of a document not on a page.
bool CurrentPaneFloats(LumaretDoc *document);

// Gives a view a pane and makes it current: the document's only pane when it
// has no view (its selection kept, its lines emptied), else a new pane. False
// with "Too many panes" when two exist, or when the new pane's table cannot be made.
bool SetupPane(LumaretDoc *document, void *view);

// The first pane of a new document, without a view, made current: as SetupPane
// makes it, with the caret at caretCp typing with insertionProps, which the
// caller knows from the text it has just written (set-up would find the first
// visible cp of the main text and the properties of the text before it). False
// when the document has a pane or the pane's table cannot be made.
bool SetupFirstPane(LumaretDoc *document, int32_t caretCp, const CharProperties &insertionProps);

// Frees the pane at an index and closes the gap; indexes at or past paneCount
// are ignored. The last pane is not freed but cleared as a new pane without a view.
void FreePane(LumaretDoc *document, uint32_t index);

// Leaves the document one pane, cleared as a new pane without a view.
void FreeAllPanes(LumaretDoc *document);

// Frees every pane with its lines, for freeing the document.
void DestroyPanes(LumaretDoc *document);

// The index of the pane that shows the view, from the last pane down; kNoIndex when none.
uint32_t PaneIndexForView(const LumaretDoc *document, const void *view);

// A pane's empty table of display lines up to maxCp: the lines' tops are its
// shifted field, and the lines that re-layout must visit one by one its marks.
std::unique_ptr<BWArrayCP> NewDisplayLineTable(int32_t maxCp);
