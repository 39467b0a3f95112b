#include "Model/NBScrambler.h"

#include <gtest/gtest.h>

namespace {

enum class CharClass { Digit, Upper, Lower, Other };

CharClass ClassOf(QChar unit)
{
    const char16_t c = unit.unicode();
    if (c >= u'0' && c <= u'9')
        return CharClass::Digit;
    if (c >= u'A' && c <= u'Z')
        return CharClass::Upper;
    if (c >= u'a' && c <= u'z')
        return CharClass::Lower;
    return CharClass::Other;
}

} // namespace

// The published results of ISAAC seeded with zeros: the second batch, the
// first one the reference program prints.
TEST(IsaacRandom, PublishedResultsOfTheZeroSeed)
{
    IsaacRandom random(std::array<uint32_t, IsaacRandom::kSize>{});
    for (int i = 0; i < IsaacRandom::kSize; ++i)
        random.next();
    const uint32_t expected[] = {0xf650e4c8, 0xe448e96d, 0x98db2fb4, 0xf5fad54f,
                                 0x433f1afb, 0xedec154a, 0xd8370487, 0x46ca4f9a};
    for (uint32_t word : expected)
        EXPECT_EQ(random.next(), word);
}

TEST(Scrambler, ResultsFallEvenlyOnTheClass)
{
    const struct {
        uint32_t result;
        int n;
        int expected;
    } cases[] = {
        {0, 10, 0},
        {429496729, 10, 0},     // just below a tenth
        {429496730, 10, 1},
        {4294967294u, 10, 9},
        {4294967295u, 10, 9},   // the top answers the last, not one past it
        {0, 26, 0},
        {165191049, 26, 0},
        {165191050, 26, 1},
        {4294967295u, 26, 25},
    };
    for (const auto &test : cases)
        EXPECT_EQ(ScrambleIndex(test.result, test.n), test.expected) << test.result << " of " << test.n;
}

// Length and class of every character stay; all but ASCII letters and digits pass.
TEST(Scrambler, KeepsLengthAndClass)
{
    const QString texts[] = {
        QStringLiteral("Meeting notes 2024-03-15"),
        QStringLiteral("caf\u00E9 \u00C9t\u00E9 na\u00EFve"),
        QStringLiteral("em\u2014dash en\u2013dash \u201Cquoted\u201D"),
        QStringLiteral("\u65E5\u672C\u8A9E and \U0001F600 emoji"),
        QStringLiteral("Tab\there\nnew line, (brackets) [x] {y} #1!"),
        QStringLiteral("ZZZZzzzz9999"),
    };
    for (const QString &text : texts) {
        const QString scrambled = ScrambleString(text);
        ASSERT_EQ(scrambled.size(), text.size()) << text.toStdString();
        for (qsizetype i = 0; i < text.size(); ++i) {
            EXPECT_EQ(ClassOf(scrambled[i]), ClassOf(text[i])) << text.toStdString() << " at " << i;
            if (ClassOf(text[i]) == CharClass::Other) {
                EXPECT_EQ(scrambled[i], text[i]) << text.toStdString() << " at " << i;
            }
        }
    }
    // Scrambling is random: forty letters do not all come back as they were.
    const QString letters(40, QLatin1Char('q'));
    EXPECT_NE(ScrambleString(letters), letters);
}

TEST(Scrambler, TextsWithoutLettersOrDigitsComeBackThemselves)
{
    const QString texts[] = {QString(), QStringLiteral(""), QStringLiteral("\u2014 \u00E9\u00E8 ?! \u4E2D")};
    for (const QString &text : texts)
        EXPECT_EQ(ScrambleString(text), text);
}

TEST(Scrambler, TheSwitchIsOffUntilSet)
{
    EXPECT_FALSE(ScrambleEnabled());
    SetScrambleEnabled(true);
    EXPECT_TRUE(ScrambleEnabled());
    SetScrambleEnabled(false);
}
