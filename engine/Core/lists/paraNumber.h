#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>

// Reading a number written at the start of a paragraph ("12,345. Item"), for
// renumbering paragraphs.

// What _FetchNumber read: the number text and its range from the stretch's
// first cp. The text stays null when nothing was read (a knot, an empty
// paragraph), and is empty when the paragraph does not start with a digit.
struct ParaNumber
{
    QString text;
    DocRange range;
};

// The number text of the paragraph at the range's first cp; the range comes
// back as the text's range. Without a number, a paragraph of a table row
// answers "" with an empty range at its first visible cp.
QString _ParaNumberString(DocRange *range, Pane *pane);

// A visible-text callback with a ParaNumber as context: reads the first
// stretch only (digits, commas between digits, then punctuation, then white
// space up to a paragraph end; at most 255 units) and stops the walk.
bool _FetchNumber(const DocRange &stretch, Pane *pane, const KnotInfo *knot, void *context);

// In a table with a title row that begins with its first row, a cp moves to
// the first cp of the second row, when there is one.
void _SkipFirstTableRow(LumaretDoc *document, int32_t *cp);
