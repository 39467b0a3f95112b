#include "OpenSslDes.h"
#include "bwDes.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray BigEndianBytes(uint64_t value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

uint64_t OpenSslBlock(uint64_t key, uint64_t block, bool encipher)
{
    return qFromBigEndian<uint64_t>(OpenSslDesEcb(BigEndianBytes(key), BigEndianBytes(block), encipher).constData());
}

} // namespace

TEST(Des, WorkedExampleOfTheStandard)
{
    const DesKeySchedule schedule = DesKeyScheduleFromKey(0x133457799BBCDFF1);
    EXPECT_EQ(DesEncipher(schedule, 0x0123456789ABCDEF), 0x85E813540F0AB405u);
    EXPECT_EQ(DesDecipher(schedule, 0x85E813540F0AB405), 0x0123456789ABCDEFu);
}

TEST(Des, AgreesWithOpenSslOnRandomKeysAndBlocks)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        const uint64_t key = random();
        const uint64_t block = random();
        const DesKeySchedule schedule = DesKeyScheduleFromKey(key);
        const uint64_t enciphered = DesEncipher(schedule, block);
        ASSERT_EQ(enciphered, OpenSslBlock(key, block, true)) << std::hex << key << " " << block;
        ASSERT_EQ(DesDecipher(schedule, block), OpenSslBlock(key, block, false)) << std::hex << key;
        ASSERT_EQ(DesDecipher(schedule, enciphered), block);
    }
}

TEST(Des, ParityBitsDoNotTakePart)
{
    const uint64_t block = 0x0123456789ABCDEF;
    const uint64_t key = 0x133457799BBCDFF1;
    EXPECT_EQ(DesEncipher(DesKeyScheduleFromKey(key ^ 0x0101010101010101), block),
              DesEncipher(DesKeyScheduleFromKey(key), block));
    EXPECT_NE(DesEncipher(DesKeyScheduleFromKey(key ^ 0x0202020202020202), block),
              DesEncipher(DesKeyScheduleFromKey(key), block));
}

TEST(Des, IterationsEncipherTheirOwnOutput)
{
    const DesKeySchedule schedule = DesKeyScheduleFromKey(0x0E329232EA6D0D73);
    uint64_t block = 0x8787878787878787;
    for (uint32_t iterations = 1; iterations <= 5; ++iterations) {
        block = DesEncipher(schedule, block);
        EXPECT_EQ(DesEncipher(schedule, 0x8787878787878787, 0, iterations), block) << iterations;
    }
}
