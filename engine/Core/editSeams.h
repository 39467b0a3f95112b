#pragma once

#include "LumaretDoc.h"
#include "molecule.h"

// Applies a character molecule to every run of the range, without undo.
bool ApplyCharMoleculeToRange(DocRange *range, const Molecule *molecule);
