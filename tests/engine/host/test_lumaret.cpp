#include "LogCapture.h"
#include "EngineTest.h"
#include "document/document.h"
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
    const qsizetype before = g_fontNames.size();
    const int32_t helvetica = IndexOfFont(QString());
    EXPECT_EQ(g_fontNames.value(helvetica), QStringLiteral("Helvetica"));
    EXPECT_EQ(IndexOfFont(QStringLiteral("Helvetica")), helvetica);
    const int32_t added = IndexOfFont(QStringLiteral("Quilo Test Serif"));
    EXPECT_EQ(IndexOfFont(QStringLiteral("Quilo Test Serif")), added);
    EXPECT_EQ(g_fontNames.value(added), QStringLiteral("Quilo Test Serif"));
    EXPECT_LE(g_fontNames.size(), before + 2);
    EXPECT_NE(IndexOfFont(QStringLiteral("quilo test serif")), added);  // names are exact
}
