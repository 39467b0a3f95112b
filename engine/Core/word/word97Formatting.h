#pragma once

#include "word/word97Context.h"

#include <cstddef>
#include <cstdint>

// The formatting of a Word 97-2003 document: its style sheet, the paragraph
// and character runs of the bin tables' formatted disk pages, and the
// property modifiers (sprms) they hold, interpreted into the context's
// scratch record, the row record and the pending knots of the shared import
// state.

// Reads the style sheet into the context's styles; Normal's engine style is
// made at once, the others when first used.
bool ImportWordStyleSheet(WordImportContext &context);

// Formats the inserted text paragraph by paragraph and run by run.
bool AddWordRuns(WordImportContext &context);

// Interprets the sprms: paragraph and character sprms into the scratch
// record (of its own type only), table sprms into the row record. A sprm
// whose operand would run past the end ends the list.
void ApplyWordProperties(WordImportContext &context, const uint8_t *sprms, size_t length);

// Loads the scratch record from a Word style: paragraph properties, or
// (characters true) its character properties.
void _StartPropertiesFromStyle(WordImportContext &context, uint32_t istd, bool characters);

// The engine style of a Word style, made when first asked for; 0 when it
// cannot be made.
uint32_t _MapStyle(WordImportContext &context, uint32_t istd);

// Applies a piece's property modifier.
void _ApplyPieceProperties(WordImportContext &context, uint16_t prm);
