#pragma once

#include "document/LumaretDoc.h"
#include "properties/molecule.h"

#include <cstdint>
#include <memory>

// The format brush: a process-wide clipboard of formatting that the user loads
// from the selection and paints onto other text, in the same document or in
// another. It is g_brush, and g_savedBrush while a view borrows the brush's
// place. Main thread only.

struct BrushState
{
    Molecule *molecule;         // owned; null when the brush holds a record
    PropertyRecord properties;  // a character or paragraph record, used without a molecule
    uint8_t isSet;
};

// Loads the brush from the pane's selection: a paragraph brush for mode 1, and for
// another non-zero mode when the selection was made by whole paragraphs; else
// a character brush.
void SetBrushForDoc(LumaretDoc *document, Pane *pane, int32_t mode);

// Loads the brush with a copy of the record, or else takes ownership of the
// molecule. A null or empty molecule is freed, beeps and leaves the brush empty.
void SetBrush(const PropertyRecord *record, Molecule *molecule);

// Empties the brush and tells the views.
void ClearBrush();

// Paints the brush onto every range of the pane's selection as one undo step
// and leaves an insertion point at the selection's end. The brush stays loaded.
void ApplyBrush(LumaretDoc *document, Pane *pane);

// Puts the saved brush back into the brush.
void RestoreBrushState();

// Frees a brush copy and its molecule.
void FreeBrush(BrushState *copy);

struct BrushDeleter
{
    void operator()(BrushState *copy) const { FreeBrush(copy); }
};
using BrushCopy = std::unique_ptr<BrushState, BrushDeleter>;

// A copy of the brush that does not refer to a style of its document; null
// when the brush is empty or the copy fails.
BrushCopy CopyBrush();

// Loads the brush from a copy (null: empties it).
void PasteBrush(const BrushState *copy);
