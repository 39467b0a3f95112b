#pragma once

#include "document/LumaretDoc.h"

struct EditChange;

// Pasting a copied piece of a table into a table.

// Pastes the table that the clip range holds into the table at the
// destination, for the pane (whose block of cells selected decides the first
// column, and which takes the selection), recording one undo step "Paste" with undo. A clip of as many
// columns as the destination table, pasted at the start of a row, goes in as
// whole rows before that row, which are then selected (alreadySelected is
// set). Otherwise the clip's cells replace the destination's cells from the
// cell of the destination on, after the selected text is deleted, appending
// rows as needed; a clip that would not fit from that column is refused with
// "Too many columns" before anything changes. Pasted cells tell the report
// (when given) the start of the last pasted cell of the first row as the
// insertion point. Answers success.
bool _PasteTable(DocRange *destination, Pane *pane, const DocRange &clip, bool undo, EditChange *report);
