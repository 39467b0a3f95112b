#include "host/fontFaces.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

TEST(FontFaces, TraitsComeOffThroughTheFontDatabase)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "lumaret_tests";
    char *argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    struct Case
    {
        const char *font;
        bool bold;
        const char *face;
    };
    for (const Case c : {Case{"DejaVu Serif Bold Italic", false, "DejaVu Serif Bold"},
                         Case{"DejaVu Serif Bold Italic", true, "DejaVu Serif Italic"},
                         Case{"DejaVu Serif Bold", true, "DejaVu Serif"},
                         Case{"DejaVu Sans Oblique", false, "DejaVu Sans"},
                         Case{"DejaVu Serif", true, ""}, Case{"No Such Family Bold", true, ""}})
        EXPECT_EQ(FontFaceWithoutTrait(QLatin1String(c.font), c.bold), QLatin1String(c.face))
            << c.font;
}
