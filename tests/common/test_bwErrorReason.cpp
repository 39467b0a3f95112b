#include "bwErrorReason.h"

#include <gtest/gtest.h>

TEST(ErrorReason, PrefersTheFailureReasonAndStraightensQuotes)
{
    struct Case {
        QString failureReason;
        QString description;
        QString reason;
    };
    const Case cases[] = {
        {QStringLiteral("The disk is full."), QStringLiteral("Save failed."), QStringLiteral("The disk is full.")},
        {QString(), QStringLiteral("The file \u201CPlan\u201D couldn\u2019t be opened."),
         QStringLiteral("The file \"Plan\" couldn't be opened.")},
        {QStringLiteral("\u2018a\u2019 \u201Cb\u201D"), QString(), QStringLiteral("'a' \"b\"")},
        {QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        BWError error;
        error.failureReason = c.failureReason;
        error.description = c.description;
        EXPECT_EQ(reason(error), c.reason);
    }
}
