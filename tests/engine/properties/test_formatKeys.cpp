#include "properties/formatKeys.h"

#include <gtest/gtest.h>

TEST(FormatKeys, MapHoldsEveryKeyWithItsAtom)
{
    EXPECT_EQ(FormatKeyMap().size(), 134);
    struct Case
    {
        const char *key;
        int atomId;
    };
    for (const Case c : {Case{"after", 21}, Case{"no_leading", 21}, Case{"c_back_color", 16},
                         Case{"p_back_color", 30}, Case{"b_back_color", 30}, Case{"opacity", 31},
                         Case{"d_bottom", 22}, Case{"x_width", 1}, Case{"apply", 56},
                         Case{"t_#columns", 5}, Case{"#rows", 54}, Case{"space_betweeen", 12},
                         Case{"framesAffectTB", 33}, Case{"page#format", 7}, Case{"l_style", 1},
                         Case{"l_format", 18}})
        EXPECT_EQ(AtomIdForFormatKey(QLatin1String(c.key)), c.atomId) << c.key;
    for (const char *missing : {"space_between", "Bold", "", "t_columns"})
        EXPECT_EQ(AtomIdForFormatKey(QLatin1String(missing)), -1) << missing;
}

TEST(FormatKeys, SharedCharacterKeysAreInTheMap)
{
    struct Case
    {
        const QString &key;
        const char *text;
        int atomId;
    };
    for (const Case c : {Case{g_boldCharPropKey, "bold", 3}, Case{g_italicCharPropKey, "italic", 4},
                         Case{g_outlineCharPropKey, "outline", 8},
                         Case{g_shadowCharPropKey, "shadow", 17},
                         Case{g_strikeCharPropKey, "strike", 9},
                         Case{g_underlineCharPropKey, "under", 5}}) {
        EXPECT_EQ(c.key, QLatin1String(c.text));
        EXPECT_EQ(AtomIdForFormatKey(c.key), c.atomId);
    }
}
