#pragma once

#include "LogCapture.h"
#include "bwFormatString.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// One format applied to one argument and the text it must give (UTF-8).
template <typename Value>
struct FormatCase {
    const char *format;
    Value value;
    std::string expected;
};

// Checks each case, and that none of them asserts.
template <typename Value>
void ExpectFormats(std::initializer_list<FormatCase<Value>> cases)
{
    for (const FormatCase<Value> &c : cases) {
        LogCapture capture;
        EXPECT_EQ(FormatString(QString::fromUtf8(c.format), c.value), QString::fromStdString(c.expected))
            << c.format << " of " << c.value;
        EXPECT_EQ(capture.assertions(), QStringList()) << c.format << " of " << c.value;
    }
}
