#include "bwKolor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

BWColor Opaque(int red, int green, int blue)
{
    return BWColor{red / 255.0, green / 255.0, blue / 255.0, 1.0};
}

} // namespace

TEST(Kolor, IsFourBytesWithRedFirst)
{
    const Kolor kolor(0x64102030u);
    EXPECT_EQ(kolor, Kolor(0x30, 0x20, 0x10, 100));
    EXPECT_EQ(kolor.value(), 0x64102030u);
    uint8_t bytes[4];
    std::memcpy(bytes, &kolor, sizeof bytes);
    EXPECT_EQ(bytes[0], 0x30);
    EXPECT_EQ(bytes[1], 0x20);
    EXPECT_EQ(bytes[2], 0x10);
    EXPECT_EQ(bytes[3], 0x64);
}

TEST(Kolor, IsAColourOnlyWithOpacityOneToHundred)
{
    struct Case {
        uint32_t value;
        bool valid;
    };
    const Case cases[] = {
        {0x00FFFFFF, false}, {0x01000000, true},  {0x32FF8000, true},  {0x64FFFFFF, true},
        {0x65000000, false}, {0xFFFFFFFF, false}, {0x00000000, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KolorIsValid(Kolor(c.value)), c.valid) << std::hex << c.value;
}

TEST(ColorFromKolor, GivesTheSrgbComponentsOrTheClearColour)
{
    EXPECT_EQ(ColorFromKolor(Kolor(0x64FF8000u)), (BWColor{0.0, 128 / 255.0, 1.0, 1.0}));
    EXPECT_EQ(ColorFromKolor(Kolor(0x32000000u)), (BWColor{0.0, 0.0, 0.0, 0.5}));
    for (uint32_t value : {0x00FFFFFFu, 0x65000000u, 0xFFFFFFFFu, 0x00000000u})
        EXPECT_EQ(ColorFromKolor(Kolor(value)), BWColor::clearColor()) << std::hex << value;
}

TEST(KolorFromColorCore, KeepsEveryColourByteThroughAColour)
{
    for (int byte = 0; byte <= 255; ++byte) {
        const auto b = static_cast<uint8_t>(byte);
        for (const Kolor kolor : {Kolor(b, 0, 0, 100), Kolor(0, b, 0, 100), Kolor(0, 0, b, 100)})
            EXPECT_EQ(KolorFromColorCore(ColorFromKolor(kolor)), kolor) << byte;
    }
}

TEST(KolorFromColorCore, TruncatesTheOpacity)
{
    // 29 / 100.0 * 100.0 lies just below 29, and truncation keeps 28.
    struct Case {
        uint8_t alphaPercent;
        uint8_t afterRoundTrip;
    };
    const Case cases[] = {{29, 28}, {57, 56}, {58, 57}, {100, 100}, {50, 50}, {25, 25}, {1, 1}};
    for (const Case &c : cases) {
        const Kolor kolor(10, 20, 30, c.alphaPercent);
        EXPECT_EQ(KolorFromColorCore(ColorFromKolor(kolor)), Kolor(10, 20, 30, c.afterRoundTrip))
            << int(c.alphaPercent);
    }
}

TEST(KolorFromColorCore, TruncatesComponentsAndKeepsTheirLowByte)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        BWColor color;
        uint32_t kolor;
    };
    const Case cases[] = {
        {Opaque(39, 43, 217), 0x64D92B27},
        {BWColor{0.999, 0.5, 0.0039, 1.0}, 0x64007FFE}, // 254.7, 127.5 and 0.99 truncate
        {BWColor::clearColor(), 0x00000000},
        {BWColor{1.5, -0.01, 2.0, 1.0}, 0x64FEFE7E},    // 382 -> 126, -2.55 -> -2 -> 254, 510 -> 254
        {BWColor{nan, infinity, -infinity, nan}, 0x00000000},
        {BWColor{1e300, 0.0, 0.0, 3.0}, 0x2C000000},    // a huge whole number ends in 8 zero bits; 300 % 256 = 44
    };
    for (const Case &c : cases)
        EXPECT_EQ(KolorFromColorCore(c.color).value(), c.kolor) << std::hex << c.kolor;
    EXPECT_EQ(KolorFromColorCore(std::nullopt), kNoKolor);
}

TEST(LightenColor, RaisesEachComponentBy64UpTo255)
{
    struct Case {
        uint32_t kolor;
        uint32_t lightened;
    };
    const Case cases[] = {
        {0x64C0A010, 0x64FFE050},
        {0x32000000, 0x32404040}, // the opacity is kept
        {0x64BFBFC0, 0x64FFFFFF},
        {0x00FFFFFF, 0x00FFFFFF}, // no colour stays no colour
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LightenKolor(Kolor(c.kolor)).value(), c.lightened) << std::hex << c.kolor;
        EXPECT_EQ(LightenColor(Kolor(c.kolor)), ColorFromKolor(Kolor(c.lightened))) << std::hex << c.kolor;
    }
}

TEST(GrayColor, AnswersTheGreyTableFromOneCache)
{
    const uint32_t grays[] = {0x00FFFFFF, 0x64FFFFFF, 0x64E0E0E0, 0x64C0C0C0,
                              0x64808080, 0x64404040, 0x64202020, 0x64000000};
    for (uint32_t index = 0; index < 8; ++index) {
        EXPECT_EQ(GrayColor(index), ColorFromKolor(Kolor(grays[index]))) << index;
        EXPECT_EQ(&GrayColor(index), &GrayColor(index)) << index;
    }
    EXPECT_EQ(GrayColor(0), BWColor::clearColor());
    // Past the table every index is black.
    for (uint32_t index : {8u, 9u, 1000u, UINT32_MAX})
        EXPECT_EQ(&GrayColor(index), &GrayColor(7)) << index;
}
