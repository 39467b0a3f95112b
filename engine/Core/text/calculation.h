#pragma once

#include "document/LumaretDoc.h"

#include <QString>

// The engine's share of the calculation that text notes run when a paragraph
// ends with "=": where the expression stands, and putting its result after
// the "=". The arithmetic itself is the application's.

// When the paragraph that holds the cp (as the pane shows it) ends with "=" (before its mark), the
// expression: from after the paragraph's last ":" with the white space after
// it skipped (or from the paragraph's start) through the "=". False when the
// paragraph does not end with "=".
bool ExpressionAtParagraph(LumaretDoc *document, Pane *pane, int32_t cp, DocRange *expression);

// Inserts the result right after the "=" at equalsCp, in the "="'s character
// properties, as one undo step of the descriptor, with the insertion point of
// the pane after it; false when the cp holds no "=" or the text cannot go in.
bool InsertCalculationResult(LumaretDoc *document, Pane *pane, int32_t equalsCp, const QString &result,
                             int32_t descriptor);
