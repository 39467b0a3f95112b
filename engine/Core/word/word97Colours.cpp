/*
 * Translates the colour, shading and border bytes of Word records into Kolor and BorderInfo
 * values. The compact forms name colours by index into kIcoKolors, while the long forms carry RGB
 * bytes and a flag byte; both reach the same pattern greys and line styles. Nothing is kept
 * between calls, but the border converters read the old colour of the border they overwrite. None
 * of the functions checks a length, so the caller must supply all the bytes of the record.
 */
#include "word/word97Colours.h"

#include "rtf/rtfFormatting.h"

#include <array>

namespace {

constexpr std::array<Kolor, 17> kIcoKolors = {
    kNoKolor,
    Kolor(0, 0, 0, 100),       Kolor(0, 0, 255, 100),     Kolor(0, 255, 255, 100),   Kolor(0, 255, 0, 100),
    Kolor(255, 0, 255, 100),   Kolor(255, 0, 0, 100),     Kolor(255, 255, 0, 100),   Kolor(255, 255, 255, 100),
    Kolor(0, 0, 128, 100),     Kolor(0, 128, 128, 100),   Kolor(0, 128, 0, 100),     Kolor(128, 0, 128, 100),
    Kolor(128, 0, 0, 100),     Kolor(128, 128, 0, 100),   Kolor(128, 128, 128, 100), Kolor(192, 192, 192, 100),
};

// The share of the foreground in the shading patterns 2 ... 61, in per mille.
constexpr std::array<int32_t, 60> kPatternShade = {
    50,  100, 200, 250, 300, 400, 500, 600, 700, 750, 800, 900,  // 2 ... 13
    500, 500, 500, 500, 500, 500,                                // 14 ... 19
    250, 250, 250, 250, 250, 250,                                // 20 ... 25
    0,   0,   0,   0,   0,   0,   0,   0,   0,                   // 26 ... 34 give no colour
    25,  75,  125, 150, 175, 225, 275, 325, 350, 375, 425, 450, 475,  // 35 ... 47
    525, 550, 575, 625, 650, 675, 725, 775, 825, 850, 875, 925, 950, 975,  // 48 ... 61
};

// An automatic colour as read little-endian from the bytes 0, 0, 0, 0xFF: no RGB, flag set.
constexpr uint32_t kAutoColour = 0xFF000000u;

// This test also guards the index in PatternGrey, as kPatternShade ends with pattern 61.
bool NoColourPattern(uint32_t ipat)
{
    return (ipat >= 26 && ipat <= 34) || ipat >= 62;
}

Kolor PatternGrey(uint32_t ipat)
{
    // Needs ipat in 2 to 61, so callers deal with 0, 1 and NoColourPattern first. Pattern 2 has
    // shade 50, which gives 255 * 950 / 1000 = 242, a light grey. The record's own two colours
    // play no part.
    const int32_t shade = kPatternShade[ipat - 2];
    const auto grey = uint8_t(255 * (1000 - shade) / 1000);
    return Kolor(grey, grey, grey, 100);
}

// The reset border, with the colour it had before for automatic colours.
Kolor ResetBorder(BorderInfo *border)
{
    // The colour has to be saved before the next line wipes the whole border.
    const Kolor previous = border->lineKolor;
    *border = _NoBorder();
    return KolorIsValid(previous) ? previous : kBlackKolor;
}

} // namespace

Kolor WordIcoKolor(uint32_t ico)
{
    return ico < kIcoKolors.size() ? kIcoKolors[ico] : kNoKolor;
}

Kolor WordColorRef(const uint8_t *bytes)
{
    return bytes[3] == 0 ? Kolor(bytes[0], bytes[1], bytes[2], 100) : kNoKolor;
}

Kolor _ShadingKolor(const uint8_t *bytes)
{
    const uint32_t fore = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    const uint32_t back = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;
    const uint32_t ipat = uint32_t(bytes[8] | bytes[9] << 8);
    if ((fore == kAutoColour && back == kAutoColour && ipat == 0) || (fore == 0xFFFFFFFFu && back == 0xFFFFFFFFu)
        || NoColourPattern(ipat))
        return kNoKolor;
    // Pattern 0 shows just the background, so the flag byte that counts is that of the back
    // colour.
    if (ipat == 0)
        return bytes[7] != 0 ? kNoKolor : Kolor(bytes[4], bytes[5], bytes[6], 100);
    if (ipat == 1)
        return Kolor(bytes[0], bytes[1], bytes[2], 100);
    return PatternGrey(ipat);
}

Kolor _CompactShadingKolor(uint16_t shading)
{
    // Five bits of fore, five of back and six of pattern, from the lowest up. 0x0C41 splits into
    // fore 1, back 2 and pattern 3, whose shade of 100 gives grey 229; 0x00E0 is back 7 with
    // pattern 0, so yellow.
    const uint32_t fore = shading & 0x1F;
    const uint32_t back = (shading >> 5) & 0x1F;
    const uint32_t ipat = shading >> 10;
    if (shading > 0xF7FF || fore > 16 || NoColourPattern(ipat))
        return kNoKolor;
    if (ipat == 0)
        return WordIcoKolor(back);
    if (ipat == 1)
        return WordIcoKolor(fore);
    return PatternGrey(ipat);
}

int32_t WordLineStyle(uint8_t brcType)
{
    switch (brcType) {
    case 1:
    case 5: return 0;
    case 3: return 1;
    case 6:
    case 9: return 2;
    case 7:
    case 8:
    case 22:
    case 23: return 3;
    case 20:
    case 21: return 5;
    // Types 0, 2 and 4 are in no case or range and so end up as 8.
    default: return (brcType >= 10 && brcType <= 19) || (brcType >= 24 && brcType <= 27) ? 1 : 8;
    }
}

void _ConvertCompactBorderInfo(const uint8_t *bytes, BorderInfo *border)
{
    const Kolor previous = ResetBorder(border);
    // All four bytes 0xFF mean no border, and the border is left as ResetBorder made it.
    if (bytes[0] == 0xFF && bytes[1] == 0xFF && bytes[2] == 0xFF && bytes[3] == 0xFF)
        return;
    border->borderKind = 9;
    border->lineStyle = WordLineStyle(bytes[1]);
    // The width byte counts eighths of the unit the offset uses, so 4 gives 6350. Multiplying
    // first keeps the fraction that 4 / 8 would lose.
    border->lineWidth = bytes[0] * 12700 / 8;
    border->offset = (bytes[3] & 0x1F) * 12700;
    const Kolor kolor = WordIcoKolor(bytes[2]);
    border->lineKolor = KolorIsValid(kolor) ? kolor : previous;
}

void _ConvertBorderInfo(const uint8_t *bytes, BorderInfo *border)
{
    const Kolor previous = ResetBorder(border);
    border->borderKind = 9;
    border->lineStyle = WordLineStyle(bytes[5]);
    const uint32_t sizeWord = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8;
    // The mask picks the top two bits of the type byte. Types from 64 up have their width in whole
    // units, others in eighths: size 8 gives 12700 with type 1 but 101600 with type 64.
    border->lineWidth = bytes[4] * 12700 / (sizeWord & 0xC000 ? 1 : 8);
    border->offset = (bytes[6] & 0x1F) * 12700;
    border->lineKolor = bytes[3] == 0 ? Kolor(bytes[0], bytes[1], bytes[2], 100) : previous;
}
