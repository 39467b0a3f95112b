#pragma once

#include "LumaretDoc.h"

// Gives an insertion point of the pane the character properties of the text
// before it (or at the paragraph's first visible cp, the text there), passing
// note knots and styled link text; a line editor's last cp and "link" text
// give the document's default character properties. Ranges are left alone.
void SetInsertionPropsFromText(LumaretDoc *document, Pane *pane);
