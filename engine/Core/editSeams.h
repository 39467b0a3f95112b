#pragma once

#include "LumaretDoc.h"
#include "LumaretObject.h"
#include "molecule.h"

#include <QString>

#include <cstdint>

// The calls that links, bookmarks, pictures and check boxes make into the undo
// records, the selection and range formatting. Each forwards to the least the
// engine offers for it today; the bodies become plain calls of the undo,
// selection and molecule procedures when those are in place.

// Opens the undo record of an edit of the range (a new undo step).
void OpenEditUndo(const DocRange &range, int32_t action, int32_t descriptor);

// Closes the open record with the range that holds the result (null cancels it)
// and reports the change to the owner.
void CloseEditUndo(const DocRange *range);

// Makes [first, limit) the current pane's text selection and tells the host.
void SelectTextRange(LumaretDoc *document, int32_t first, int32_t limit);

// Applies a character molecule to every run of the range, without undo.
bool ApplyCharMoleculeToRange(DocRange *range, const Molecule *molecule);

// A counted text object for a picture entry's name (one reference, the caller's).
LumaretObject *NewNameObject(const QString &name);
// The text of such an object; empty for null or another kind of object.
QString NameObjectText(const LumaretObject *object);
