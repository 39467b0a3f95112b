#pragma once

#include "document/LumaretDoc.h"
#include "properties/molecule.h"

#include <cstdint>

// Applies a character or paragraph molecule (by its first atom's type) to the
// runs of a range; a paragraph molecule covers whole paragraphs. Whole: the
// range as one stretch, else the stretches that knots allow formatting and the
// pane shows. A whole range of character formatting reads no pane and may pass
// null. With an undo descriptor the change is one undo step. An empty molecule
// answers true at once; false when a record cannot be stored.
bool ApplyMoleculeToRange(const DocRange &range, Pane *pane, const Molecule *molecule,
                          int32_t undoDescriptor, bool whole);


// The property type of a molecule's first atom; kPropNone for an empty one.
int32_t MoleculePropType(const Molecule *molecule);
