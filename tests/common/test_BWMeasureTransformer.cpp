#include "BWMeasureTransformer.h"

#include <gtest/gtest.h>

#include <QPoint>

TEST(BWMeasureTransformer, ConvertsBetweenMeasuresAndPoints)
{
    g_parsedDistanceUnit = kUnitCurrent;
    BWMeasureTransformer transformer;
    EXPECT_EQ(transformer.transformedValue(19050).toFloat(), 1.5f);
    EXPECT_EQ(transformer.transformedValue(qint64(-6350)).toFloat(), -0.5f);
    EXPECT_EQ(transformer.reverseTransformedValue(1.5).toInt(), 19050);
    // 0.97 points are 12,319 EMU, rounded to the precision of 0.1 point.
    EXPECT_EQ(transformer.reverseTransformedValue(0.97f).toInt(), 12700);
    EXPECT_EQ(transformer.reverseTransformedValue(1e12).toInt(), 2147483640);

    for (const QVariant &notANumber : {QVariant(), QVariant(QStringLiteral("1.5")), QVariant(QPoint(1, 2))}) {
        EXPECT_FALSE(transformer.transformedValue(notANumber).isValid());
        EXPECT_FALSE(transformer.reverseTransformedValue(notANumber).isValid());
    }
}

TEST(BWMeasureTransformer, PrecisionIsSharedByEveryTransformer)
{
    BWMeasureTransformer first;
    BWMeasureTransformer second;
    BWMeasureTransformer::setPrecision(0);
    EXPECT_EQ(second.reverseTransformedValue(0.97f).toInt(), 12319);
    BWMeasureTransformer::setPrecision(12700);
    EXPECT_EQ(first.reverseTransformedValue(0.97f).toInt(), 12700);
    EXPECT_EQ(first.reverseTransformedValue(0.4f).toInt(), 0);
    BWMeasureTransformer::setPrecision(1270);
}
