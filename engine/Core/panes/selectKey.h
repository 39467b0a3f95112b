#pragma once

#include "document/LumaretDoc.h"
#include "layout/locator.h"
#include "panes/paneRecords.h"

#include <cstdint>

// Moving the caret, or one end of the selection, by key. Main thread only.

// Engine modifier bits.
inline constexpr uint32_t kModCapsLock = 0x01;
inline constexpr uint32_t kModCommand = 0x02;     // by word (left, right) or paragraph (up, down)
inline constexpr uint32_t kModControl = 0x04;     // by sentence (left, right)
inline constexpr uint32_t kModNumericPad = 0x08;
inline constexpr uint32_t kModFunction = 0x10;
inline constexpr uint32_t kModOption = 0x20;      // to the line edge, or the document's (up, down)
inline constexpr uint32_t kModShift = 0x40;       // extends the selection

// Movement keys.
enum MovementKey : int32_t {
    kMoveDown = 0,
    kMoveLeft = 1,
    kMoveRight = 2,
    kMoveUp = 3,
    kMovePageDown = 4,
    kMovePageUp = 5,
    kMoveDocumentEnd = 6,
    kMoveDocumentStart = 7,
};

// Moves the pane's selection by one key under the modifier bits; inTable is
// set when the table code calls back for a move that leaves a table. Keys
// outside 0 to 7, and keys whose moving end is not laid out, do nothing.
void SelectKeyDraft(LumaretDoc *document, Pane *pane, int32_t key, uint32_t modifiers, bool inTable);

// To the end or start of the pane's text (extending with shift).
void _MoveEndDraft(LumaretDoc *document, Pane *pane, uint32_t modifiers);
void _MoveHomeDraft(LumaretDoc *document, Pane *pane, uint32_t modifiers);

// Word starts and ends that skip words without letters or digits (a link,
// picture, tag or variable counts as a word); within the bound, as the pane
// shows the text.
int32_t _StartOfRealText(LumaretDoc *document, Pane *pane, int32_t cp, int32_t lowerBound);
int32_t _EndOfRealText(LumaretDoc *document, Pane *pane, int32_t cp, int32_t upperBound);

// Locate the display line of the selection's first end (a caret shown at a
// line end: the cp before it) or of its last cp; false when it is not laid out.
bool _FindStartOfSelectionLine(LumaretDoc *document, Pane *pane, const SelectState &selection,
                               PointLocator *locator);
bool _FindEndOfSelectionLine(LumaretDoc *document, Pane *pane, const SelectState &selection,
                             PointLocator *locator);
