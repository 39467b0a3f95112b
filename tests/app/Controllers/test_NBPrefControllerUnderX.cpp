#include "ProgramUnderXFixture.h"
#include "PythonPropertyList.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

// The preferences window of the program as a person uses it, under Xvfb:
// opened with Ctrl+, on its first pane and then on the last one, each pane
// icon showing its pane, values typed into it written to the preferences
// file, and the window back in its place after a quit and a start.

namespace NBPrefControllerUnderXTests {

// The selection behind the chosen pane icon, and the bar around the icons.
constexpr QRgb kSelection = qRgb(220, 220, 220);
constexpr int kIconRow = 20;

// Where the pane icons are: the middle of each run of columns of the icon row
// that differs from the bar's background.
std::vector<int> IconCentres(const QImage &window)
{
    const QRgb background = window.pixel(1, kIconRow);
    std::vector<int> centres;
    int start = -1;
    int last = -1;
    for (int x = 0; x < window.width(); ++x) {
        const QRgb pixel = window.pixel(x, kIconRow);
        if (pixel != background && pixel != kSelection) {
            if (start < 0)
                start = x;
            last = x;
        } else if (start >= 0 && x - last > 6) {
            centres.push_back((start + last) / 2);
            start = -1;
        }
    }
    if (start >= 0)
        centres.push_back((start + last) / 2);
    return centres;
}

// The pane whose icon has the selection behind it; -1 for none or several.
int SelectedPane(const QImage &window, const std::vector<int> &centres)
{
    int selected = -1;
    for (size_t pane = 0; pane < centres.size(); ++pane) {
        if (window.pixel(centres[pane], 2) == kSelection) {
            if (selected >= 0)
                return -1;
            selected = int(pane);
        }
    }
    return selected;
}

TEST_F(WholeRoadUnderXTest, PreferencesOpenOnTheirPaneAndKeepWhatWasChangedAfterAQuit)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QString scratchpad = waitForWindow(QStringLiteral("^Scratchpad"));
    ASSERT_FALSE(scratchpad.isEmpty());
    focus(scratchpad);
    key(QStringLiteral("ctrl+comma"));
    QString preferences = waitForWindow(QStringLiteral("^Preferences$"));
    ASSERT_FALSE(preferences.isEmpty()) << "Ctrl+, showed no preferences";

    QImage shot = screenshot(preferences);
    const std::vector<int> centres = IconCentres(shot);
    ASSERT_EQ(centres.size(), 12u) << "pane icons in the bar";
    EXPECT_EQ(SelectedPane(shot, centres), 0);

    // Each icon shows its pane; the pictures are kept for a person to look at.
    const QString pictures = QStringLiteral(QUILO_TEST_OUTPUT_DIR "/preferences");
    QDir().mkpath(pictures);
    for (int pane = 0; pane < 12; ++pane) {
        click(preferences, QPoint(centres[size_t(pane)], kIconRow));
        // The Recording pane asks the sound server for its devices first,
        // which takes a while without one.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            shot = screenshot(preferences);
            return SelectedPane(shot, centres) == pane;
        }, 15000)) << "pane " << pane << " not shown";
        shot.save(QStringLiteral("%1/pane%2.png").arg(pictures).arg(pane));
    }

    // The Edit pane starts in the bookmark field; then the shift field and
    // the first check box, smart quotes, follow.
    click(preferences, QPoint(centres[2], kIconRow));
    focus(preferences);
    key(QStringLiteral("ctrl+a"));
    type(QStringLiteral("*"));
    key(QStringLiteral("Tab"));
    key(QStringLiteral("ctrl+a"));
    type(QStringLiteral("6 pt"));
    key(QStringLiteral("Tab"));
    key(QStringLiteral("space"));
    xdo({QStringLiteral("windowmove"), preferences, QStringLiteral("200"), QStringLiteral("150")});
    QTest::qWait(500);
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows(QStringLiteral("^Preferences$")).isEmpty(); }));

    // Opened again, the window shows the pane it showed last.
    focus(scratchpad);
    key(QStringLiteral("ctrl+comma"));
    preferences = waitForWindow(QStringLiteral("^Preferences$"));
    ASSERT_FALSE(preferences.isEmpty());
    EXPECT_EQ(SelectedPane(screenshot(preferences), centres), 2);
    const QPoint place = windowGeometry(preferences).topLeft();
    focus(scratchpad);
    ASSERT_TRUE(quitFromMenu());

    const QString file = folders.home.filePath(QStringLiteral("config/com.harrowfen.quilo.prefs.plist"));
    const QJsonObject stored = PythonReadsPropertyList(file).value_or(QJsonValue()).toArray().at(1).toObject();
    EXPECT_EQ(stored.value(QStringLiteral("hfquilo.bookmark")), CanonicalValue(QStringLiteral("*")));
    EXPECT_EQ(stored.value(QStringLiteral("hfquilo.defaultSub4")), CanonicalValue(qint64(76200)));
    EXPECT_EQ(stored.value(QStringLiteral("hfquilo.smartQuotes")), CanonicalValue(false));
    EXPECT_EQ(stored.value(QStringLiteral("hfquilo.prefPosition")),
              CanonicalValue(QStringLiteral("{%1, %2}").arg(place.x()).arg(place.y())));

    // Started again, the window comes back where it was, on the first pane
    // of this run.
    ASSERT_NO_FATAL_FAILURE(start());
    scratchpad = waitForWindow(QStringLiteral("^Scratchpad"));
    ASSERT_FALSE(scratchpad.isEmpty());
    focus(scratchpad);
    key(QStringLiteral("ctrl+comma"));
    preferences = waitForWindow(QStringLiteral("^Preferences$"));
    ASSERT_FALSE(preferences.isEmpty());
    EXPECT_EQ(windowGeometry(preferences).topLeft(), place);
    EXPECT_EQ(SelectedPane(screenshot(preferences), centres), 0);
    focus(scratchpad);
    EXPECT_TRUE(quitFromMenu());
}

} // namespace NBPrefControllerUnderXTests
