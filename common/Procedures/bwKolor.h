#pragma once

#include "BWColor.h"

#include <cstdint>
#include <optional>

// The one colour value the system stores and passes: red, green and blue bytes
// in sRGB and the opacity in percent (100 opaque). Read as a 32-bit number, red
// is the low byte: red + green * 256 + blue * 65536 + alphaPercent * 16777216.
struct Kolor
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alphaPercent = 0;

    constexpr Kolor() = default;
    constexpr Kolor(uint8_t r, uint8_t g, uint8_t b, uint8_t alpha)
        : red(r), green(g), blue(b), alphaPercent(alpha)
    {
    }
    constexpr explicit Kolor(uint32_t value)
        : red(static_cast<uint8_t>(value)), green(static_cast<uint8_t>(value >> 8)),
          blue(static_cast<uint8_t>(value >> 16)), alphaPercent(static_cast<uint8_t>(value >> 24))
    {
    }

    constexpr uint32_t value() const
    {
        return red | uint32_t{green} << 8 | uint32_t{blue} << 16 | uint32_t{alphaPercent} << 24;
    }

    bool operator==(const Kolor &) const = default;
};
static_assert(sizeof(Kolor) == 4, "Kolor is stored in records as four bytes");

// What conversions and parsers answer for no colour.
inline constexpr Kolor kNoKolor{0xFFFFFFFFu};
inline constexpr Kolor kOpaqueBlack{0x64000000u};
inline constexpr Kolor kOpaqueWhite{0x64FFFFFFu};

// A Kolor is a colour only with an opacity of 1 to 100 percent.
constexpr bool KolorIsValid(Kolor kolor)
{
    return kolor.alphaPercent >= 1 && kolor.alphaPercent <= 100;
}

// Raises red, green and blue by 64 each, capped at 255; the opacity is kept.
Kolor LightenKolor(Kolor kolor);

// The sRGB colour of a valid Kolor; any other value gives the clear colour.
BWColor ColorFromKolor(Kolor kolor);

// A colour's Kolor: each component times 255 and the opacity times 100, all
// truncated toward zero with the low 8 bits kept. No colour gives kNoKolor.
Kolor KolorFromColorCore(const std::optional<BWColor> &color);

// The colour of the Kolor lightened by LightenKolor.
BWColor LightenColor(Kolor kolor);

// The library's greys: 0 clear, 1 white, 2 to 6 the opaque greys 224, 192, 128,
// 64 and 32, 7 and above opaque black. Each is made once and kept.
const BWColor &GrayColor(uint32_t index);
