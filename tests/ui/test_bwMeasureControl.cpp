#include "BWMeasureFormatter.h"
#include "ScopedAppDelegate.h"
#include "bwMeasureControl.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A text field that shows lengths in inches.
struct InchField {
    InchField()
    {
        formatter.setPreferredUnit(kUnitInches);
        field.setValidator(&formatter);
    }
    BWMeasureFormatter formatter;
    QLineEdit field;
};

}  // namespace

TEST(MeasureFromControl, ReadsATextFieldThroughItsFormatter)
{
    ScopedAppDelegate delegate(kUnitPoints);
    InchField inches;
    struct Case {
        const char *text;
        int32_t step;
        measure expected;
    };
    const Case cases[] = {
        {"1 1/2", 0, 1371600},
        // The typed unit decides the rounding of a negative step.
        {"1.23 mm", -1, 43200},
        {"1.23", -1, 1124712},
        {"12.34 pt", -1, 156210},
        {"1.23 mm", 3600 * 10, 36000},
        // "-" and refused text hold no value, whatever the step.
        {"-", -1, kNoMeasure},
        {"5'6 furlongs", 1270, kNoMeasure},
        {"1/0", 0, kNoMeasure},
    };
    for (const Case &c : cases) {
        inches.field.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(MeasureFromControl(&inches.field, c.step), c.expected) << c.text;
        EXPECT_EQ(g_parsedDistanceUnit, kUnitCurrent) << c.text;
    }
}

TEST(MeasureFromControl, ReadsAPlainFieldAsAWholeNumber)
{
    ScopedAppDelegate delegate(kUnitPoints);
    QLineEdit field;
    struct Case {
        const char *text;
        measure expected;
    };
    for (const Case &c : {Case{" 12345 ", 12345}, Case{"-7", -7}, Case{"1.5", 0}, Case{"x", 0}}) {
        field.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(measureValue(&field), c.expected) << c.text;
    }
    field.setText(QStringLiteral("12345"));
    EXPECT_EQ(MeasureFromControl(&field, -1), 12700);
}

TEST(MeasureFromControl, ReadsOtherControlsAsPoints)
{
    ScopedAppDelegate delegate(kUnitMillimetres);
    QDoubleSpinBox spinBox;
    spinBox.setDecimals(3);
    spinBox.setValue(1.234);
    EXPECT_EQ(MeasureFromControl(&spinBox, 0), 15671);
    EXPECT_EQ(MeasureFromControl(&spinBox, 6350), 12700);
    EXPECT_EQ(MeasureFromControl(&spinBox, -1), 14400);  // the user's unit, millimetres

    QSlider slider;
    slider.setRange(0, 100);
    slider.setValue(3);
    EXPECT_EQ(MeasureFromControl(&slider, 0), 38100);

    QCheckBox checkBox;
    checkBox.setChecked(true);
    EXPECT_EQ(MeasureFromControl(&checkBox, 0), 12700);

    // A control without a value of its own holds 0.
    QWidget plain;
    EXPECT_EQ(MeasureFromControl(&plain, 0), 0);
}

TEST(SetMeasureValue, WritesThroughTheFormatterAndReadsBack)
{
    ScopedAppDelegate delegate(kUnitPoints);
    InchField inches;
    struct Case {
        measure value;
        const char *text;
    };
    const Case cases[] = {
        {1371600, "1.5\""},
        {kNoMeasure, "-"},
        {0, "0"},  // zero is written without its unit
    };
    for (const Case &c : cases) {
        setMeasureValue(&inches.field, c.value);
        EXPECT_EQ(inches.field.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(measureValue(&inches.field), c.value) << c.text;
    }
    QLineEdit plain;
    setMeasureValue(&plain, -25400);
    EXPECT_EQ(plain.text(), QStringLiteral("-25400"));
    EXPECT_EQ(measureValue(&plain), -25400);
}
