#include "bwAppearance.h"
#include "bwQtColor.h"
#include "bwSystemColor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <memory>

namespace {

const BWColor kLinkFallback{39 / 255.0, 43 / 255.0, 217 / 255.0, 1.0};

// Runs a test inside an application of the given kind (none, core or GUI) and
// in the light appearance unless the test switches it.
template <typename Application>
class SystemColors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if constexpr (!std::is_void_v<Application>)
            m_application = std::make_unique<Application>(m_argc, m_argv);
    }

    void TearDown() override { g_darkMode = false; }

    static void setPaletteColor(QPalette::ColorRole role, const QColor &color)
    {
        QPalette palette = QGuiApplication::palette();
        palette.setColor(role, color);
        QGuiApplication::setPalette(palette);
    }

private:
    struct Empty {};
    char m_name[6] = "tests";
    char *m_argv[2] = {m_name, nullptr};
    int m_argc = 1;
    std::conditional_t<std::is_void_v<Application>, Empty, std::unique_ptr<Application>> m_application;
};

using SystemColorWithoutApplication = SystemColors<void>;
using SystemColorWithCoreApplication = SystemColors<QCoreApplication>;
using SystemColorWithGuiApplication = SystemColors<QGuiApplication>;

// Without a GUI application there are no system colours: the fixed fallbacks.
void ExpectFallbacks()
{
    EXPECT_EQ(AccentColor(Kolor(0x32FF8000u)), ColorFromKolor(Kolor(0x32FF8000u)));
    for (uint32_t noColour : {0xFFFFFFFFu, 0x00FFFFFFu, 0x65000000u})
        EXPECT_FALSE(AccentColor(Kolor(noColour)).has_value()) << std::hex << noColour;
    EXPECT_EQ(LinkColor(), kLinkFallback);
    EXPECT_EQ(LightenedHighlightColor(), BWColor::clearColor());
    g_darkMode = true;
    EXPECT_EQ(LightenedHighlightColor(), GrayColor(3));
}

} // namespace

TEST_F(SystemColorWithoutApplication, FixedFallbacksApply)
{
    ExpectFallbacks();
}

TEST_F(SystemColorWithCoreApplication, FixedFallbacksApply)
{
    ExpectFallbacks();
}

TEST_F(SystemColorWithGuiApplication, AccentAndLinkComeFromThePalette)
{
    setPaletteColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    setPaletteColor(QPalette::Link, QColor(1, 2, 3));
    for (uint32_t kolor : {0x64FF0000u, 0xFFFFFFFFu})
        EXPECT_EQ(KolorFromColorCore(AccentColor(Kolor(kolor))).value(), 0x64C68C30u) << std::hex << kolor;
    EXPECT_EQ(KolorFromColorCore(LinkColor()).value(), 0x64030201u);
}

TEST_F(SystemColorWithGuiApplication, HighlightIsLightenedInDarkMode)
{
    struct Case {
        QColor highlight;
        bool dark;
        BWColor expected;
    };
    const Case cases[] = {
        {QColor(0xC0, 0xA0, 0x10), false, ColorFromKolor(Kolor(0x6410A0C0u))},
        {QColor(0xC0, 0xA0, 0x10), true, ColorFromKolor(Kolor(0x6450E0FFu))},
        {QColor(0xC0, 0xA0, 0x10, 128), false, *ColorFromQColor(QColor(0xC0, 0xA0, 0x10, 128))},
        {QColor(0xC0, 0xA0, 0x10, 128), true, GrayColor(3)}, // not opaque
        {QColor(0xC0, 0xA0, 0x10, 254), true, GrayColor(3)}, // 99.6 % truncates to 99
    };
    for (const Case &c : cases) {
        setPaletteColor(QPalette::Highlight, c.highlight);
        g_darkMode = c.dark;
        EXPECT_EQ(LightenedHighlightColor(), c.expected) << c.highlight.name(QColor::HexArgb).toStdString()
                                                         << (c.dark ? " dark" : " light");
    }
}
