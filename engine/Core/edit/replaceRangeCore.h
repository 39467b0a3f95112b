#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>

struct EditChange;

// The edit that callers use: a destination range replaced by text, by a copy
// of a range of another document (source), or deleted, in the stretches that
// knots allow (raw: as one stretch, for callers that edit structure
// themselves). On success the destination's limitCp is the end of the new
// text. A source in
// the destination's own document is refused, and so is a destination that
// this thread may not edit (host/engineState.h). An armed ephemeral clear is
// taken by this edit, whether it succeeds or not. The pane is the one the edit
// is made for: what it shows decides the stretches; a raw edit needs none.
bool ReplaceRangeCore(DocRange *destination, Pane *pane, const DocRange *source, const char16_t *text,
                      int32_t length, bool raw);
// The same, adding to the report where the insertion point belongs (outside
// raw edits), the redraw reason and the tables that lost entries.
bool ReplaceRangeCore(DocRange *destination, Pane *pane, const DocRange *source, const char16_t *text,
                      int32_t length, bool raw, EditChange *report);

// The string with its units below U+0002, the kink characters, turned into
// spaces: text from outside never makes kinks.
QString WithoutKinkCharacters(QString string);

// Replaces the range by the string's text; units below U+0002 become spaces;
// an empty string deletes.
bool ReplaceRangeWithString(DocRange *range, Pane *pane, const QString &string);

// Deletes the range's text, widened to whole surrogate pairs; nothing for an empty range.
bool DeleteTextInRange(DocRange *range, Pane *pane);
// The same, adding the deletion to the report as ReplaceRangeCore does.
bool DeleteTextInRange(DocRange *range, Pane *pane, EditChange *report);
