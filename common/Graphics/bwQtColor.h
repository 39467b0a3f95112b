#pragma once

#include "BWColor.h"

#include <QColor>

#include <optional>

// The toolkit's colour for drawing a colour object: components rounded to the
// toolkit's 16 bits, values outside 0 to 1 clamped.
QColor QColorFromColor(const BWColor &color);

// The colour object of a toolkit colour in sRGB; an invalid colour is no colour.
std::optional<BWColor> ColorFromQColor(const QColor &color);
