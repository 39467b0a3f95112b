#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Smart spacing of a paste: a word pasted between words gets one space on
// each side, and spaces it brings along are not doubled.

// Whether a unit may stand just before a word: white space, line ends, kink
// characters, opening quotation marks and brackets, dashes, slashes and the like.
bool IsOpeningCharacter(char16_t unit);

// With smart copy and paste on, for a source copied by words (the unit its
// document's first pane records): trims the source's leading and trailing
// spaces where the destination already has one, and gives the destination a
// space or takes one from it where the paste needs it. The destination may
// become an insertion point next to a space put in for the paste.
void _AdjustRangeForSmartPaste(DocRange *destination, Pane *pane, DocRange *source);
