#include "bwFonts.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

TEST(Fonts, TheCatalogueKnowsFamiliesFacesAndStandardNames)
{
    int argc = 1;
    char name[] = "bramwick_graphics_tests";
    char *argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    struct Case
    {
        const char *name;
        bool exists;
        const char *family;
    };
    const Case cases[] = {
        {"DejaVu Sans", true, "DejaVu Sans"},      {"dejavu sans", true, "DejaVu Sans"},
        {"DejaVuSans-Bold", true, "DejaVu Sans"},  {"Helvetica", true, "Nimbus Sans"},
        {"Times-Roman", true, "Nimbus Roman"},     {"Courier-Oblique", true, "Nimbus Mono PS"},
        {"ZapfDingbats", true, "D050000L"},        {"Abc-Bold", false, ""},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FontExists(QString::fromLatin1(c.name)), c.exists) << c.name;
        EXPECT_EQ(InstalledFamily(QString::fromLatin1(c.name)), QString::fromLatin1(c.family)) << c.name;
    }
    const std::optional<QFont> bold = InstalledFont(QStringLiteral("DejaVuSans-Bold"), 10);
    ASSERT_TRUE(bold);
    EXPECT_TRUE(QFontInfo(*bold).bold());
    EXPECT_DOUBLE_EQ(bold->pointSizeF(), 10.0);
    EXPECT_FALSE(DefaultUserFontOfSize(12).family().isEmpty());
    EXPECT_EQ(UserFont(12).family(), DefaultUserFontOfSize(12).family()) << "without an application delegate";
}
