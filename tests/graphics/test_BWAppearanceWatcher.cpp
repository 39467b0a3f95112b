/*
 * Checks that dark mode follows the window colour of the palette: first the decision on a bare
 * palette, then a watcher that applies it to the running application. The watcher's results are
 * read from process-wide globals and from a count of notifications, so the fixture puts the light
 * appearance back after each test.
 */
#include "BWAppearanceWatcher.h"
#include "NotificationCenter.h"
#include "bwAppearance.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <memory>

namespace {

const Kolor kDark(38, 38, 38, 100);

QPalette PaletteWithWindow(const QColor &window)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, window);
    return palette;
}

// A GUI application with a light palette, and a count of dark-mode notifications.
class AppearanceWatcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_application = std::make_unique<QGuiApplication>(m_argc, m_argv);
        QGuiApplication::setPalette(PaletteWithWindow(QColor(236, 236, 236)));
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QString::fromLatin1(kDarkModeNotification), nullptr,
            [this](const platform::Notification &) { ++m_posted; });
    }

    void TearDown() override
    {
        // The callback holds this fixture, so it is removed before the appearance is reset and the
        // fixture goes away.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        m_application.reset();
        ApplyAppearance(false);
    }

    int m_posted = 0;

private:
    // QGuiApplication keeps references to argc and argv, so these members are declared before it
    // and outlive it.
    char m_name[6] = "tests";
    char *m_argv[2] = {m_name, nullptr};
    int m_argc = 1;
    std::unique_ptr<QGuiApplication> m_application;
};

} // namespace

TEST(IsDarkPalette, ByTheLightnessOfTheWindowColour)
{
    struct Case {
        QColor window;
        bool dark;
    };
    // The greys 127 and 128 pin the threshold. Blue is dark although its largest channel is 160,
    // and yellow is light although its highest and lowest channels average 127.5, so neither of
    // those measures would pass.
    const Case cases[] = {
        {QColor(38, 38, 38), true},
        {QColor(236, 236, 236), false},
        {QColor(127, 127, 127), true},
        {QColor(128, 128, 128), false},
        {QColor(0, 0, 160), true},    // deep blue
        {QColor(255, 255, 0), false},  // yellow
    };
    for (const Case &c : cases) {
        QPalette palette;
        palette.setColor(QPalette::Window, c.window);
        EXPECT_EQ(IsDarkPalette(palette), c.dark) << c.window.name().toStdString();
    }
}

TEST_F(AppearanceWatcher, AppliesTheAppearanceAtOnceAndOnEachChangeOnly)
{
    // Dark globals under a light palette give the constructor a change to make; the count then
    // restarts, leaving out this call's own notification.
    ApplyAppearance(true);
    m_posted = 0;
    BWAppearanceWatcher watcher(qGuiApp);
    EXPECT_FALSE(g_darkMode);
    EXPECT_EQ(m_posted, 1);

    struct Step {
        const char *what;
        QPalette palette;
        bool dark;
        // The running total, including the one notification from construction: a new highlight
        // alone leaves it at 2.
        int posted;
    };
    QPalette darkWithOtherHighlight = PaletteWithWindow(QColor(30, 30, 30));
    darkWithOtherHighlight.setColor(QPalette::Highlight, QColor(200, 0, 0));
    const Step steps[] = {
        {"to dark", PaletteWithWindow(QColor(30, 30, 30)), true, 2},
        {"dark with another highlight", darkWithOtherHighlight, true, 2},
        {"back to light", PaletteWithWindow(QColor(250, 250, 250)), false, 3},
    };
    // No event loop runs between setting the palette and the checks, so the watcher has to react
    // within setPalette.
    for (const Step &step : steps) {
        QGuiApplication::setPalette(step.palette);
        EXPECT_EQ(g_darkMode, step.dark) << step.what;
        // Light mode only requires a background other than kDark.
        EXPECT_EQ(g_formatPanelBackground.load() == kDark, step.dark) << step.what;
        EXPECT_EQ(g_outlineViewBackground.load() == kDark, step.dark) << step.what;
        EXPECT_EQ(m_posted, step.posted) << step.what;
    }
}

TEST_F(AppearanceWatcher, StartsDarkOnADarkPalette)
{
    // Set before the watcher exists, so only its construction can pick the palette up.
    QGuiApplication::setPalette(PaletteWithWindow(QColor(20, 20, 20)));
    BWAppearanceWatcher watcher(qGuiApp);
    EXPECT_TRUE(g_darkMode);
    EXPECT_EQ(g_formatPanelBackground.load(), kDark);
}
