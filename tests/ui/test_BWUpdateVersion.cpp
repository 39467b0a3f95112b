#include "BWUpdateVersion.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace BWUpdateVersionTests {

TEST(InstallerLinks, BestLinkOfThePage)
{
    struct Case {
        const char *page;
        std::optional<BWVersion> best;
    };
    const Case cases[] = {
        // The patch is every digit after the second: 3.2.10 beats 3.2.1.
        {R"(<a href="quilo_321.dmg">x</a><A HREF="quilo_3210.zip">y</a>)", BWVersion{3, 2, 10}},
        {R"(<a href="Quilo_400.dmg">)", BWVersion{4, 0, 0}},
        // A folder before the word, two version digits, another application.
        {R"(<a href="downloads/quilo_400.dmg">)", std::nullopt},
        {R"(<a href="quilo_40.dmg">)", std::nullopt},
        {R"(<a href="pictor_500.dmg">)", std::nullopt},
        // The extension must end the link, and be the first one in it.
        {R"(<a href="quilo_500.dmg.txt">)", std::nullopt},
        {R"(<a href="quilo_500.zip.dmg">)", std::nullopt},
        {R"(<a href="quilo_5x0.dmg">)", std::nullopt},
        // A link without its closing quote ends the search.
        {R"(<a href="quilo_321.dmg">  <a href="quilo_900.dmg)", BWVersion{3, 2, 1}},
        {"no links", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto best = BestInstallerLink(QString::fromUtf8(c.page), QStringLiteral("quilo"));
        ASSERT_EQ(best.has_value(), c.best.has_value()) << c.page;
        if (best)
            EXPECT_EQ(best->version, *c.best) << c.page;
    }
}

TEST(InstallerLinks, FirstOfEqualVersionsWins)
{
    const auto best = BestInstallerLink(QStringLiteral(R"(<a href="quilo_321.dmg"><a href="QUILO_321.zip">)"),
                                        QStringLiteral("quilo"));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->link, QStringLiteral("quilo_321.dmg"));
}

TEST(ApplicationVersion, WordAndVersionOfTheApplication)
{
    EXPECT_EQ(ApplicationWord(QStringLiteral("Wenlow Quilo")), QStringLiteral("quilo"));
    EXPECT_EQ(ApplicationWord(QStringLiteral("Wenlow Quilo Lite")), QStringLiteral("quilo"));
    EXPECT_EQ(ApplicationWord(QStringLiteral("quilo")), std::nullopt);

    struct Case {
        const char *text;
        std::optional<BWVersion> version;
        bool logged;
    };
    const Case cases[] = {
        {"3.2.1", BWVersion{3, 2, 1}, false},
        {"4.0", BWVersion{4, 0, 0}, false},
        {"3.2.b", BWVersion{3, 2, 0}, false},
        {"3.2.beta", BWVersion{3, 2, 0}, true},
        {"1.2.3.4", std::nullopt, false},
    };
    for (const Case &c : cases) {
        LogCapture log;
        EXPECT_EQ(ParseApplicationVersion(QString::fromUtf8(c.text)), c.version) << c.text;
        EXPECT_EQ(log.records().join(QLatin1Char('\n')).contains(QStringLiteral("Illegal version number")), c.logged)
            << c.text;
    }
}

TEST(ApplicationVersion, DisplayDropsAZeroPatch)
{
    EXPECT_EQ((BWVersion{4, 0, 0}.displayString()), QStringLiteral("4.0"));
    EXPECT_EQ((BWVersion{4, 0, 2}.displayString()), QStringLiteral("4.0.2"));
    EXPECT_GT((BWVersion{3, 2, 10}.number()), (BWVersion{3, 2, 9}.number()));
}

TEST(AutomaticUpdateCheck, DueFromTheStartOfTheDueDay)
{
    // Monday 2 March 2026, afternoon.
    const QDateTime last(QDate(2026, 3, 2), QTime(15, 30));
    struct Case {
        QDateTime now;
        bool monthly;
        bool due;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 3, 8), QTime(23, 59)), false, false},
        {QDateTime(QDate(2026, 3, 9), QTime(0, 0)), false, true},
        {QDateTime(QDate(2026, 3, 9), QTime(0, 0)), true, false},
        {QDateTime(QDate(2026, 4, 1), QTime(23, 0)), true, false},
        {QDateTime(QDate(2026, 4, 2), QTime(0, 0)), true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateCheckDue(last, c.monthly, c.now), c.due) << c.now.toString().toStdString() << c.monthly;
    EXPECT_TRUE(UpdateCheckDue(std::nullopt, false, last));
}

}  // namespace BWUpdateVersionTests
