/*
 * Checks that values put into a QVariant come back unchanged and are stored under a fixed type.
 * The type matters as much as the value, because the color reader goes by it and refuses a plain
 * number with the same bits.
 */
#include "LogCapture.h"
#include "bwNumberValue.h"
#include "bwValueBoxing.h"

#include <QPointF>

#include <gtest/gtest.h>

#include <limits>

TEST(ValueBoxing, ContextsAreUnsigned64BitNumbers)
{
    // Includes values with the top bit set, which a signed 64-bit type would turn negative.
    for (uint64_t context : {uint64_t{0}, uint64_t{1}, uint64_t{1} << 63, std::numeric_limits<uint64_t>::max()}) {
        const QVariant boxed = numberWithContext(context);
        EXPECT_EQ(boxed.typeId(), QMetaType::ULongLong);
        EXPECT_EQ(contextValue(boxed), context);
    }
    // Text is not converted, even when it spells a number.
    EXPECT_EQ(contextValue(QVariant(QStringLiteral("7"))), 0u);
}

TEST(ValueBoxing, DayIndexesAreUnsigned32BitNumbers)
{
    // The negative index is stored as 4294967295 and has to come back as -1.
    for (DayIndex day : {DayIndex{0}, DayIndex{20171225}, DayIndex{-1}}) {
        const QVariant boxed = numberWithDayIndex(day);
        EXPECT_EQ(boxed.typeId(), QMetaType::UInt);
        EXPECT_EQ(dayIndexValue(boxed), day);
    }
    // Other numbers are read as their low 32 bits.
    EXPECT_EQ(dayIndexValue(QVariant::fromValue<qint64>(0x100000000LL + 20240229)), 20240229);
}

TEST(ValueBoxing, MeasuresAreSigned32BitIntegers)
{
    for (measure m : {measure{0}, measure{-12700}, kNoMeasure}) {
        const QVariant boxed = numberWithMeasure(m);
        EXPECT_EQ(boxed.typeId(), QMetaType::Int);
        EXPECT_EQ(MeasureValue(boxed), m);
    }
}

TEST(ValueBoxing, KolorsKeepTheirBitsAndOtherValuesReadAsBlack)
{
    for (uint32_t bits : {0u, 0x64FF8000u, 0xFFFFFFFFu}) {
        LogCapture capture;
        EXPECT_EQ(kolorValue(valueWithKolor(Kolor(bits))).value(), bits);
        EXPECT_TRUE(capture.assertions().isEmpty());
    }
    // The second value has the bits of a valid color but is a plain unsigned number, so it reads
    // as black and logs an assertion like the others.
    for (const QVariant &other : {QVariant(QPointF(1, 2)), QVariant(0x64FF8000u), QVariant()}) {
        LogCapture capture;
        EXPECT_EQ(kolorValue(other).value(), 0x64000000u);
        EXPECT_EQ(capture.assertions(), QStringList{"This is not a color value"});
    }
}
