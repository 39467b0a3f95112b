#pragma once

#include "document/LumaretDoc.h"
#include "properties/molecule.h"

#include <cstdint>

// Formatting the current pane's selection.

// Applies a character or paragraph molecule to every range of the pane's selection
// (one per cell of a block of table cells) as one undo step when a descriptor
// is given; a character molecule at an insertion point changes the insertion
// properties instead, without undo. A frame selection asserts "Not text
// selection"; a molecule of another type asserts "Only para and char are
// supported". Answers success.
bool ApplyMoleculeToSelection(LumaretDoc *document, Pane *pane, const Molecule *molecule,
                              int32_t undoDescriptor, uint32_t undoID);

// Applies a molecule to every range of the pane's selection, without undo.
bool ApplyMoleculeToSelectionRanges(LumaretDoc *document, Pane *pane, const Molecule *molecule);

// The Plain command: the pane's selected text, paragraph by paragraph, takes the
// character formatting of its paragraph style without any emphasis, in black
// on no background; at an insertion point, the insertion properties do.
bool SetPlainText(LumaretDoc *document, Pane *pane);

// The molecule of plain text in a paragraph style; null when memory runs out.
Molecule *_PlainMolecule(LumaretDoc *document, uint32_t paragraphStyleIndex);
