#include "NotificationCenter.h"
#include "bwAppearance.h"

#include <gtest/gtest.h>

TEST(ApplyAppearance, SetsTheFlagAndBothColoursAndPostsOnce)
{
    struct Case {
        bool dark;
        Kolor panel;
        Kolor outline;
    };
    const Case cases[] = {
        {true, Kolor(38, 38, 38, 100), Kolor(38, 38, 38, 100)},
        {false, Kolor(230, 230, 230, 100), Kolor(229, 236, 248, 100)},
        {true, Kolor(38, 38, 38, 100), Kolor(38, 38, 38, 100)},
    };
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    int posted = 0;
    center.addObserver(this, QStringLiteral("harrowfen.darkMode"), nullptr,
                       [&](const platform::Notification &n) {
                           EXPECT_EQ(n.object, nullptr);
                           ++posted;
                       });
    for (const Case &c : cases) {
        posted = 0;
        ApplyAppearance(c.dark);
        EXPECT_EQ(g_darkMode, c.dark);
        EXPECT_EQ(g_formatPanelBackground.load(), c.panel) << c.dark;
        EXPECT_EQ(g_outlineViewBackground.load(), c.outline) << c.dark;
        EXPECT_EQ(posted, 1);
    }
    center.removeObserver(this);
    ApplyAppearance(false);
}

TEST(ApplyAppearance, StartsLight)
{
    // Before any appearance is applied (programs without a GUI never apply one).
    EXPECT_EQ(g_formatPanelBackground.load(), Kolor(230, 230, 230, 100));
    EXPECT_EQ(g_outlineViewBackground.load(), Kolor(229, 236, 248, 100));
}
