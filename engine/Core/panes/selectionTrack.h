#pragma once

#include "document/LumaretDoc.h"
#include "layout/locator.h"
#include "panes/paneRecords.h"

#include <QString>

#include <cstdint>

// A mouse selection in progress: the record hangs from the document's
// mouseTrackState from the mouse-down to the mouse-up. It is allocated
// zero-filled with calloc and freed with free (the document frees a record
// left behind). Main thread only.

// How a mouse selection started (selectionType).
enum SelectionType : int32_t {
    kSelectBrush = 1,
    kSelectColumnDrag = 2,
    kSelectDoubleClick = 3,
    kSelectExtend = 4,
    kSelectActivating = 5,
    kSelectTripleLine = 6,
    kSelectClick = 7,
    kSelectCommandClick = 8,
    kSelectCellBlock = 9,
    kSelectColumnResize = 10,
};

// Units a selection is made by (SelectState::units and the tracking unit).
enum SelectionUnit : int32_t {
    kUnitCharacters = 0,
    kUnitCells = 1,
    kUnitLines = 2,
    kUnitParagraphs = 3,
    kUnitSentences = 4,
    kUnitWords = 5,
};

struct MouseTrackState
{
    PointLocator current;  // the last located mouse position
    PointLocator origin;   // the mouse-down; its headerColumn anchors a column block
    int32_t startCp;       // the cp the first tracking step extends to
    int32_t lastCp;        // the last cp the selection was extended to; -1 at the start
    int32_t anchorCp;      // the fixed end
    int32_t anchorFirst;   // the unit the click selected, which always stays selected
    int32_t anchorLimit;
    int32_t priorFirstCp;  // the selection before the click
    int32_t priorLimitCp;
    double clickPoint[2];  // document coordinates
    uint8_t moved;         // the first tracking step has run
    uint8_t located;       // the next steps snap to the unit
    uint8_t autofitTable;
    int32_t unit;
    int32_t selectionType;
    int32_t savedPaneContents;
    uint32_t modifiers;  // engine modifier bits
    SelectState savedSelectState;
    int32_t columnWidth;
    int32_t nextColumnWidth;
    DocRange tableRange;
    uint32_t undoID;
};

// The document's mouse selection record, or null.
inline MouseTrackState *TrackState(const LumaretDoc *document)
{
    return static_cast<MouseTrackState *>(document->mouseTrackState);
}

// Locates a view point in the pane as a mouse selection does (points beside
// or outside the lines give the nearest cp); true on a line's text.
bool LocateMousePoint(LumaretDoc *document, Pane *pane, double x, double y, PointLocator *locator);

// Frees the document's mouse selection record.
void FreeTrackState(LumaretDoc *document);

// One step of the pane's mouse selection to a point in view coordinates: extends the
// text selection by the tracking unit around the anchor (redrawing only what
// changed, scrolling the view when the point lies beyond an edge), or grows a
// block of table cells. Answers the status text of a column resize, else an
// empty text.
QString ContinueTextSelectionTracking(LumaretDoc *document, Pane *pane, double x, double y);
