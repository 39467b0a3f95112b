/*
 * Checks the base, light and dark colours that the app derives for a section, against colours
 * worked out here by formula or by hand. The tests set the shared colour preferences and the
 * appearance first, then ask for a group by colour, by section or by index. Those settings are
 * read at the time of the call, so an expected group has to be computed under the settings it is
 * meant for. The fixture puts the defaults back before and after each test.
 */
#include "OtherSources/sectionColor.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBSection.h"

#include "../Views/PageViewFixture.h"
#include "LogCapture.h"
#include "bwAppearance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Saturation and brightness as the hue-saturation-brightness model defines
// them, to check the group's colours against the rules.
double Brightness(const BWColor &color)
{
    return std::max({color.red, color.green, color.blue});
}
double Saturation(const BWColor &color)
{
    const double high = Brightness(color);
    // Black has brightness 0; it counts as unsaturated here instead of dividing by zero.
    return high > 0 ? (high - std::min({color.red, color.green, color.blue})) / high : 0;
}

constexpr BWColor Grey(double white)
{
    return {white, white, white, 1.0};
}

// The colour preferences of each test start from the defaults: scheme 0, no
// override, automatic default colour; and the light appearance.
class SectionColorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NBPrefController &preferences = TestPreferences();
        preferences.setSectionColorScheme(0);
        preferences.setOverrideColor(false);
        preferences.setDefaultSectionColorIndex(kSectionColorAutomatic);
        preferences.setDefaultSectionKolor(kNoKolor);
        ApplyAppearance(false);
    }
    // The preferences and the appearance outlive the fixture, so the defaults go back in here too;
    // otherwise a scheme or override set by one test would leak into tests that don't use this
    // fixture.
    void TearDown() override { SetUp(); }

    static ColorGroup groupForColor(Kolor kolor, bool overrideFlag = true)
    {
        ColorGroup group;
        GetColorGroupForColor(kolor, overrideFlag, group);
        return group;
    }
    static ColorGroup groupForSection(int64_t colorIndex, Kolor kolor = kNoKolor)
    {
        NBSection section;
        section.setColorIndex(colorIndex);
        section.setKolor(kolor);
        ColorGroup group;
        GetColorGroupForSection(&section, group);
        return group;
    }
};

} // namespace

TEST_F(SectionColorTest, ColouredGroupsKeepHueAndFollowTheSchemeRules)
{
    struct Case {
        int32_t scheme;
        Kolor kolor;
        double lightSaturation;   // times the base's
        double darkSaturationAdd;
        double darkSaturationTimes;
        double darkBrightness;    // times the base's
    };
    // Worked through for the first row: 255, 63, 69 has brightness 1 and saturation 192 / 255 =
    // 0.753. Its light colour then has saturation 0.753 × 0.45 = 0.339, and its dark one 0.753 ×
    // 0.4 + 0.6 = 0.901 at brightness 0.8. Scheme 3 has its own factors.
    const Case cases[] = {
        {0, {255, 63, 69, 100}, 0.45, 0.6, 0.4, 0.8},
        {2, {28, 14, 132, 100}, 0.45, 0.6, 0.4, 0.8},
        {4, {0, 255, 5, 100}, 0.45, 0.6, 0.4, 0.8},
        {3, {255, 224, 224, 100}, 0.6, 0.25, 0.5, 0.95},
        {3, {226, 236, 255, 100}, 0.6, 0.25, 0.5, 0.95},
    };
    for (const Case &c : cases) {
        TestPreferences().setSectionColorScheme(c.scheme);
        const ColorGroup group = groupForColor(c.kolor);
        const BWColor base = ColorFromKolor(c.kolor);
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << " red " << int(c.kolor.red));
        EXPECT_EQ(group.base, base);
        EXPECT_NEAR(Brightness(group.light), Brightness(base), 1e-9);
        EXPECT_NEAR(Saturation(group.light), Saturation(base) * c.lightSaturation, 1e-9);
        EXPECT_NEAR(Brightness(group.dark), Brightness(base) * c.darkBrightness, 1e-9);
        EXPECT_NEAR(Saturation(group.dark), Saturation(base) * c.darkSaturationTimes + c.darkSaturationAdd, 1e-9);
        EXPECT_EQ(group.light.alpha, 1.0);
        EXPECT_EQ(group.dark.alpha, 1.0);
    }
}

