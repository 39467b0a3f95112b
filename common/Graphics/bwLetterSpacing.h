#pragma once

#include <QFont>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;
class QTextLayout;

// Letter spacing that layouts for the 72-dpi typesetting device add
// themselves. Qt multiplies a font's absolute letter spacing by the whole
// quotient of the device's dpi and the screen's when it shapes, so on that
// device (screens have 96 dpi or more) the spacing comes out as 0. Such layouts
// keep the spacing out of their fonts and apply the typesetter's own rule: every
// character (grapheme cluster) is followed by the spacing of its format, the
// last one too, and text with spacing is shaped without ligatures.

// The font to shape spaced text in: no ligatures (one would take one spacing
// for two letters), kerning and advances unchanged.
QFont FontForSpacedText(const QFont &font);

// The x offsets the spacing adds at the unit indexes 0..count of the layout's
// text: offsets[i] sums spacingOf(u) over the characters that start at a unit
// u < i.
std::vector<float> LetterSpacingOffsets(const QTextLayout &layout, int32_t count,
                                        const std::function<float(int32_t unit)> &spacingOf);

// Draws the first line of the layout at origin as QTextLine::draw does (the
// colour and outline of each format), the glyphs of each character moved right
// by offsets[its first unit] (as many offsets as the line's units and one),
// over their shadow when asked.
void DrawSpacedTextLine(QPainter &painter, const QTextLayout &layout, const QPointF &origin,
                        const std::vector<float> &offsets, bool shadow);
