#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Making, removing and indenting lists at the current pane's selection. Each
// change is one undo step; refusals answer false and, when asked, tell the user.

// Starts a list at the pane's insertion point, turns its selected paragraphs into a
// list, or, inside a list, gives the list new properties. A null record means
// the document's normal list properties; makeList1 gives paragraphs without a
// list style the style "list 1".
bool InsertList(LumaretDoc *document, Pane *pane, const PropertyRecord *list, bool undo, bool makeList1,
                bool alert);

// Removes the list at the start of the pane's selection; its paragraphs stay as "Normal"
// paragraphs. False when there is no list.
bool DeleteList(LumaretDoc *document, Pane *pane);

// Moves the list paragraphs selected in the pane one level deeper or shallower; deeper
// outside a list makes one, shallower over a whole list without levels
// removes it. A frame or table-column selection beeps.
void ChangeListIndent(LumaretDoc *document, Pane *pane, bool deeper);

// Gives the range's paragraphs the style "list 1" unless one of them (without
// the range's last unit, per paragraph) already has a list style: per
// paragraph keeping their formatting, or else forced over the whole range.
void _ForceRangeToList1(LumaretDoc *document, const DocRange &range, Pane *pane, bool perParagraph);

// Shifts the list levels of the paragraphs from *cp up to the lesser limit;
// stops at the first list paragraph at or above the bound level's style (255:
// none). At the top level the deeper paragraphs after a moved one move along.
// *cp comes back after the last paragraph handled.
void _ChangeIndent(LumaretDoc *document, Pane *pane, int32_t *cp, int32_t limit1, int32_t limit2, bool deeper,
                   uint32_t bound);
