#include "BWSpeechManager.h"
#include "PrivateSpeechService.h"

#include <QTest>

#include <gtest/gtest.h>

namespace BWSpeechManagerTests {

// The manager speaking through a speech service of the test's own.
class SpeechManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { speech.start(); }

    PrivateSpeechService speech;
};

TEST_F(SpeechManagerTest, SpeakingLastsUntilTheTextIsSaidAndAnEmptyTextStops)
{
    BWSpeechManager manager;
    ASSERT_TRUE(manager.isAvailable());
    EXPECT_FALSE(manager.isSpeaking());

    manager.speakString(QStringLiteral("One two three."));
    EXPECT_TRUE(manager.isSpeaking());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.isSpeaking(); }, 20000)) << "speech never ended";

    manager.speakString(QStringLiteral("A rather long sentence that is still being said when the test stops it, "
                                       "and goes on for a while longer so that it cannot end by itself first."));
    ASSERT_TRUE(manager.isSpeaking());
    manager.speakString(QString());
    EXPECT_FALSE(manager.isSpeaking());
    // Nothing starts again afterwards.
    QTest::qWait(300);
    EXPECT_FALSE(manager.isSpeaking());
}

TEST_F(SpeechManagerTest, KeptSpeakerSpeaksOnlyWhileItsSpeechLasts)
{
    BWSpeechManager manager;
    manager.setKeepSpeaker(true);
    manager.speakString(QStringLiteral("Kept."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.isSpeaking(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.isSpeaking(); }, 20000));
    manager.stopSpeaking();
    EXPECT_FALSE(manager.isSpeaking());
}

}  // namespace BWSpeechManagerTests
