#pragma once

#include <QList>
#include <QTextCharFormat>
#include <QTextLayout>

#include <cstdint>
#include <vector>

// Character expansion (condensed and expanded text) in line segments. The
// typesetter loses a font's letter spacing on the 72-dpi typesetting device,
// so a segment's formats carry their expansion beside the font and the segment
// adds it to its x positions itself, by the typesetter's rule for letter
// spacing (bwLetterSpacing.h): after every character, the last one too.

// Gives the format an expansion of the points (nothing for 0): its font is
// shaped as spaced text and the points are recorded for the segment to add.
void SetFormatExpansion(QTextCharFormat *format, double points);

// The expansion a format records, in points; 0 for none.
float FormatExpansion(const QTextFormat &format);

// Whether a format range records an expansion.
bool HasExpansion(const QList<QTextLayout::FormatRange> &formats);

// What the expansion adds before each unit index 0..count of the layout's
// text; empty when its formats record none.
std::vector<float> ExpansionOffsets(const QTextLayout &layout, int32_t count);

// The suggested break of the layout's text for the width (SuggestedBreak),
// where its expanded text stops fitting: a break of the typesetter's, the one
// its greedy filling gives when every character takes its expansion.
int32_t ExpandedSuggestedBreak(QTextLayout *layout, float available);

// The units before count that remain when the white space at its end is left off.
int32_t LastInkIndex(const QString &text, int32_t count);
