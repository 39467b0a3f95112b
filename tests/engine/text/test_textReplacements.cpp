#include "text/textReplacements.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TextReplacementsTest : public ::testing::Test
{
protected:
    static std::optional<QString> expand(const std::u16string &typed)
    {
        return ExpandSystemShorthand(typed.data(), int32_t(typed.size()));
    }
};

} // namespace

TEST_F(TextReplacementsTest, TheTableStartsEmpty)
{
    EXPECT_FALSE(expand(u"omw"));
}

TEST_F(TextReplacementsTest, ReplacementFollowsHowTheShorthandWasTyped)
{
    SetUserTextReplacements({{"omw", "on my way"},
                             {"QT", "Quilo toolkit"},
                             {"x", "ex"},
                             {"abc", "first"},
                             {"ABC", "second"}});
    struct Case
    {
        const char16_t *typed;
        const char *expected;  // null: no replacement
    };
    for (const Case c : {Case{u"omw", "on my way"}, Case{u"OMW", "ON MY WAY"}, Case{u"Omw", "On my way"},
                         Case{u"oMw", "on my way"}, Case{u"omW", "on my way"},
                         Case{u"qt", "Quilo toolkit"},  // a key with capitals stands as it is
                         Case{u"X", "Ex"},              // one typed capital
                         Case{u"abc", "first"},         // the first matching key wins
                         Case{u"om", nullptr}, Case{u"omwx", nullptr}}) {
        const std::optional<QString> found = expand(c.typed);
        if (!c.expected) {
            EXPECT_FALSE(found) << QString::fromUtf16(c.typed).toStdString();
            continue;
        }
        ASSERT_TRUE(found) << QString::fromUtf16(c.typed).toStdString();
        EXPECT_EQ(found->toStdString(), c.expected) << QString::fromUtf16(c.typed).toStdString();
    }
    EXPECT_FALSE(ExpandSystemShorthand(nullptr, 3));
}
