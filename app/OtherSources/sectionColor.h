#pragma once

#include "bwKolor.h"

#include <cstdint>

// The standard section colours: five schemes (the preference
// sectionColorScheme) of eight opaque colours, for section colour indexes 0 to 7.
inline constexpr int32_t kSectionColorSchemes = 5;
inline constexpr int32_t kStandardSectionColors = 8;
extern const Kolor g_standardKolors[kSectionColorSchemes][kStandardSectionColors];

// The standard colour at the index in the scheme. A scheme outside 0 to 4
// asserts "Bad color scheme" and gives scheme 0; an index outside 0 to 7
// asserts "Bad color index" and gives colour 0.
Kolor StandardSectionKolor(int32_t scheme, int32_t colorIndex);
