#include "LogCapture.h"
#include "bwByteOrder.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<uint8_t>;

TEST(SwapStruct, AppliesTheFieldTemplate)
{
    struct Case {
        uint64_t fieldTemplate;
        int32_t count;
        uint64_t recordSize;
        Bytes input;
        Bytes expected;
    };
    const Case cases[] = {
        // A point: two swapped 16-bit fields.
        {5, 1, 4, {0, 1, 0, 2}, {1, 0, 2, 0}},
        // A rectangle of four 16-bit fields.
        {85, 1, 8, {0, 1, 0, 2, 0, 3, 0, 4}, {1, 0, 2, 0, 3, 0, 4, 0}},
        // Five swapped fields, the last one at offset 8.
        {341, 1, 10, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5}, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0}},
        // One 32-bit field in each of two records.
        {3, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}},
        // Kept 32-bit field, then a swapped 16-bit one; the trailing field is left alone.
        {0b01'10, 1, 8, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 6, 5, 7, 8}},
        {0, 3, 2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {85, 0, 8, {0, 1, 0, 2, 0, 3, 0, 4}, {0, 1, 0, 2, 0, 3, 0, 4}},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        Bytes bytes = c.input;
        SwapStruct(bytes.data(), c.count, c.recordSize, c.fieldTemplate);
        EXPECT_EQ(bytes, c.expected) << "template " << c.fieldTemplate;
        EXPECT_TRUE(capture.records().isEmpty());
    }
}

TEST(Swap32Array, FieldRunningPastTheRecordChangesNothing)
{
    struct Case {
        int32_t count;
        uint64_t recordSize;
        uint64_t offset;
    };
    for (const Case c : {Case{2, 4, 2}, Case{1, 6, 4}, Case{1, 4, 4}}) {
        LogCapture capture;
        Bytes bytes(16, 0xAB);  // the records and a guard band after them
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i);
        const Bytes before = bytes;
        Swap32Array(bytes.data(), c.count, c.recordSize, c.offset);
        EXPECT_EQ(bytes, before) << "offset " << c.offset << " of " << c.recordSize;
        EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("offset past end of struct")));
    }
}

TEST(SwapStruct, TemplateFieldPastTheRecordIsSkipped)
{
    LogCapture capture;
    // A swapped 16-bit field, then a 32-bit field that would end 2 bytes past a 4-byte record.
    Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    SwapStruct(bytes.data(), 2, 4, 0b11'01);
    EXPECT_EQ(bytes, (Bytes{2, 1, 3, 4, 6, 5, 7, 8}));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("offset past end of struct")));
}

TEST(SwapStruct, BadCountsTouchNoRecord)
{
    LogCapture capture;
    // No records at all: any access would crash.
    Swap32Array(nullptr, -1, 4, 0);
    Swap32Array(nullptr, 1048577, 4, 0);    // above 4194304 bytes
    SwapStruct(nullptr, 1048577, 2, 1);     // above 2097152 bytes for 16-bit fields
    EXPECT_EQ(capture.assertions(),
              QStringList({QStringLiteral("bad count"), QStringLiteral("bad count"), QStringLiteral("bad count")}));
    Bytes atLimit(4194304, 0);  // exactly at the limit: swapped
    atLimit[0] = 1;
    atLimit[atLimit.size() - 1] = 2;
    Swap32Array(atLimit.data(), 1048576, 4, 0);
    EXPECT_EQ(atLimit[3], 1);
    EXPECT_EQ(atLimit[atLimit.size() - 4], 2);
}

TEST(SwapStruct, AssertionsNameTheSwapOfTheField)
{
    const struct {
        int32_t count;
        uint64_t recordSize;
        uint64_t fieldTemplate;
        const char *named;
    } cases[] = {
        {1048577, 2, 1, "Swap16Array"},  // a 16-bit field, count too large
        {1, 2, 3, "Swap32Array"},        // a 32-bit field past a 2-byte record
    };
    for (const auto &c : cases) {
        LogCapture capture;
        Bytes bytes(2, 0);
        SwapStruct(c.count == 1 ? bytes.data() : nullptr, c.count, c.recordSize, c.fieldTemplate);
        ASSERT_EQ(capture.assertions().size(), 1) << c.named;
        EXPECT_TRUE(capture.records().first().contains(QStringLiteral(", %1 line ").arg(QLatin1String(c.named))))
            << capture.records().first().toStdString();
    }
}
