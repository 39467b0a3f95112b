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

TEST(FontMapping, NamesFromOtherSystemsMapToInstalledFaces)
{
    const QString user = MapFontName(QString());
    struct Case
    {
        const char *name;
        QString mapped;  // empty: the user font
        bool substituted;
    };
    const Case cases[] = {
        {"", user, true},
        {"DejaVu Sans", "DejaVuSans", false},
        {"DejaVuSans-Bold", "DejaVuSans-Bold", false},
        {"dejavusans-bold", "DejaVuSans-Bold", false},
        {"Abc-Bold", user, true},
        // Not installed: the first family that holds the reduced name, its regular face.
        {"Nimbus-Heavy", "NimbusMonoPS-Regular", false},
        {"nimbus sans-Heavy", "NimbusSans-Regular", false},
        // Split into words, a reduced name that is installed is taken as it is.
        {"NimbusSansNarrow-Heavy", "Nimbus Sans Narrow", false},
        // "Deja Vu Sans Mono" is in no family's name.
        {"DejaVuSansMono-Heavy", user, true},
        // A standard name keeps its metric-compatible face.
        {"Helvetica", "NimbusSans-Regular", false},
        {"Times-Bold", "NimbusRoman-Bold", false},
    };
    for (const Case &c : cases) {
        bool substituted = !c.substituted;
        EXPECT_EQ(MapFontName(QString::fromLatin1(c.name), &substituted), c.mapped) << c.name;
        EXPECT_EQ(substituted, c.substituted) << c.name;
    }
    EXPECT_FALSE(user.isEmpty());
    EXPECT_TRUE(FontExists(user));
}

TEST(FontMapping, NamesReduceAndSplitIntoWords)
{
    bool split = false;
    EXPECT_EQ(ReducedFontName(QStringLiteral("TimesNewRoman"), &split), QStringLiteral("Times New Roman"));
    EXPECT_TRUE(split);
    EXPECT_EQ(ReducedFontName(QStringLiteral("Arial-BoldMT"), &split), QStringLiteral("Arial"));
    EXPECT_FALSE(split);
    EXPECT_EQ(_FontNameComponents(QStringLiteral("PDFViewer")), (QStringList{"pdf", "viewer"}));
    EXPECT_EQ(_FontNameComponents(QStringLiteral("Arial-BoldMT")), (QStringList{"arial", "bold", "mt"}));
    EXPECT_EQ(_FontNameComponents(QStringLiteral("Font 3D_x2")), (QStringList{"font", "3d", "x2"}));
    // Equal words score 5, a wanted word begun by the candidate's at its place 1,
    // less the difference of the counts.
    EXPECT_EQ(_MatchFontNameComponents({"nimbus", "sans", "bold"}, {"nimbus", "sans"}), 9);
    EXPECT_EQ(_MatchFontNameComponents({"helvetica"}, {"helv", "x"}), 0);
}
