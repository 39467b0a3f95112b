#include "bwKolor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The low 8 bits of the value truncated toward zero, as a conversion to an
// integer keeps them (so -1.5 gives 255); a value that is not finite gives 0.
uint8_t LowByteOfTruncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    // fmod is exact, and its result lies in (-256, 256).
    const double wrapped = std::fmod(std::trunc(value), 256.0);
    return static_cast<uint8_t>(static_cast<int32_t>(wrapped));
}

uint8_t LightenComponent(uint8_t component)
{
    return static_cast<uint8_t>(std::min(component + 64, 255));
}

} // namespace

Kolor LightenKolor(Kolor kolor)
{
    return Kolor(LightenComponent(kolor.red), LightenComponent(kolor.green),
                 LightenComponent(kolor.blue), kolor.alphaPercent);
}

BWColor ColorFromKolor(Kolor kolor)
{
    if (!KolorIsValid(kolor))
        return BWColor::clearColor();
    return BWColor{kolor.red / 255.0, kolor.green / 255.0, kolor.blue / 255.0,
                   kolor.alphaPercent / 100.0};
}

Kolor KolorFromColorCore(const std::optional<BWColor> &color)
{
    if (!color)
        return kNoKolor;
    return Kolor(LowByteOfTruncated(color->red * 255.0), LowByteOfTruncated(color->green * 255.0),
                 LowByteOfTruncated(color->blue * 255.0), LowByteOfTruncated(color->alpha * 100.0));
}

BWColor LightenColor(Kolor kolor)
{
    return ColorFromKolor(LightenKolor(kolor));
}

const BWColor &GrayColor(uint32_t index)
{
    static constexpr std::array<uint32_t, 8> kGrays = {
        0x00FFFFFF, 0x64FFFFFF, 0x64E0E0E0, 0x64C0C0C0, 0x64808080, 0x64404040, 0x64202020, 0x64000000,
    };
    // Filled in one go on first use; C++ makes that safe from any thread.
    static const std::array<BWColor, 8> cache = [] {
        std::array<BWColor, 8> colors;
        for (size_t i = 0; i < kGrays.size(); ++i)
            colors[i] = ColorFromKolor(Kolor(kGrays[i]));
        return colors;
    }();
    return cache[std::min<uint32_t>(index, kGrays.size() - 1)];
}
