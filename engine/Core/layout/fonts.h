#pragma once

#include "properties/fontNames.h"
#include "properties/propertyRecords.h"

#include <QFont>
#include <QString>

// Fonts for character properties. Documents keep the names they were given
// ("Helvetica", PostScript names); the installed catalogue of the graphics
// layer turns them into installed faces, and the user's text font stands in
// for a name that is not installed. Fonts are cached per thread by (font index,
// size, bold, italic), since layout asks for one per run.

// The font of a set of character properties: quarto / 4 points, the named font
// or the user's, converted to bold and italic as asked.
QFont FontForProperties(const CharProperties &properties);

// Empties a per-thread cache keyed by font index that was filled for another
// font list than the current one.
template <typename Cache>
void ForgetFontsOfOtherLists(Cache &cache, uint32_t &generation)
{
    const uint32_t current = FontListGeneration();
    if (generation != current) {
        cache.clear();
        generation = current;
    }
}

// Of the font for the properties without bold: the underline thickness, with
// the magnitude of the underline position in position.
float FontUnderlineMetrics(const CharProperties &properties, float *position);

// Whether a font name holds a bold word ("bold", "black", "demi"; "semibold"
// counts through its "bold") or an italic word ("italic", "oblique",
// "slanted", "inclined", "semiita"), case ignored; with stripped, the name
// without that word (_StripPropertyName's rules).
bool FontNameImpliesBold(const QString &name, QString *stripped);
bool FontNameImpliesItalic(const QString &name, QString *stripped);

// The name without the style word at location (length units): a word at the
// very start stays; a word after a separator goes with that separator when it
// ends the name or a space follows it after a hyphen, else with the separator
// after it, else alone.
QString _StripPropertyName(const QString &name, int32_t location, int32_t length);
