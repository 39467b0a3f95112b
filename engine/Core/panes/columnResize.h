#pragma once

#include "panes/selectionTrack.h"

#include <QString>

#include <cstdint>

// Dragging the right border of a table column (a mouse selection of type
// kSelectColumnResize): the column takes the width the drag gives it and the
// column to its right the difference. Every step of one drag joins one undo
// step.

// Notes the table and the column whose border origin located (its
// columnEdge), the column's share and its right neighbour's, whether the table
// fits itself to the text (autofitTable), and opens the drag's undo group: the
// current undo id of the owner's notebook plus one. False when the border is
// the last column's (or none), which cannot be dragged.
bool StartColumnResize(LumaretDoc *document, MouseTrackState *state);

// One step of the drag to x (view coordinates): the column's new share, the
// host told ("lmb.tableChange", the inspector's cache), and the status text
// for it. A step that leaves the share as it is changes nothing and keeps the
// drag; one the table refuses (the neighbour would fall below 1 %) ends it
// and answers an empty text.
QString TrackColumnResize(LumaretDoc *document, Pane *pane, MouseTrackState *state, double x);

// The status of a drag: the share in percent when the table fits itself to
// the text, else in the user's unit; "old ➤ new" when it changed.
QString ColumnResizeStatus(int32_t oldShare, int32_t newShare, bool autofit);
