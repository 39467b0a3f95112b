#include "bwLeadingInteger.h"

#include <QString>

#include <gtest/gtest.h>

#include <limits>

TEST(LeadingInteger, ReadsTheNumberAtTheStart)
{
    constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
    struct Case {
        const char16_t *text;
        int32_t value;      // LeadingInteger
        int64_t longValue;  // LeadingLongInteger
    };
    const Case cases[] = {
        {u"48", 48, 48},
        {u"  -7 pears", -7, -7},
        {u"+12", 12, 12},
        {u"\t\n3", 3, 3},
        {u"12.9", 12, 12},
        {u"", 0, 0},
        {u"x12", 0, 0},
        {u"-", 0, 0},
        {u"- 5", 0, 0},
        {u"2147483647", kMax32, 2147483647},
        {u"-2147483648", kMin32, -2147483648LL},
        {u" 4294967297", kMax32, 4294967297},
        {u"-4294967297x", kMin32, -4294967297},
        {u"9223372036854775807", kMax32, kMax64},
        {u"-9223372036854775808", kMin32, kMin64},
        {u"99999999999999999999", kMax32, kMax64},
        {u"-99999999999999999999", kMin32, kMin64},
        {u"\u0663", 0, 0}, // digits of other scripts do not count
    };
    for (const Case &c : cases) {
        const std::string text = QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(LeadingInteger(QStringView(c.text)), c.value) << text;
        EXPECT_EQ(LeadingLongInteger(QStringView(c.text)), c.longValue) << text;
    }
}
