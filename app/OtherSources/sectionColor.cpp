#include "sectionColor.h"

#include "bwLog.h"

const Kolor g_standardKolors[kSectionColorSchemes][kStandardSectionColors] = {
    {{127, 121, 255, 100}, {241, 226, 82, 100}, {255, 63, 69, 100}, {255, 145, 64, 100},
     {67, 202, 84, 100}, {183, 117, 61, 100}, {184, 98, 227, 100}, {195, 195, 195, 100}},
    {{233, 237, 255, 100}, {255, 250, 192, 100}, {255, 166, 159, 100}, {255, 218, 169, 100},
     {202, 213, 203, 100}, {157, 141, 131, 100}, {196, 184, 202, 100}, {151, 151, 151, 100}},
    {{28, 14, 132, 100}, {204, 167, 46, 100}, {132, 0, 15, 100}, {177, 89, 20, 100},
     {4, 74, 24, 100}, {84, 54, 28, 100}, {84, 8, 98, 100}, {49, 49, 49, 100}},
    {{226, 236, 255, 100}, {255, 255, 224, 100}, {255, 224, 224, 100}, {255, 234, 214, 100},
     {248, 255, 243, 100}, {224, 218, 201, 100}, {244, 235, 255, 100}, {254, 254, 254, 100}},
    {{0, 12, 255, 100}, {255, 255, 0, 100}, {255, 7, 0, 100}, {255, 100, 0, 100},
     {0, 255, 5, 100}, {102, 49, 15, 100}, {183, 0, 207, 100}, {0, 0, 0, 100}},
};

Kolor StandardSectionKolor(int32_t scheme, int32_t colorIndex)
{
    BW_ASSERT(scheme >= 0 && scheme < kSectionColorSchemes, "Bad color scheme", scheme = 0);
    BW_ASSERT(colorIndex >= 0 && colorIndex < kStandardSectionColors, "Bad color index", colorIndex = 0);
    return g_standardKolors[scheme][colorIndex];
}
