#include "LogCapture.h"
#include "document/bridgeStrings.h"

#include <gtest/gtest.h>

#include <array>

TEST(BridgeStrings, InsertingClampsTheIndexAndSaysWhy)
{
    const struct
    {
        int64_t index;
        const char *expected;
        const char *assertion;
    } cases[] = {
        {0, "XYabc", nullptr},
        {2, "abXYc", nullptr},
        {3, "abcXY", nullptr},
        {4, "abcXY", "Insert after end of string"},
        {-1, "XYabc", "Index out of range"},
    };
    for (const auto &c : cases) {
        QString string = QStringLiteral("abc");
        LogCapture capture;
        InsertStringIntoString(&string, QStringLiteral("XY"), c.index);
        EXPECT_EQ(string, QString::fromUtf8(c.expected)) << c.index;
        EXPECT_EQ(capture.assertions(),
                  c.assertion ? QStringList(QString::fromUtf8(c.assertion)) : QStringList())
            << c.index;
    }
}

TEST(BridgeStrings, CharactersOutsideTheStringAreSpaces)
{
    const QString string = QStringLiteral("a\u00E9");
    const struct
    {
        int64_t index;
        char16_t expected;
        bool asserts;
    } cases[] = {{0, u'a', false}, {1, u'\u00E9', false}, {2, u' ', true}, {-1, u' ', true}};
    for (const auto &c : cases) {
        LogCapture capture;
        EXPECT_EQ(CharacterInString(string, c.index), c.expected) << c.index;
        EXPECT_EQ(capture.hasAssertion(QStringLiteral("Index out of range")), c.asserts) << c.index;
    }
}

TEST(BridgeStrings, AppendingAndCopyingStayInsideTheirBounds)
{
    QString string = QStringLiteral("ab");
    const char16_t units[] = {u'c', 0xD83D, 0xDE00};
    AppendCharactersToString(&string, units, 0);
    EXPECT_EQ(string, QStringLiteral("ab"));
    AppendCharactersToString(&string, units, 3);
    EXPECT_EQ(string, QStringLiteral("abc\U0001F600"));

    const struct
    {
        int64_t capacity;
        int64_t copied;
    } cases[] = {{0, 0}, {-3, 0}, {2, 2}, {5, 5}, {8, 5}};
    for (const auto &c : cases) {
        std::array<char16_t, 8> buffer;
        buffer.fill(u'#');
        EXPECT_EQ(CopyUnicodeFromString(string, buffer.data(), c.capacity), c.copied) << c.capacity;
        EXPECT_EQ(QStringView(buffer.data(), c.copied), QStringView(string).left(c.copied));
        for (size_t i = size_t(c.copied); i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], u'#') << "written past the count at " << i;
    }
}
