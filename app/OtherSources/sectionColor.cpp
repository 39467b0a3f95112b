/*
 * Turns a section's colour choice into a group of base, light and dark colours. A section leads
 * either to an index, looked up in the table under the preferred scheme, or to a colour of its
 * own; both paths end in GetColorGroupForColor, which applies the override preference and derives
 * the shades. Preferences and dark mode are read at each call, so a group obtained earlier does
 * not follow a later change.
 */
#include "sectionColor.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBSection.h"

#include "bwAppearance.h"
#include "bwLog.h"

#include <algorithm>
#include <cmath>

// One row per scheme, one column per colour index, each entry red, green and blue up to 255 and
// alpha in percent. Scheme 1 with index 2 gives 255, 166, 159. Sections refer to colours by
// column, so reordering the columns would recolour them.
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
    // Each check carries a repair that sets a bad value to 0, the first row or column.
    BW_ASSERT(scheme >= 0 && scheme < kSectionColorSchemes, "Bad color scheme", scheme = 0);
    BW_ASSERT(colorIndex >= 0 && colorIndex < kStandardSectionColors, "Bad color index", colorIndex = 0);
    return g_standardKolors[scheme][colorIndex];
}

namespace {


constexpr BWColor Grey(double white)
{
    return {white, white, white, 1.0};
}

// The fixed groups of white, one per appearance.
const ColorGroup &WhiteGroup(bool dark)
{
    static const ColorGroup light{Grey(0.98), Grey(1.0), Grey(0.945)};
    static const ColorGroup darkGroup{GrayColor(6), GrayColor(5), GrayColor(7)};
    return dark ? darkGroup : light;
}

// Hue and saturation both 0 mean a colour without tint, which GetColorGroupForColor tests for.
struct Hsb
{
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
};

// Hue (0 to 1), saturation and brightness of an RGB colour.
Hsb HsbFromColor(const BWColor &color)
{
    // For 255, 145, 64 the brightness is 1, the saturation 191/255 or about 0.749, and the hue
    // (145 - 64)/191/6, about 0.071.
    const double high = std::max({color.red, color.green, color.blue});
    const double low = std::min({color.red, color.green, color.blue});
    const double range = high - low;
    Hsb hsb;
    hsb.brightness = high;
    hsb.saturation = high > 0 ? range / high : 0;
    // A grey has no range to divide by; its hue stays 0.
    if (range <= 0)
        return hsb;
    double hue;
    if (high == color.red)
        hue = (color.green - color.blue) / range;
    else if (high == color.green)
        hue = 2.0 + (color.blue - color.red) / range;
    else
        hue = 4.0 + (color.red - color.green) / range;
    hue /= 6.0;
    // Red highest with blue above green gives a negative hue: 255, 63, 69 yields about -0.005,
    // which becomes 0.995.
    if (hue < 0)
        hue += 1.0;
    hsb.hue = hue;
    return hsb;
}

// The opaque RGB colour of hue, saturation and brightness, each 0 to 1.
BWColor ColorFromHsb(Hsb hsb)
{
    const double s = std::clamp(hsb.saturation, 0.0, 1.0);
    const double v = std::clamp(hsb.brightness, 0.0, 1.0);
    // Hue 1 is the same as 0, and mapping it there keeps the sector within 0 to 5. The default
    // case below serves sector 5.
    const double h = (hsb.hue >= 1.0 ? 0.0 : hsb.hue) * 6.0;
    const int sector = int(std::floor(h));
    const double f = h - sector;
    // Within a sector p is the lowest channel, q falls and t rises as f goes from 0 to 1.
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {v, t, p, 1.0};
    case 1: return {q, v, p, 1.0};
    case 2: return {p, v, t, 1.0};
    case 3: return {p, q, v, 1.0};
    case 4: return {t, p, v, 1.0};
    default: return {v, p, q, 1.0};
    }
}