TEST_F(SectionColorTest, GreysAndWhiteHaveTheirOwnGroups)
{
    // Standard grey 7 of scheme 0: light 0.906 and dark 0.505.
    const ColorGroup grey = groupForColor({195, 195, 195, 100});
    EXPECT_NEAR(grey.light.red, 0.906, 0.0005);
    EXPECT_NEAR(grey.dark.red, 0.505, 0.0005);
    // Comparing with a grey built from its own red channel shows that the three channels are equal
    // and that the colour is opaque.
    EXPECT_EQ(grey.light, Grey(grey.light.red));
    EXPECT_EQ(grey.dark, Grey(grey.dark.red));
    // A grey keeps its opacity in the base only.
    const ColorGroup halfGrey = groupForColor({100, 100, 100, 50});
    EXPECT_EQ(halfGrey.base.alpha, 0.5);
    EXPECT_EQ(halfGrey.light.alpha, 1.0);

    const ColorGroup lightWhite{Grey(0.98), Grey(1.0), Grey(0.945)};
    // GrayColor is called here while the light appearance is still on; the checks after the switch
    // pin these levels to 32 / 255, 64 / 255 and 0.
    const ColorGroup darkWhite{GrayColor(6), GrayColor(5), GrayColor(7)};
    EXPECT_EQ(groupForColor({255, 255, 255, 100}), lightWhite);
    // White at any other opacity is a grey like any other.
    EXPECT_EQ(groupForColor({255, 255, 255, 60}).base.alpha, 0.6);

    ApplyAppearance(true);
    EXPECT_EQ(groupForColor({255, 255, 255, 100}), darkWhite);
    EXPECT_EQ(darkWhite.base, Grey(32 / 255.0));
    EXPECT_EQ(darkWhite.light, Grey(64 / 255.0));
    EXPECT_EQ(darkWhite.dark, Grey(0));
    EXPECT_EQ(groupForSection(kSectionColorNone), darkWhite);
}

TEST_F(SectionColorTest, SectionsTakeTheirIndexOrTheirOwnColour)
{
    TestPreferences().setSectionColorScheme(2);
    const ColorGroup white = groupForColor({255, 255, 255, 100});
    struct Case {
        int64_t colorIndex;
        Kolor kolor;
        ColorGroup expected;
    };
    const Case cases[] = {
        {kSectionColorNone, {10, 20, 30, 100}, white},
        {4, kNoKolor, groupForColor(g_standardKolors[2][4])},
        {kSectionColorCustom, {10, 20, 200, 100}, groupForColor({10, 20, 200, 100})},
        // A custom colour without opacity is drawn white.
        {kSectionColorCustom, {10, 20, 200, 0}, white},
        {kSectionColorCustom, kNoKolor, white},
    };
    for (const Case &c : cases)
        EXPECT_EQ(groupForSection(c.colorIndex, c.kolor), c.expected) << c.colorIndex;

    // A missing section gets the white group, as one with kSectionColorNone does.
    ColorGroup none;
    GetColorGroupForSection(nullptr, none);
    EXPECT_EQ(none, white);

    LogCapture log;
    ColorGroup bad;
    // Indexes run from 0 to 7, so 8 is the first bad one above them: it is logged, and colour 0 of
    // the current scheme, here 2, takes its place.
    GetColorGroupForIndex(8, bad);
    EXPECT_EQ(log.assertions(), QStringList{QStringLiteral("Bad color index")});
    EXPECT_EQ(bad, groupForColor(g_standardKolors[2][0]));
}

TEST_F(SectionColorTest, OverrideReplacesEverySectionColourWithTheDefault)
{
    NBPrefController &preferences = TestPreferences();
    preferences.setSectionColorScheme(1);
    // The expected groups are computed before the override goes on. Afterwards groupForColor,
    // whose flag is true by default, would return the default's group whatever colour it is given.
    const ColorGroup white = groupForColor({255, 255, 255, 100});
    const ColorGroup custom = groupForColor({0, 128, 64, 100});
    const ColorGroup standard5 = groupForColor(g_standardKolors[1][5]);
    preferences.setOverrideColor(true);
    // This colour counts only while the default index is kSectionColorCustom; the rows for none
    // and 5 leave it set and still expect their own groups.
    preferences.setDefaultSectionKolor({0, 128, 64, 100});
    struct Case {
        int64_t defaultIndex;
        ColorGroup expected;
    };
    const Case cases[] = {
        {kSectionColorNone, white},
        {kSectionColorCustom, custom},
        {5, standard5},
    };
    for (const Case &c : cases) {
        preferences.setDefaultSectionColorIndex(c.defaultIndex);
        EXPECT_EQ(groupForSection(2), c.expected) << c.defaultIndex;
        EXPECT_EQ(groupForSection(kSectionColorCustom, {200, 10, 10, 100}), c.expected) << c.defaultIndex;
        EXPECT_EQ(groupForColor({9, 9, 200, 100}), c.expected) << c.defaultIndex;
        // Without the override flag the colour stands.
        EXPECT_EQ(groupForColor({9, 9, 200, 100}, false).base, ColorFromKolor({9, 9, 200, 100}));
    }

    // Override and automatic cannot go together: white, and one log line for
    // each group computed.
    preferences.setDefaultSectionColorIndex(kSectionColorAutomatic);
    LogCapture log;
    EXPECT_EQ(groupForSection(3), white);
    EXPECT_EQ(log.assertions(), QStringList{QStringLiteral("Override and auto color both on")});
    EXPECT_EQ(groupForColor({9, 9, 200, 100}), white);
    // The capture keeps the line of the first call, so two lines in total mean that the second
    // call logged one more.
    EXPECT_EQ(log.assertions().size(), 2);
}
