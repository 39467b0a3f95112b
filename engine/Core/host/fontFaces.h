#pragma once

#include <QString>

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
