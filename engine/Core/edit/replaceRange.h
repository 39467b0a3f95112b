#pragma once

#include "document/LumaretDoc.h"
#include "properties/propertyRecords.h"

#include <QString>

#include <cstdint>

struct EditChange;

// The one primitive that changes a document's text. Every cp-keyed table of the
// document, the panes and every range registered on this thread follow the edit.

// Replaces exactly the range with the text (null or length 0: deletes it). On
// success the out range's limitCp is the end of the new text. Refused: an edit
// at or past documentLength, a limit past documentLength or before the first cp,
// a result longer than the most units a document may hold (maxCpExceeded is
// set), outside raw edits replacing text in the first piece, and a document
// that this thread may not edit (host/engineState.h).
bool ReplaceRangeSimple(const DocRange &range, DocRange *outRange, const char16_t *text,
                        int32_t length);
// The same, adding its redraw reason and the tables that lost entries to the report.
bool ReplaceRangeSimple(const DocRange &range, DocRange *outRange, const char16_t *text,
                        int32_t length, EditChange *report);

// ReplaceRangeSimple with the string's units as they are, kink characters
// included.
bool ReplaceRangeSimpleWithString(const DocRange &range, DocRange *outRange, const QString &string);

// Shifts the entries that follow an edit of [first, limit): those at limit or
// later move, those at first stay where the table's option says.
void ShiftAfterEdit(BWArrayCP *table, int32_t first, int32_t delta);
// Removes the entries of a cp table whose cp lies in the edited range (never
// entry 0 with keepFirst); when any went, the change gets the mask bit and
// lays out again the lines from the edit on.
void DeleteEntriesInRange(const DocRange &edit, BWArrayCP *table, bool keepFirst, uint32_t maskBit,
                          EditChange *change);

// Deletes knots entries [firstIndex, limitIndex); answers whether one of them
// belonged to a bookmark or a chapter.
bool DeleteKnotEntries(LumaretDoc *document, uint64_t firstIndex, uint64_t limitIndex);

// Brings a run table in line with an edit of [first, limit) by delta: an
// insertion inside a run extends it, one at a run's start belongs to that run.
void _AdjustPropIndexes(BWArrayCP *runs, int32_t first, int32_t limit, int32_t delta);

// Keeps the proofing states of the paragraphs an edit touches unchecked.
void SplitProofState(const DocRange &edit);

// Makes run boundaries of the character (kind 0) or paragraph (kind 1) runs at
// the range's limit and first cp; the run at the first cp gets the property
// index (kNoPropertyIndex keeps its own). Answers the index of that run (-1 on
// failure) and puts the index of the limit boundary in limitIndex.
int64_t SplitRuns(const DocRange &range, DocRange *outRange, int32_t kind, uint64_t *limitIndex,
                  uint32_t propertyIndex);

// The font index that makes ApplyPropsToRange keep each run's font and size.
inline constexpr uint16_t kKeepRunFont = 0xFFFE;

// Gives the range one character or paragraph record (a paragraph record covers
// whole paragraphs) where knots allow formatting and the pane shows the text.
// No undo is recorded.
bool ApplyPropsToRange(DocRange *range, const Pane *pane, const PropertyRecord &record);
