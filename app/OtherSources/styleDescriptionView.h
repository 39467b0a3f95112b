#pragma once

#include <cstdint>

class QTextEdit;

// Shows the description of a style of the preferences document (its
// differences from the base of its type) in the view, replacing its text:
// in the application font, smaller when asked, in the view's text colour,
// with the values coloured so that they stand out from the names. A style
// that differs in nothing leaves the view empty.
void DisplayStyleDescription(int32_t style, int32_t domain, QTextEdit &view, bool small);
