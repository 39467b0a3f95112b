#include "BWMeasureFormatter.h"
#include "QStringPrinter.h"
#include "ScopedAppDelegate.h"

#include <QLineEdit>
#include <QPoint>

#include <gtest/gtest.h>

TEST(BWMeasureFormatter, StartsAsAFieldOfPositiveLengthsInTheUsersUnit)
{
    const BWMeasureFormatter formatter;
    EXPECT_EQ(formatter.minimum(), 0);
    EXPECT_EQ(formatter.maximum(), kLargestMeasure);
    EXPECT_EQ(formatter.preferredUnit(), kUnitCurrent);
    EXPECT_FALSE(formatter.scalar());
    EXPECT_TRUE(formatter.showUnits());
}

TEST(BWMeasureFormatter, ParsesIntoANumberHoldingTheMeasure)
{
    ScopedAppDelegate delegate(kUnitMillimetres);
    BWMeasureFormatter formatter;
    QVariant object;
    QString description;
    ASSERT_TRUE(formatter.getObjectValue(&object, QStringLiteral("2.5 cm"), &description));
    EXPECT_EQ(object.value<measure>(), 900000);
    EXPECT_EQ(g_parsedDistanceUnit, kUnitCentimetres);
    ASSERT_TRUE(formatter.getObjectValue(&object, QStringLiteral("25"), &description));
    EXPECT_EQ(object.value<measure>(), 900000);

    formatter.setMaximum(360000);
    EXPECT_FALSE(formatter.getObjectValue(&object, QStringLiteral("2.5 cm"), &description));
    EXPECT_EQ(description, "Value is larger than the maximum of 10 mm.");
    EXPECT_FALSE(formatter.getObjectValue(&object, QStringLiteral("3/0"), &description));
    EXPECT_EQ(description, "Denominator is zero.");
    EXPECT_FALSE(formatter.getObjectValue(&object, QStringLiteral("3/0"), nullptr));
}

TEST(BWMeasureFormatter, WritesNumbersInThePreferredUnit)
{
    ScopedAppDelegate delegate(kUnitInchFractions);
    BWMeasureFormatter formatter;
    struct Case {
        QVariant object;
        const char *expected;  // null: no string
    };
    const Case cases[] = {
        {1371600, "1 1/2\""},
        {qint64(0x1'0000'0000) + 1371600, "1 1/2\""},  // the low 32 bits
        {1371600.9, "1 1/2\""},
        {kNoMeasure, "-"},
        {0, "0"},
        {QStringLiteral("1371600"), "1 1/2\""},
        {QStringLiteral("1 1/2"), nullptr},
        {QPoint(1, 2), nullptr},
        {QVariant(), nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<QString> text = formatter.stringForObjectValue(c.object);
        if (!c.expected) {
            EXPECT_FALSE(text.has_value()) << c.object.toString().toStdString();
            continue;
        }
        ASSERT_TRUE(text.has_value()) << c.object.toString().toStdString();
        EXPECT_EQ(*text, QString::fromUtf8(c.expected));
    }

    formatter.setShowUnits(false);
    EXPECT_EQ(formatter.stringForObjectValue(1371600), "1 1/2");
    formatter.setScalar(true);
    EXPECT_EQ(formatter.stringForObjectValue(635000), "50");
    formatter.setPreferredUnit(kUnitPercent);
    EXPECT_EQ(formatter.stringForObjectValue(635000), "50%");
}

TEST(BWMeasureFormatter, NamesItsLimitsAsItWritesValues)
{
    ScopedAppDelegate delegate(kUnitPoints);
    BWMeasureFormatter formatter;
    EXPECT_EQ(formatter.minimumString(), "0");
    EXPECT_EQ(formatter.maximumString(), "169093.2 pt");
    formatter.setPreferredUnit(kUnitMillimetres);
    formatter.setMinimum(-36000);
    formatter.setMaximum(900000);
    EXPECT_EQ(formatter.minimumString(), "-1 mm");
    EXPECT_EQ(formatter.maximumString(), "25 mm");
    formatter.setShowUnits(false);
    EXPECT_EQ(formatter.maximumString(), "25");
}

TEST(BWMeasureFormatter, ValidatesWhatTheFieldMayAccept)
{
    ScopedAppDelegate delegate(kUnitPoints);
    BWMeasureFormatter formatter;
    formatter.setMaximum(12700000);  // 1000 pt
    struct Case {
        const char *text;
        QValidator::State state;
    };
    // Text that cannot be taken yet may still become a value: never invalid.
    const Case cases[] = {
        {"12 pt", QValidator::Acceptable},
        {"", QValidator::Acceptable},
        {"-", QValidator::Acceptable},
        {"1 1/2 in", QValidator::Acceptable},
        {"1 1/", QValidator::Intermediate},
        {"1 1/2 i n", QValidator::Intermediate},
        {"3/0", QValidator::Intermediate},
        {"abc", QValidator::Intermediate},
        {"1001", QValidator::Intermediate},
        {"-1", QValidator::Intermediate},
    };
    for (const Case &c : cases) {
        QString text = QString::fromUtf8(c.text);
        int position = int(text.size());
        g_parsedDistanceUnit = kUnitMetres;
        EXPECT_EQ(formatter.validate(text, position), c.state) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        // Checking keystrokes leaves the unit of the last real parse alone.
        EXPECT_EQ(g_parsedDistanceUnit, kUnitMetres) << c.text;
    }
}

TEST(BWMeasureFormatter, AFieldEndsEditingOnlyOnAcceptableText)
{
    ScopedAppDelegate delegate(kUnitPoints);
    QLineEdit field;
    BWMeasureFormatter formatter;
    field.setValidator(&formatter);
    for (const char *text : {"12", "2.5 cm", "5'6\"", "-"}) {
        field.setText(QString::fromUtf8(text));
        EXPECT_TRUE(field.hasAcceptableInput()) << text;
    }
    for (const char *text : {"5'6", "12 %", "1/0", "-3"}) {
        field.setText(QString::fromUtf8(text));
        EXPECT_FALSE(field.hasAcceptableInput()) << text;
    }
}
