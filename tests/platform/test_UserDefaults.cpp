/*
 * Checks that user defaults written for a domain are read back with their types, that domains and
 * keys stay apart, and that a damaged file is survived. Each test points XDG_CONFIG_HOME at its
 * own temporary folder before the first call, so the user's real settings are neither read nor
 * changed.
 */
#include "UserDefaults.h"

#include "ScopedEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test_UserDefaultsTests {

constexpr char kDomain[] = "com.example.defaults";

class UserDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        environment.set("XDG_CONFIG_HOME", home.path());
    }
    // Spells out kDomain plus ".defaults"; the two have to change together, or the damaged file
    // would be written where nobody reads it.
    QString path() const { return home.path() + QStringLiteral("/com.example.defaults.defaults"); }

    QTemporaryDir home;
    ScopedEnvironment environment;
};

TEST_F(UserDefaultsTest, ValuesComeBackWithTheirKinds)
{
    const QVariantMap config = {{"TB Display Mode", 2},
                                {"TB Is Shown", false},
                                {"TB Item Identifiers", QStringList{"a", "b"}}};
    const std::pair<const char *, QVariant> cases[] = {
        {"NSToolbar Configuration 0D435E64", config},
        {"list", QStringList{"one"}},
        {"a/b key with a slash", 7},
    };
    // All are written before any is read, so a write that dropped the earlier keys would show.
    for (const auto &[key, value] : cases)
        platform::SetUserDefaultsObject(kDomain, key, value);
    for (const auto &[key, value] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(platform::UserDefaultsObject(kDomain, key), value);
    }
    EXPECT_FALSE(platform::UserDefaultsObject(kDomain, "missing").isValid());
    EXPECT_FALSE(platform::UserDefaultsObject("com.example.other", "list").isValid());

    // Storing an invalid QVariant removes the key; the others in the domain stay.
    platform::SetUserDefaultsObject(kDomain, "list", QVariant());
    EXPECT_FALSE(platform::UserDefaultsObject(kDomain, "list").isValid());
    EXPECT_EQ(platform::UserDefaultsObject(kDomain, "a/b key with a slash").toInt(), 7);
}

TEST_F(UserDefaultsTest, ADamagedFileGivesNoValuesAndIsReplacedByTheNextWrite)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const char damaged[] = "\x00\xff[[[=\n@Variant(\x01\x02";
    // The length is given because the data starts with a zero byte, where a string write would
    // stop; the 1 taken off is the literal's terminator.
    file.write(damaged, sizeof damaged - 1);
    file.close();
    EXPECT_FALSE(platform::UserDefaultsObject(kDomain, "list").isValid());
    platform::SetUserDefaultsObject(kDomain, "list", QStringList{"x"});
    EXPECT_EQ(platform::UserDefaultsObject(kDomain, "list"), QVariant(QStringList{"x"}));
}

} // namespace test_UserDefaultsTests
