#include "bwPrimaryLanguage.h"

#include <gtest/gtest.h>

TEST(PrimaryLanguage, TheFirstPreferredLanguageWithoutItsRegion)
{
    struct Case {
        QStringList preferred;
        std::optional<QString> code;
        QString displayName;
    };
    const Case cases[] = {
        {{QStringLiteral("de-CH"), QStringLiteral("fr")}, QStringLiteral("de"), QStringLiteral("German")},
        {{QStringLiteral("en")}, QStringLiteral("en"), QStringLiteral("English")},
        {{QStringLiteral("zh-Hant-TW")}, QStringLiteral("zh"), QStringLiteral("Chinese")},
        {{QStringLiteral("xx-YY")}, QStringLiteral("xx"), QString()},
        {{}, std::nullopt, QStringLiteral("untouched")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preferred.join(u',').toStdString());
        QString displayName = QStringLiteral("untouched");
        EXPECT_EQ(PrimaryLanguageOf(c.preferred, &displayName), c.code);
        EXPECT_EQ(displayName, c.displayName);
        EXPECT_EQ(PrimaryLanguageOf(c.preferred), c.code);
    }
}
