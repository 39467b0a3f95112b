#include "BWArray.h"
#include "LogCapture.h"
#include "bwCollections.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(StringLists, FindTheFirstElementIgnoringCase)
{
    const QStringList list{"Alpha", "beta", "ALPHA"};
    struct Case {
        QString string;
        uint64_t index;
    };
    const Case cases[] = {
        {QStringLiteral("alpha"), 0},
        {QStringLiteral("BETA"), 1},
        {QStringLiteral("gamma"), kBWNotFound},
        {QString(), kBWNotFound},
        {QStringLiteral(""), kBWNotFound},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(indexOfString(list, c.string), c.index) << c.string.toStdString();
        EXPECT_EQ(containsString(list, c.string), c.index != kBWNotFound);
    }
    EXPECT_EQ(indexOfString(QStringList{QString()}, QString()), kBWNotFound);
}

TEST(StringLists, SearchASortedListOrGiveTheInsertionPoint)
{
    const QStringList sorted{"apple", "Banana", "cherry", "Date"};
    struct Case {
        QStringList list;
        QString string;
        bool found;
        uint64_t index;
    };
    const Case cases[] = {
        {sorted, QStringLiteral("APPLE"), true, 0},
        {sorted, QStringLiteral("banana"), true, 1},
        {sorted, QStringLiteral("date"), true, 3},
        {sorted, QStringLiteral("aardvark"), false, 0},
        {sorted, QStringLiteral("blueberry"), false, 2},
        {sorted, QStringLiteral("zebra"), false, 4},
        {QStringList(), QStringLiteral("x"), false, 0},
    };
    for (const Case &c : cases) {
        uint64_t index = 99;
        EXPECT_EQ(isStringInSortedArray(c.list, c.string, &index), c.found) << c.string.toStdString();
        EXPECT_EQ(index, c.index) << c.string.toStdString();
        EXPECT_EQ(isStringInSortedArray(c.list, c.string, nullptr), c.found);
    }
}

TEST(VariantLists, IntegerAtIndex)
{
    const QVariantList list{5, 2.9, -3.7, QStringLiteral("12"), true, QVariant()};
    const int64_t expected[] = {5, 2, -3, 12, 1, 0};
    for (qsizetype i = 0; i < list.size(); ++i)
        EXPECT_EQ(integerAtIndex(list, uint64_t(i)), expected[i]) << i;
    LogCapture capture;
    EXPECT_EQ(integerAtIndex(list, uint64_t(list.size())), 0);
    EXPECT_EQ(capture.assertions(), QStringList{"Index out of range"});
}

TEST(Dictionaries, ReadValuesWithNeutralDefaults)
{
    const QVariantMap dictionary{
        {QStringLiteral("three"), 3},
        {QStringLiteral("half"), 2.5},
        {QStringLiteral("zero"), 0},
        {QStringLiteral("no"), false},
        {QStringLiteral("yes"), true},
        {QStringLiteral("falseText"), QStringLiteral("false")},
        {QStringLiteral("numberText"), QStringLiteral("42")},
    };
    struct Case {
        const char *key;
        bool boolValue;
        int64_t integer;
        float floating;
        bool defaultYes;
    };
    const Case cases[] = {
        {"missing", false, 0, 0.0f, true},
        {"three", true, 3, 3.0f, true},
        {"half", true, 2, 2.5f, true},
        {"zero", false, 0, 0.0f, false},
        {"no", false, 0, 0.0f, false},
        {"yes", true, 1, 1.0f, true},
        {"falseText", false, 0, 0.0f, false},
        {"numberText", true, 42, 42.0f, true},
    };
    for (const Case &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(boolForKey(dictionary, key), c.boolValue) << c.key;
        EXPECT_EQ(integerForKey(dictionary, key), c.integer) << c.key;
        EXPECT_EQ(floatForKey(dictionary, key), c.floating) << c.key;
        EXPECT_EQ(defaultYesBoolForKey(dictionary, key), c.defaultYes) << c.key;
    }
}

TEST(Settings, DefaultYesBoolSurvivesBeingStoredAsText)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("defaults.ini"));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("off"), false);
        settings.setValue(QStringLiteral("on"), true);
    }
    // Read back from the file, where the values are text.
    const QSettings settings(file, QSettings::IniFormat);
    EXPECT_TRUE(defaultYesBoolForKey(settings, QStringLiteral("missing")));
    EXPECT_FALSE(defaultYesBoolForKey(settings, QStringLiteral("off")));
    EXPECT_TRUE(defaultYesBoolForKey(settings, QStringLiteral("on")));
}
