#include "HostileFiles.h"
#include "LogCapture.h"
#include "ResourceForkFiles.h"
#include "TestFiles.h"
#include "bwResourceFork.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ResourceFork, WebLocationsGiveTheirAddressAndName)
{
    const struct {
        const char *title;
        QList<ForkResource> resources;
        std::optional<QString> address;
        std::optional<QString> name;
    } cases[] = {
        {"address and name",
         {{"url ", 256, "https://example.org/a"}, {"urln", 256, "Example"}},
         QStringLiteral("https://example.org/a"),
         QStringLiteral("Example")},
        {"address only", {{"url ", 256, "https://example.org/b"}}, QStringLiteral("https://example.org/b"), {}},
        {"name only", {{"urln", 256, "Example"}}, {}, {}},
        {"the last address counts",
         {{"TEXT", 128, "text"}, {"url ", 1, "first"}, {"url ", 2, "second"}},
         QStringLiteral("second"),
         {}},
        {"an address that is not ASCII", {{"url ", 256, "caf\xc3\xa9"}}, {}, {}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        QTemporaryDir folder;
        const QString webloc = folder.path() + QStringLiteral("/Link.webloc");
        ASSERT_TRUE(WriteTestFile(webloc, QByteArray()));
        ASSERT_TRUE(WriteTestFile(folder.path() + QStringLiteral("/._Link.webloc"),
                                  AppleDouble(ResourceFork(test.resources))));
        std::optional<QString> name = QStringLiteral("stale");
        EXPECT_EQ(GetLinkFromWebloc(webloc, &name), test.address);
        EXPECT_EQ(name, test.name);
    }
}

TEST(ResourceFork, ResourcesAreListedInTypeAndReferenceOrder)
{
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/Clipping");
    ASSERT_TRUE(WriteTestFile(folder.path() + QStringLiteral("/._Clipping"),
                              AppleDouble(ResourceFork({{"PICT", -16000, "picture"},
                                                        {"PICT", 1, QByteArray()},
                                                        {"TEXT", 256, "words"}}))));
    ResourceForkContents contents;
    ASSERT_TRUE(ReadResourceFork(file, contents));
    ASSERT_EQ(contents.resources.size(), 3u);
    EXPECT_EQ(contents.resources[0].type, 0x50494354u);
    EXPECT_EQ(contents.resources[0].resourceId, -16000);
    EXPECT_EQ(contents.resources[0].data, QByteArray("picture"));
    EXPECT_TRUE(contents.resources[1].data.isEmpty());
    EXPECT_EQ(contents.resources[2].type, 0x54455854u);
    EXPECT_EQ(contents.resources[2].data, QByteArray("words"));

    // A fork without types is read, as an empty table.
    QByteArray empty = ResourceFork({{"TEXT", 1, "x"}});
    const qsizetype typeList = 16 + 5 + 28;  // the header, one resource of 1 byte, the map's own fields
    empty[typeList] = char(0xFF);
    empty[typeList + 1] = char(0xFF);
    ASSERT_TRUE(WriteTestFile(folder.path() + QStringLiteral("/._Clipping"), AppleDouble(empty)));
    ASSERT_TRUE(ReadResourceFork(file, contents));
    EXPECT_TRUE(contents.resources.empty());
}

// Offsets and counts that point outside the bytes read refuse the fork rather
// than reading past them.
TEST(ResourceFork, DamagedForksAndCompanionsAreRefused)
{
    const QByteArray fork = ResourceFork({{"url ", 256, "https://example.org/"}, {"urln", 256, "Example"}});
    const qsizetype mapStart = 16 + 4 + 20 + 4 + 7;  // the header and the two resources
    auto changed = [&](qsizetype at, QByteArray bytes) {
        QByteArray copy = fork;
        copy.replace(at, bytes.size(), bytes);
        return AppleDouble(copy);
    };
    const struct {
        const char *title;
        QByteArray companion;
    } cases[] = {
        {"map past the end", changed(4, QByteArray("\x7f\xff\xff\xff", 4))},
        {"data section past the end", changed(0, QByteArray("\x7f\xff\xff\xff", 4))},
        {"type list past the end", changed(mapStart + 24, QByteArray("\x7f\xff", 2))},
        {"more types than written", changed(mapStart + 28, QByteArray("\x00\x30", 2))},
        {"reference list before the fork", changed(mapStart + 28 + 2 + 6, QByteArray("\x80\x00", 2))},
        {"resource longer than the fork", changed(16, QByteArray("\x00\x10\x00\x00", 4))},
        {"truncated fork", AppleDouble(fork).chopped(10)},
        {"fork entry past the companion's end", AppleDouble(fork).left(40)},
        {"not AppleDouble", QByteArray("\x00\x05\x16\x00", 4) + AppleDouble(fork).mid(4)},
        {"empty companion", QByteArray()},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        QTemporaryDir folder;
        const QString file = folder.path() + QStringLiteral("/Link.webloc");
        ASSERT_TRUE(WriteTestFile(folder.path() + QStringLiteral("/._Link.webloc"), test.companion));
        ResourceForkContents contents;
        contents.forkData = "left over";
        EXPECT_FALSE(ReadResourceFork(file, contents));
        EXPECT_TRUE(contents.forkData.isEmpty());
        EXPECT_TRUE(contents.resources.empty());
    }
    // No companion at all: no fork.
    QTemporaryDir folder;
    ResourceForkContents contents;
    EXPECT_FALSE(ReadResourceFork(folder.path() + QStringLiteral("/plain.txt"), contents));
}

namespace test_bwResourceForkTests {

// A fork whose type list names types that all share one reference list, whose
// references all share one resource's bytes: a few kilobytes that would list
// types times references resources, each a copy of those bytes. The list's
// offset is a signed 16-bit count, which allows up to 4095 types.
QByteArray SharingFork(int types, int references, qsizetype dataBytes)
{
    QByteArray data;
    AppendBig(data, uint64_t(dataBytes), 4);
    data += QByteArray(dataBytes, 'x');
    QByteArray map(24, '\0');
    AppendBig(map, 28, 2);
    AppendBig(map, 0, 2);
    const uint64_t referenceList = 2 + 8 * uint64_t(types);
    AppendBig(map, uint64_t(types - 1), 2);
    for (int type = 0; type < types; ++type) {
        AppendBig(map, 0x54455854, 4);  // "TEXT"
        AppendBig(map, uint64_t(references - 1), 2);
        AppendBig(map, referenceList, 2);
    }
    for (int reference = 0; reference < references; ++reference) {
        AppendBig(map, uint64_t(reference), 2);
        AppendBig(map, 0xFFFF, 2);
        AppendBig(map, 0, 4);  // attributes and the data's offset: all at the start
        AppendBig(map, 0, 4);
    }
    QByteArray fork;
    AppendBig(fork, 16, 4);
    AppendBig(fork, 16 + uint64_t(data.size()), 4);
    AppendBig(fork, uint64_t(data.size()), 4);
    AppendBig(fork, uint64_t(map.size()), 4);
    return fork + data + map;
}

TEST(ResourceFork, ForksThatMultiplyTheirBytesAreRefusedWithAMessage)
{
    const struct {
        const char *title;
        QByteArray fork;
        const char *reason;
    } cases[] = {
        {"types sharing a reference list", SharingFork(4000, 1000, 1),
         "it lists more resources than its map can hold"},
        {"references sharing their data", SharingFork(1, 1000, 100000),
         "its resources hold more bytes than the fork"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        QTemporaryDir folder;
        const QString file = folder.path() + QStringLiteral("/Link.webloc");
        const QString companion = folder.path() + QStringLiteral("/._Link.webloc");
        ASSERT_TRUE(WriteTestFile(companion, AppleDouble(test.fork)));
        LogCapture capture;
        ResourceForkContents contents;
        EXPECT_FALSE(ReadResourceFork(file, contents));
        EXPECT_TRUE(contents.resources.empty());
        EXPECT_EQ(capture.records(), QStringList{QStringLiteral("Can't read the resource fork in %1: %2")
                                                     .arg(companion, QLatin1String(test.reason))});
    }
    // The same layout without sharing is a sound fork.
    QString failure;
    const std::optional<std::vector<ResourceEntry>> sound = ParseResourceFork(SharingFork(1, 1, 100000), &failure);
    ASSERT_TRUE(sound) << qPrintable(failure);
    ASSERT_EQ(sound->size(), 1u);
    EXPECT_EQ(sound->front().data.size(), 100000);
}

TEST(ResourceFork, ACompanionThatIsNoRegularFileIsRefusedUnread)
{
    QTemporaryDir folder;
    const HostileFiles hostile(folder.path(), QStringLiteral("._Link.webloc"));
    ASSERT_TRUE(hostile.isValid());
    for (const HostileFile &companion : hostile.files()) {
        SCOPED_TRACE(companion.what);
        const FifoWatch watch(hostile.fifo());
        LogCapture capture;
        ResourceForkContents contents;
        const QString file = QFileInfo(companion.path).path() + QStringLiteral("/Link.webloc");
        EXPECT_FALSE(ReadResourceFork(file, contents));
        EXPECT_FALSE(watch.released()) << "the read waited for a writer";
        ASSERT_EQ(capture.records().size(), 1);
        EXPECT_TRUE(capture.records().front().startsWith(
            QStringLiteral("Can't read the resource fork in %1: it ").arg(companion.path)));
    }
}

} // namespace test_bwResourceForkTests
