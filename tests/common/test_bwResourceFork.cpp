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
