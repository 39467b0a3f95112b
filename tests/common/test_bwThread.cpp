/*
 * Checks the storage block and the name that belong to a thread, and the packing of dotted version
 * text into one number. Worker threads serve as the second party for storage and as the ones being
 * renamed, so the name of the test runner's own thread stays as it was. Each worker is joined
 * before its test ends.
 */
#include "ThreadIdentity.h"
#include "bwThread.h"
#include "bwVersion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

TEST(BWThreadStorage, OneZeroedBlockPerThread)
{
    uint8_t *mine = GetBWThreadStorage();
    EXPECT_EQ(mine, GetBWThreadStorage());
    // Marks this thread's block, so that a block shared with the worker would show a nonzero byte
    // there.
    mine[0] = 1;

    uint8_t *theirs = nullptr;
    // The first four bytes start nonzero, so zeros found in them later must have come from the
    // worker's block.
    uint8_t theirBytes[kBWThreadStorageSize] = {0xFF, 0xFF, 0xFF, 0xFF};
    std::thread worker([&] {
        theirs = GetBWThreadStorage();
        // Copied while the worker is running, so nothing reads its block after the thread has
        // ended. Afterwards just the pointer value is compared.
        std::memcpy(theirBytes, theirs, kBWThreadStorageSize);
    });
    worker.join();
    EXPECT_NE(theirs, mine);
    for (uint8_t byte : theirBytes)
        EXPECT_EQ(byte, 0);
    EXPECT_EQ(GetBWThreadStorage()[0], 1);
    // The block lives on with this thread, so later tests should find it zeroed again.
    mine[0] = 0;
}

TEST(SetThreadName, NullNameLeavesTheNameAlone)
{
    std::thread worker([] {
        SetThreadName(QStringLiteral("quilo.preview"));
        SetThreadName(QString());
        EXPECT_EQ(platform::CurrentThreadName(), QStringLiteral("quilo.preview"));
        EXPECT_EQ(platform::CurrentOsThreadName(), QStringLiteral("quilo.preview"));
    });
    worker.join();
}

TEST(SetThreadName, KernelNameIsCutAtACharacterBoundary)
{
    struct Case {
        QString name;
        QByteArray osName;
    };
    // The system name holds at most 15 bytes: "lumaret.spelling" has 16 and loses its last letter.
    const Case cases[] = {
        {QStringLiteral("lumaret.count"), "lumaret.count"},
        {QStringLiteral("lumaret.spelling"), "lumaret.spellin"},
        // 14 ASCII bytes then a 2-byte character: the character does not fit.
        {QStringLiteral("abcdefghijklmnü"), "abcdefghijklmn"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::OsThreadName(c.name), c.osName) << c.name.toStdString();

    std::thread worker([] {
        // The program's own record keeps the full name, and just the copy given to the system is
        // shortened.
        SetThreadName(QStringLiteral("lumaret.spelling"));
        EXPECT_EQ(platform::CurrentThreadName(), QStringLiteral("lumaret.spelling"));
        EXPECT_EQ(platform::CurrentOsThreadName(), QStringLiteral("lumaret.spellin"));
    });
    worker.join();
}

TEST(EncodeDottedVersionNumber, AddsThePartsIntoFields)
{
    struct Case {
        const char *text;
        uint32_t encoded;
    };
    // Fields add up as major * 65536 + minor * 256 + patch, so 10.12.6 gives 0A0C06. A lone part
    // such as "10" counts as no version and gives 0. For 65536.0 the sum is 2 to the power 32,
    // whose low 32 bits are 0.
    const Case cases[] = {
        {"10.12", 0x0A0C00},
        {"10.12.6", 0x0A0C06},
        {"10", 0},
        {"", 0},
        {"1.300", 0x22C00},   // 65536 + 300 * 256: the minor part spills into the major field
        {"10.12.6.9", 0x0A0C06}, // further parts are ignored
        {"10.x.3", 0x0A0003},  // non-numeric parts read as 0
        {"10.12beta", 0x0A0C00},
        {"65536.0", 0},        // truncated to 32 bits
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodeDottedVersionNumber(QString::fromLatin1(c.text)), c.encoded) << c.text;
}
