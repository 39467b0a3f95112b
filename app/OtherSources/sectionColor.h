#pragma once

#include "BWColor.h"
#include "bwKolor.h"

#include <cstdint>

class NBSection;

// The standard section colours: five schemes (the preference
// sectionColorScheme) of eight opaque colours, for section colour indexes 0 to 7.
inline constexpr int32_t kSectionColorSchemes = 5;
inline constexpr int32_t kStandardSectionColors = 8;
extern const Kolor g_standardKolors[kSectionColorSchemes][kStandardSectionColors];

// The standard colour at the index in the scheme. A scheme outside 0 to 4
// asserts "Bad color scheme" and gives scheme 0; an index outside 0 to 7
// asserts "Bad color index" and gives colour 0.
Kolor StandardSectionKolor(int32_t scheme, int32_t colorIndex);

// The three colours a section's tab is drawn with, all from its one colour:
// the colour itself (opacity kept), a paler one for the far end of a tab's
// gradient, and a deeper one for edges and dark-text decisions.
struct ColorGroup
{
    BWColor base;
    BWColor light;
    BWColor dark;

    bool operator==(const ColorGroup &) const = default;
};

// Every procedure below reads the preferences sectionColorScheme,
// overrideColor, defaultSectionColorIndex and defaultSectionKolor, and the
// dark appearance (g_darkMode). Main thread only.
//
// While overrideColor is on, the user's default section colour stands in for
// every section's own: white when that default is "no colour" (-1), the custom
// default colour (9), or a standard colour; automatic (10) cannot be a colour
// and asserts "Override and auto color both on", giving white.
//
// Opaque white is drawn with one of two fixed groups, chosen by appearance, so
// that white tabs stay visible against a dark navigator.

// The group of a section (none: white) by its colour index: -1 white, 0 to 7
// standard, 9 its own colour (white when that is no colour).
void GetColorGroupForSection(const NBSection *section, ColorGroup &group);
// The group of standard colour 0 to 7 of the current scheme; 8 or more
// asserts "Bad color index" and gives colour 0.
void GetColorGroupForIndex(int64_t colorIndex, ColorGroup &group);
// The group of a colour; with overrideFlag the default section colour replaces
// it while overrideColor is on.
void GetColorGroupForColor(Kolor kolor, bool overrideFlag, ColorGroup &group);
