#pragma once

#include <QString>

#include <cstdint>

// The platform's font services, as the engine needs them: the face of a
// font's family without the bold (or italic) trait. Kept behind a function so
// that the engine's core stays free of the GUI library.
using FontFaceLookup = QString (*)(const QString &fontName, bool bold);

// The look-up of the platform's font database (in effect until another is
// installed); it answers nothing without a GUI application.
FontFaceLookup PlatformFontFaceLookup();

// Installs the look-up (null: none; faces then never switch).
void SetFontFaceLookup(FontFaceLookup lookup);

// The face of the font's family without bold (bold true) or italic; empty when
// the font is no such face or the look-up knows none.
QString FontFaceWithoutTrait(const QString &fontName, bool bold);

// The family class of an installed font: the class byte of its OS/2 table
// (1 old-style serif ... 12 symbolic); -1 when the font is not installed, has
// no such table, or the program has no GUI font database (a headless
// converter, where reading one would abort).
int32_t FontFamilyClass(const QString &fontName);

// Whether an installed font is fixed-pitch; false when that cannot be told.
bool FontIsFixedPitch(const QString &fontName);
