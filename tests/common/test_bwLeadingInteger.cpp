#include "bwLeadingInteger.h"

#include <QString>

#include <gtest/gtest.h>

#include <limits>

TEST(LeadingInteger, ReadsTheNumberAtTheStart)
{
    struct Case {
        const char16_t *text;
        int32_t value;
    };
    const Case cases[] = {
        {u"48", 48},
        {u"  -7 pears", -7},
        {u"+12", 12},
        {u"\t\n3", 3},
        {u"12.9", 12},
        {u"", 0},
        {u"x12", 0},
        {u"-", 0},
        {u"- 5", 0},
        {u"2147483647", std::numeric_limits<int32_t>::max()},
        {u"99999999999999999999", std::numeric_limits<int32_t>::max()},
        {u"-2147483648", std::numeric_limits<int32_t>::min()},
        {u"-99999999999999999999", std::numeric_limits<int32_t>::min()},
        {u"\u0663", 0}, // digits of other scripts do not count
    };
    for (const Case &c : cases)
        EXPECT_EQ(LeadingInteger(QStringView(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

TEST(LeadingInteger, LongReadsAllSixtyFourBits)
{
    struct Case {
        const char16_t *text;
        int64_t value;
    };
    const Case cases[] = {
        {u" 4294967297", 4294967297},
        {u"-4294967297x", -4294967297},
        {u"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {u"9223372036854775808", std::numeric_limits<int64_t>::max()},
        {u"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {u"-9223372036854775809", std::numeric_limits<int64_t>::min()},
        {u"x", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LeadingLongInteger(QStringView(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}
