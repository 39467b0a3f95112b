#include "Views/NBStatusBarController.h"
#include "Views/NBStatusBarView.h"

#include "BWImage.h"
#include "BWToolbarSegments.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "PageViewFixture.h"
#include "StatusBarSegments.h"
#include "bwKolor.h"
#include "bwQtColor.h"

#include <QDir>
#include <QToolButton>

#include <cmath>

#include <gtest/gtest.h>

namespace test_NBStatusBarViewTests {

// A bar of its own window, its segments filled by the test's answers.
class StatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPreferences().setShowDrawingTools(true);
        bar.resize(1200, NBStatusBarView::kBarHeight);
        bar.show();
        bar.setSegmentsDelegate(&answers);
    }
    void TearDown() override { TestPreferences().setShowDrawingTools(false); }

    void post(const char *name, void *window, const QVariantMap &info = {})
    {
        platform::Center().postNotification(QLatin1String(name), window, info);
    }
    // Where the drawing tools sit when centred in the room the bar gives them.
    int centredX() const
    {
        const int left = bar.pageOptionsButton()->geometry().right() + 1 + bar.height() + 24;
        const int right = bar.recorderControl()->geometry().left() - 12;
        return int(std::floor((left + right - bar.drawingTools()->width()) / 2.0));
    }

    int window = 0;
    int otherWindow = 0;
    NBStatusBarView bar{&window};
    StatusBarSegments answers;
};

// The word count shows what its window's poster sends, nothing without a
// text; another window's count leaves the bar alone.
TEST_F(StatusBarTest, TheWordCountFollowsItsOwnWindow)
{
    const QString five = QStringLiteral("5 chars \u2014 2 words");
    post("hfquilo.wordCount", &window, {{QStringLiteral("count"), five}});
    EXPECT_EQ(bar.wordCountString(), five);
    post("hfquilo.wordCount", &otherWindow, {{QStringLiteral("count"), QStringLiteral("1 char \u2014 1 word")}});
    EXPECT_EQ(bar.wordCountString(), five);
    post("hfquilo.wordCount", &window);
    EXPECT_TRUE(bar.wordCountString().isNull());
}

// The drawing tools show centred where they fit, hide where they do not and
// come back centred; the preference hides them.
TEST_F(StatusBarTest, DrawingToolsShowCentredOnlyWhereTheyFit)
{
    struct Step {
        int width;
        bool preference;
        bool shown;
    };
    const Step steps[] = {{1200, true, true}, {600, true, false}, {1000, true, true}, {1000, false, false},
                          {1400, true, true}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.width);
        TestPreferences().setShowDrawingTools(step.preference);
        post("hfquilo.drawingToggle", nullptr);
        bar.resize(step.width, NBStatusBarView::kBarHeight);
        EXPECT_EQ(!bar.drawingTools()->isHidden(), step.shown);
        if (step.shown) {
            EXPECT_EQ(bar.drawingTools()->x(), centredX());
            EXPECT_LE(bar.drawingTools()->geometry().right(), bar.recorderControl()->x() - 12);
        }
    }
}

// A bar without the segments' delegate keeps both segment bars hidden.
TEST_F(StatusBarTest, WithoutTheirDelegateTheSegmentsStayHidden)
{
    NBStatusBarView plain(&window);
    plain.resize(1400, NBStatusBarView::kBarHeight);
    NBStatusBarController controller(&plain);
    controller.updateAVState();
    post("hfquilo.setDrawingTool", &window, {{QStringLiteral("tool"), 3}});
    EXPECT_TRUE(plain.drawingTools()->isHidden());
    EXPECT_TRUE(plain.recorderControl()->isHidden());
}

// A tool chosen for this window selects its tab here (3: the fourth, the
// pencil); one chosen for another window does not.
TEST_F(StatusBarTest, AChosenToolSelectsItsTab)
{
    post("hfquilo.setDrawingTool", &window, {{QStringLiteral("tool"), 3}});
    EXPECT_EQ(bar.drawingTools()->selectedTabIndex(), 3);
    post("hfquilo.setDrawingTool", &otherWindow, {{QStringLiteral("tool"), 7}});
    EXPECT_EQ(bar.drawingTools()->selectedTabIndex(), 3);
}

// Without a current recording or movie the recorder control hides; a click
// on a tab it does not have only reports it.
TEST_F(StatusBarTest, TheRecorderControlHidesWithoutACurrentNote)
{
    NBStatusBarController controller(&bar);
    bar.recorderControl()->show();
    post("hfquilo.audioVideo", nullptr);
    EXPECT_TRUE(bar.recorderControl()->isHidden());
    EXPECT_FALSE(bar.recorderControl()->isEnabled());
    LogCapture log;
    controller.respondToRecorderControl(7);
    EXPECT_TRUE(log.records().join('\n').contains(QStringLiteral("Unknown control part")));
}

// The images of the play tab are the application's own.
TEST(StatusBarImages, PlayAndPauseAreLoaded)
{
    ASSERT_TRUE(NBStatusBarController::playImage());
    ASSERT_TRUE(NBStatusBarController::pauseImage());
    EXPECT_NE(NBStatusBarController::playImage(), NBStatusBarController::pauseImage());
    EXPECT_EQ(NBStatusBarController::playImage(), NBStatusBarController::playImage()) << "loaded once";
}

// The bar as drawn: the gradient with its top line, the button, the count
// and the tools between count and recorder.
TEST_F(StatusBarTest, TheBarDraws)
{
    post("hfquilo.wordCount", &window, {{QStringLiteral("count"), QStringLiteral("1,234 chars \u2014 210 words")}});
    bar.recorderControl()->show();
    const QImage drawn = bar.grab().toImage();
    QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
    drawn.save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/status_bar.png"));
    // The top line in the light appearance's grey over the gradient, which
    // darkens downwards.
    EXPECT_EQ(QColor(drawn.pixel(600, 0)), QColorFromColor(GrayColor(3)));
    EXPECT_GT(qGray(drawn.pixel(600, 2)), qGray(drawn.pixel(600, bar.height() - 2)));
    // Some ink between the button and the tools: the count.
    const int textLeft = bar.pageOptionsButton()->geometry().right() + 13;
    bool ink = false;
    for (int x = textLeft; x < textLeft + 60 && !ink; ++x)
        for (int y = 4; y < bar.height() - 4 && !ink; ++y)
            ink = qGray(drawn.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);
}

} // namespace test_NBStatusBarViewTests