// The colour that overrideColor puts in place of every section colour.
Kolor OverridingKolor(const NBPrefController &preferences)
{
    const int64_t index = preferences.defaultSectionColorIndex();
    if (index == kSectionColorNone)
        return kOpaqueWhite;
    if (index == kSectionColorCustom)
        return preferences.defaultSectionKolor();
    if (index == kSectionColorAutomatic) {
        BW_ASSERT_FAILED("Override and auto color both on");
        return kOpaqueWhite;
    }
    // An index outside the standard ones stays outside when narrowed, so that
    // it is reported rather than wrapped onto a colour.
    const int32_t standard = index >= 0 && index < kStandardSectionColors ? int32_t(index) : -1;
    Kolor kolor = StandardSectionKolor(preferences.sectionColorScheme(), standard);
    kolor.alphaPercent = 100;
    return kolor;
}

} // namespace

void GetColorGroupForSection(const NBSection *section, ColorGroup &group)
{
    // White stands for no section, no colour and a custom colour that isn't valid. With the
    // override on it is only a placeholder, which GetColorGroupForColor replaces.
    Kolor kolor = kOpaqueWhite;
    if (section && !NBPrefController::sharedInstance().overrideColor()) {
        const int64_t index = section->colorIndex();
        if (index == kSectionColorCustom) {
            if (KolorIsValid(section->kolor()))
                kolor = section->kolor();
        } else if (index != kSectionColorNone) {
            GetColorGroupForIndex(index, group);
            return;
        }
    }
    GetColorGroupForColor(kolor, true, group);
}

void GetColorGroupForIndex(int64_t colorIndex, ColorGroup &group)
{
    // Checked while still 64 bits wide, before the cast below can wrap it.
    BW_ASSERT(colorIndex >= 0 && colorIndex < kStandardSectionColors, "Bad color index", colorIndex = 0);
    const int32_t scheme = NBPrefController::sharedInstance().sectionColorScheme();
    GetColorGroupForColor(StandardSectionKolor(scheme, int32_t(colorIndex)), true, group);
}

void GetColorGroupForColor(Kolor kolor, bool overrideFlag, ColorGroup &group)
{
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    // With overrideFlag false the given colour is used whatever the preference says.
    if (overrideFlag && preferences.overrideColor())
        kolor = OverridingKolor(preferences);
    if (kolor == kOpaqueWhite) {
        group = WhiteGroup(g_darkMode);
        return;
    }
    group.base = ColorFromKolor(kolor);
    Hsb hsb;
    // Equal channels are compared as stored, so a grey gets its brightness alone, without passing
    // through HsbFromColor.
    if (kolor.red == kolor.green && kolor.green == kolor.blue)
        hsb.brightness = kolor.red / 255.0;
    else
        hsb = HsbFromColor(group.base);
    // Both must be 0, since a pure red also has hue 0 but full saturation. Grey 195 has brightness
    // 0.765, which gives a light of 0.906 and a dark of 0.505.
    if (hsb.hue == 0 && hsb.saturation == 0) {
        group.light = Grey(hsb.brightness * 0.4 + 0.6);
        group.dark = Grey(hsb.brightness * 0.66);
        return;
    }
    // Scheme 3 is the palest row, and its dark shade gains less saturation: 226, 236, 255 goes
    // from 0.114 to 0.307. In the other schemes the dark shade has at least 0.6: 67, 202, 84 goes
    // from 0.668 to 0.867, its brightness from 0.792 to 0.634.
    if (preferences.sectionColorScheme() == 3) {
        group.light = ColorFromHsb({hsb.hue, hsb.saturation * 0.6, hsb.brightness});
        group.dark = ColorFromHsb({hsb.hue, hsb.saturation * 0.5 + 0.25, hsb.brightness * 0.95});
    } else {
        group.light = ColorFromHsb({hsb.hue, hsb.saturation * 0.45, hsb.brightness});
        group.dark = ColorFromHsb({hsb.hue, hsb.saturation * 0.4 + 0.6, hsb.brightness * 0.8});
    }
}
