#include "ImageCompare.h"
#include "ProgramUnderXFixture.h"
#include "StatusBarPictures.h"

#include <QClipboard>
#include <QDir>
#include <QTest>

// The status bar of the program's notebook windows as a person sees it, on
// an X server that xvfb-run provides (ctest's QuiloStatusBarUnderXvfb): the
// word count of the note typed, in its own window only, and the drawing
// tools, shown centred where they fit. The bar is read from screenshots; its
// texts are compared with pictures in fixtures/ui.

namespace NBStatusBarUnderXTests {

class StatusBarUnderXTest : public ProgramUnderXTest
{
protected:
    StatusBarUnderXTest() : ProgramUnderXTest("QuiloStatusBarUnderXvfb") {}

    // Counts are written in the program's locale: 1,234 in this one.
    static QProcessEnvironment englishLocale()
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        return environment;
    }

    // Waits until the window's bar shows the count of the reference picture
    // fixtures/ui/status_bar_<name>.png, then compares the two.
    void expectCount(const QString &window, const QString &name) const
    {
        SCOPED_TRACE(name.toStdString());
        const QString reference = QStringLiteral(QUILO_FIXTURES_DIR "/ui/status_bar_%1.png").arg(name);
        const QString actual = QStringLiteral(QUILO_TEST_OUTPUT_DIR "/status_bar_%1.png").arg(name);
        QImage shot;
        if (qEnvironmentVariableIntValue("QUILO_UPDATE_REFERENCE_IMAGES") == 1) {
            // The reference is being made: the count has had time to come.
            QTest::qWait(3000);
            shot = screenshot(window);
        } else {
            const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
            shot = screenshotOnceShowing(window, [&](const QImage &seen) {
                const QImage count = seen.copy(WordCountArea(seen));
                return count.size() == expected.size() && DifferingShare(count, expected) <= 0.005;
            });
        }
        ExpectLikeReference(shot.copy(WordCountArea(shot)), reference, actual);
    }
    // Whether the bar's word count stays empty for a while.
    bool countStaysEmpty(const QString &window) const
    {
        for (int look = 0; look < 6; ++look) {
            const QImage shot = screenshot(window);
            if (DrawnOverBar(shot, WordCountArea(shot)))
                return false;
            QTest::qWait(400);
        }
        return true;
    }

    // The scratchpad's window once the help notebook, which a first run
    // shows over it, has come.
    QString firstRunScratchpad() const
    {
        const QString scratchpad = waitForWindow(QStringLiteral("^Scratchpad"));
        EXPECT_FALSE(waitForWindow(QStringLiteral("^Help")).isEmpty()) << "the help notebook was not shown";
        return scratchpad;
    }

    void resize(const QString &window, int width) const
    {
        xdo({QStringLiteral("windowsize"), window, QString::number(width), QStringLiteral("760")});
        EXPECT_TRUE(QTest::qWaitFor([&] { return windowGeometry(window).width() == width; }, kWaitMilliseconds));
    }
    // Where the bar shows its drawing tools right of its buttons once it has
    // been drawn at the window's width with the tools alone or none (none
    // when hidden); the bar is kept in test-output for a look. A loaded
    // server may show a settled bar before the program has drawn it anew.
    std::optional<std::pair<int, int>> drawingToolsAt(const QString &window, bool shown) const
    {
        const auto tools = [](const QImage &shot) { return DrawnColumns(shot, 140, shot.width() - 10); };
        const auto drawn = [&](const QImage &shot) {
            if (!BarDrawnAcross(shot))
                return false;
            const std::optional<std::pair<int, int>> columns = tools(shot);
            if (!shown)
                return !columns;
            return columns && std::abs(columns->second - columns->first + 1 - kDrawingToolsWidth) <= 3;
        };
        const QImage shot = screenshotOnceShowing(window, drawn);
        const QString picture =
            QStringLiteral(QUILO_TEST_OUTPUT_DIR "/status_bar_drawing_tools_%1.png").arg(shot.width());
        QDir().mkpath(QFileInfo(picture).absolutePath());
        EXPECT_TRUE(shot.copy(StatusBarArea(shot)).save(picture));
        EXPECT_TRUE(BarDrawnAcross(shot)) << "the bar was not drawn at the window's width";
        return tools(shot);
    }
    // Twelve tabs of 26 points.
    static constexpr int kDrawingToolsWidth = 12 * 26;
};

