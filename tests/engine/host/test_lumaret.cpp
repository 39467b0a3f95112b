#include "LogCapture.h"
#include "EngineTest.h"
#include "document/document.h"
#include "host/engineState.h"
#include "properties/fontNames.h"
#include "host/lumaret.h"

using LumaretTest = EngineTest;

TEST_F(LumaretTest, StartingTheEngineMakesThePreferencesDocument)
{
    ASSERT_EQ(g_prefDoc, nullptr);
    ASSERT_TRUE(FinitLumaret());
    LumaretDoc *preferences = g_prefDoc;
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->docType, kDocPreferences);
    EXPECT_EQ(preferences->paneCount, 1u);
    EXPECT_TRUE(FinitLumaret());
    EXPECT_EQ(g_prefDoc, preferences);
    QuitLumaret();
    EXPECT_EQ(g_prefDoc, nullptr);
}

TEST(Lumaret, AMissingHostIsReported)
{
    SetLumaretHost(nullptr);
    LogCapture capture;
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    ASSERT_TRUE(document);  // still made, with no font of the host's
    EXPECT_TRUE(capture.hasAssertion(QStringLiteral("No engine host")));
    EXPECT_TRUE(capture.hasAssertion(QStringLiteral("Bad font size")));
}

TEST(FontNames, NamesAreAddedOnceAndAnEmptyNameIsHelvetica)
{
    EXPECT_EQ(IndexOfFont(QString()), 0);
    EXPECT_EQ(IndexOfFont(QStringLiteral("Helvetica")), 0);
    EXPECT_EQ(IndexOfFont(QStringLiteral("Quilo Test Serif")), 1);
    EXPECT_EQ(IndexOfFont(QStringLiteral("Quilo Test Serif")), 1);
    EXPECT_EQ(IndexOfFont(QStringLiteral("quilo test serif")), 2);  // names are exact
    EXPECT_EQ(*FontNamesSnapshot(), QStringList({QStringLiteral("Helvetica"), QStringLiteral("Quilo Test Serif"),
                                                 QStringLiteral("quilo test serif")}));
}
