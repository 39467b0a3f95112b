#include "BWCommaIntegerFormatter.h"
#include "BWZeroBlankFormatter.h"
#include "QStringPrinter.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Refusal {
    const char *text;
    const char *description;
};

void ExpectRefusal(const BWNumberFormatter &formatter, const Refusal &c)
{
    QVariant object = 7;
    QString description;
    EXPECT_FALSE(formatter.getObjectValue(&object, QString::fromUtf8(c.text), &description)) << c.text;
    EXPECT_EQ(description, QString::fromUtf8(c.description)) << c.text;
    EXPECT_EQ(object, QVariant(7)) << c.text;
}

QValidator::State Validate(const BWNumberFormatter &formatter, const char *text)
{
    QString input = QString::fromUtf8(text);
    int position = 0;
    return formatter.validate(input, position);
}

}  // namespace

TEST(BWNumberFormatter, ReadsAndWritesNumbersInItsLocale)
{
    BWNumberFormatter formatter;
    formatter.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QVariant object;
    ASSERT_TRUE(formatter.getObjectValue(&object, QStringLiteral(" 1,234.5 "), nullptr));
    EXPECT_EQ(object.toDouble(), 1234.5);
    EXPECT_EQ(formatter.stringForObjectValue(1234.5), "1,234.5");
    EXPECT_EQ(formatter.stringForObjectValue(2), "2");
    EXPECT_EQ(formatter.stringForObjectValue(0.12345), "0.123");
    formatter.setMinimumFractionDigits(2);
    EXPECT_EQ(formatter.stringForObjectValue(2), "2.00");
    formatter.setMaximumFractionDigits(2);
    EXPECT_EQ(formatter.stringForObjectValue(0.12345), "0.12");
    EXPECT_FALSE(formatter.stringForObjectValue(QStringLiteral("2")).has_value());
    EXPECT_FALSE(formatter.stringForObjectValue(QPoint(1, 2)).has_value());

    formatter.setLocale(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(formatter.getObjectValue(&object, QStringLiteral("1,5"), nullptr));
    EXPECT_EQ(object.toDouble(), 1.5);
    EXPECT_EQ(formatter.stringForObjectValue(1.5), "1,50");
}

TEST(BWNumberFormatter, RefusesTextOutsideItsRange)
{
    BWNumberFormatter formatter;
    formatter.setLocale(QLocale::c());
    ExpectRefusal(formatter, {"abc", "This is not a valid number."});
    ExpectRefusal(formatter, {"", "This is not a valid number."});
    formatter.setMinimum(1.5);
    formatter.setMaximum(10);
    ExpectRefusal(formatter, {"1", "Value is smaller than the minimum of 1.5."});
    ExpectRefusal(formatter, {"10.5", "Value is larger than the maximum of 10."});
    EXPECT_EQ(Validate(formatter, "5"), QValidator::Acceptable);
    EXPECT_EQ(Validate(formatter, "1"), QValidator::Intermediate);
    EXPECT_EQ(Validate(formatter, "x"), QValidator::Intermediate);
}

TEST(BWZeroBlankFormatter, ShowsZeroAsAnEmptyField)
{
    BWZeroBlankFormatter formatter;
    formatter.setLocale(QLocale::c());
    formatter.setMinimum(1);
    QVariant object;
    ASSERT_TRUE(formatter.getObjectValue(&object, QString(), nullptr));
    EXPECT_EQ(object.toDouble(), 0.0);
    EXPECT_EQ(Validate(formatter, ""), QValidator::Acceptable);
    ASSERT_TRUE(formatter.getObjectValue(&object, QStringLiteral("2.5"), nullptr));
    EXPECT_EQ(object.toDouble(), 2.5);
    ExpectRefusal(formatter, {"0", "Value is smaller than the minimum of 1."});
    ExpectRefusal(formatter, {" ", "This is not a valid number."});
    EXPECT_EQ(Validate(formatter, "abc"), QValidator::Intermediate);

    for (const QVariant &zero : {QVariant(0), QVariant(0.0), QVariant(-0.0), QVariant(qint64(0)), QVariant(false)})
        EXPECT_EQ(formatter.stringForObjectValue(zero), "") << zero.typeName();
    EXPECT_EQ(formatter.stringForObjectValue(2.5), "2.5");
    EXPECT_FALSE(formatter.stringForObjectValue(QVariant()).has_value());
}

TEST(BWCommaIntegerFormatter, ReadsDigitsIgnoringCommas)
{
    const BWCommaIntegerFormatter formatter;
    EXPECT_EQ(formatter.minimumFractionDigits(), 0);
    EXPECT_EQ(formatter.maximumFractionDigits(), 0);
    struct Case {
        const char *text;
        qint64 expected;
    };
    const Case cases[] = {
        {"1,234,567", 1234567},
        {"-12,5", -125},
        {"1234", 1234},
        {",,1,,", 1},
        {"", 0},
        {"-", 0},
        {"9,223,372,036,854,775,807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    };
    for (const Case &c : cases) {
        QVariant object;
        ASSERT_TRUE(formatter.getObjectValue(&object, QString::fromUtf8(c.text), nullptr)) << c.text;
        EXPECT_EQ(object.typeId(), QMetaType::LongLong) << c.text;
        EXPECT_EQ(object.toLongLong(), c.expected) << c.text;
        EXPECT_EQ(Validate(formatter, c.text), QValidator::Acceptable) << c.text;
    }
    const Refusal refusals[] = {
        {"12a", "This is not a valid number."},
        {" 12", "This is not a valid number."},
        {"1.5", "This is not a valid number."},
        {"--1", "This is not a valid number."},
        {"1-", "This is not a valid number."},
        {"9223372036854775808", "Number is too large."},
        {"-9223372036854775809", "Number is too large."},
        {"99999999999999999999999999", "Number is too large."},
    };
    for (const Refusal &c : refusals) {
        ExpectRefusal(formatter, c);
        EXPECT_EQ(Validate(formatter, c.text), QValidator::Intermediate) << c.text;
    }
}

TEST(BWCommaIntegerFormatter, RefusesValuesBeyondItsLimits)
{
    BWCommaIntegerFormatter formatter;
    formatter.setMinimum(-5);
    formatter.setMaximum(1000000);
    ExpectRefusal(formatter, {"-6", "Value is smaller than the minimum of -5."});
    ExpectRefusal(formatter, {"1,000,001", "Value is larger than the maximum of 1000000."});
    QVariant object;
    EXPECT_TRUE(formatter.getObjectValue(&object, QStringLiteral("1,000,000"), nullptr));
    EXPECT_TRUE(formatter.getObjectValue(&object, QStringLiteral("-5"), nullptr));
}

TEST(BWCommaIntegerFormatter, WritesThousandsWithCommas)
{
    const BWCommaIntegerFormatter formatter;
    struct Case {
        QVariant object;
        const char *expected;
    };
    const Case cases[] = {
        {1234567, "1,234,567"},
        {-1234, "-1,234"},
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-100, "-100"},
        {1234.9, "1,234"},
        {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"},
        {std::numeric_limits<quint64>::max(), "-1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatter.stringForObjectValue(c.object), QString::fromUtf8(c.expected)) << c.expected;
    EXPECT_FALSE(formatter.stringForObjectValue(QStringLiteral("12")).has_value());
}