// Typed in a text note, the count follows the typing; a long note's count is
// grouped; another window's count leaves this bar as it was, and a title
// typed into shows none.
TEST_F(StatusBarUnderXTest, TheWordCountFollowsTheTextNoteTypedInItsOwnWindow)
{
    ASSERT_NO_FATAL_FAILURE(writePreferences("<key>hfquilo.wordCount</key><true/>"));
    ASSERT_NO_FATAL_FAILURE(start({}, englishLocale()));
    const QString scratchpad = firstRunScratchpad();
    ASSERT_FALSE(scratchpad.isEmpty());
    const QString counted = makeNotebook(notebookPath(QStringLiteral("Counted")), QStringLiteral("Counted"));
    ASSERT_FALSE(counted.isEmpty()) << "no window of the new notebook";
    // Side by side, so that both bars show at once.
    xdo({QStringLiteral("windowmove"), scratchpad, QStringLiteral("0"), QStringLiteral("0")});
    xdo({QStringLiteral("windowmove"), counted, QStringLiteral("1024"), QStringLiteral("0")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowGeometry(counted).x() == 1024; }, kWaitMilliseconds));

    focus(counted);
    const QPoint noteAt = kPageOrigin + QPoint(125, 200);
    click(counted, noteAt);
    type(QStringLiteral("x"));
    expectCount(counted, QStringLiteral("1_char"));
    type(QStringLiteral("y ab"));
    expectCount(counted, QStringLiteral("5_chars"));

    // The scratchpad's note of welcome shows once its first page is set up;
    // a click before that lands on no note.
    focus(scratchpad);
    const QRect welcome(kPageOrigin + QPoint(0, 150), QSize(300, 50));
    (void)screenshotOnceShowing(scratchpad, [&](const QImage &shot) {
        for (int y = welcome.top(); y <= welcome.bottom(); ++y)
            for (int x = welcome.left(); x <= welcome.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 96)
                    return true;
        return false;
    });
    click(scratchpad, kPageOrigin + QPoint(125, 400));
    type(QStringLiteral("a "));
    QStringList words(1233, QStringLiteral("word"));
    QGuiApplication::clipboard()->setText(words.join(u' '));
    key(QStringLiteral("ctrl+v"));
    expectCount(scratchpad, QStringLiteral("1234_words"));
    expectCount(counted, QStringLiteral("5_chars"));

    // Leaving the note for the page's title empties the bar; the title
    // typed into counts nothing.
    focus(counted);
    click(counted, kPageOrigin + QPoint(125, 32));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shot = screenshot(counted);
            return !DrawnOverBar(shot, WordCountArea(shot));
        },
        kWaitMilliseconds))
        << "the count stayed after the note was left";
    type(QStringLiteral("Tally"));
    EXPECT_TRUE(countStaysEmpty(counted));
    EXPECT_TRUE(terminate());
}

// The drawing tools sit centred in the room between the word count and the
// recorder control: when the window widens they move by half the widening
// (the room's left end stays), too narrow a window hides them, and widening
// it again shows them where they were.
TEST_F(StatusBarUnderXTest, TheDrawingToolsShowCentredWhereTheyFitAndHideWhereNot)
{
    ASSERT_NO_FATAL_FAILURE(writePreferences("<key>hfquilo.windowDrawTools</key><true/>"));
    ASSERT_NO_FATAL_FAILURE(start());
    const QString scratchpad = firstRunScratchpad();
    ASSERT_FALSE(scratchpad.isEmpty());
    focus(scratchpad);

    // Their right end is measured: the left one changes with the selected
    // tool, the arrow, drawn grey while the window is in the background.
    resize(scratchpad, 1000);
    const std::optional<std::pair<int, int>> wide = drawingToolsAt(scratchpad, true);
    ASSERT_TRUE(wide) << "no drawing tools in a bar of 1000 points";
    EXPECT_NEAR(wide->second - wide->first + 1, kDrawingToolsWidth, 3);

    resize(scratchpad, 1300);
    const std::optional<std::pair<int, int>> wider = drawingToolsAt(scratchpad, true);
    ASSERT_TRUE(wider);
    EXPECT_NEAR(wider->second - wide->second, 150, 1);
    EXPECT_NEAR(wider->second - wider->first, wide->second - wide->first, 1);

    resize(scratchpad, 700);
    EXPECT_FALSE(drawingToolsAt(scratchpad, false)) << "the drawing tools showed in a bar of 700 points";

    resize(scratchpad, 1000);
    const std::optional<std::pair<int, int>> again = drawingToolsAt(scratchpad, true);
    ASSERT_TRUE(again) << "the drawing tools did not come back";
    EXPECT_EQ(again->second, wide->second);
    EXPECT_TRUE(terminate());
}

} // namespace NBStatusBarUnderXTests
