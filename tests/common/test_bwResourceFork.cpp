#include "TestFiles.h"
#include "bwResourceFork.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Resource {
    QByteArray type;  // four characters
    int16_t id;
    QByteArray data;
};

void AppendBig(QByteArray &bytes, uint64_t value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// A resource fork laid out as the format describes: a 16-byte header, the data
// section (each resource's length, then its bytes) and the map, whose type list
// is followed by the reference lists. Resources of one type must be adjacent.
QByteArray ResourceFork(const QList<Resource> &resources)
{
    QByteArray data;
    QList<uint32_t> dataOffsets;
    for (const Resource &resource : resources) {
        dataOffsets.append(uint32_t(data.size()));
        AppendBig(data, uint64_t(resource.data.size()), 4);
        data += resource.data;
    }
    QList<QByteArray> types;
    for (const Resource &resource : resources) {
        if (types.isEmpty() || types.last() != resource.type)
            types.append(resource.type);
    }
    QByteArray typeList;
    AppendBig(typeList, uint64_t(types.size() - 1) & 0xFFFF, 2);
    QByteArray references;
    const uint64_t referencesStart = 2 + 8 * uint64_t(types.size());
    for (const QByteArray &type : types) {
        qsizetype count = 0;
        const uint64_t listOffset = referencesStart + uint64_t(references.size());
        for (qsizetype i = 0; i < resources.size(); ++i) {
            if (resources[i].type != type)
                continue;
            ++count;
            AppendBig(references, uint16_t(resources[i].id), 2);
            AppendBig(references, 0xFFFF, 2);  // no name
            AppendBig(references, 0, 1);
            AppendBig(references, dataOffsets[i], 3);
            AppendBig(references, 0, 4);
        }
        typeList += type;
        AppendBig(typeList, uint64_t(count - 1), 2);
        AppendBig(typeList, listOffset, 2);
    }
    const uint32_t dataStart = 16;
    const uint32_t mapStart = dataStart + uint32_t(data.size());
    QByteArray map(24, '\0');
    AppendBig(map, 28, 2);  // the type list follows the map's own fields
    AppendBig(map, 0, 2);
    map += typeList + references;

    QByteArray fork;
    AppendBig(fork, dataStart, 4);
    AppendBig(fork, mapStart, 4);
    AppendBig(fork, uint64_t(data.size()), 4);
    AppendBig(fork, uint64_t(map.size()), 4);
    return fork + data + map;
}

// The AppleDouble companion that carries a fork: magic, version, filler, one
// entry (id 2, the resource fork) and the fork.
QByteArray AppleDouble(const QByteArray &fork)
{
    QByteArray file;
    AppendBig(file, 0x00051607, 4);
    AppendBig(file, 0x00020000, 4);
    file += QByteArray(16, '\0');
    AppendBig(file, 1, 2);
    AppendBig(file, 2, 4);
    AppendBig(file, 38, 4);
    AppendBig(file, uint64_t(fork.size()), 4);
    return file + fork;
}

} // namespace

TEST(ResourceFork, WebLocationsGiveTheirAddressAndName)
{
    const struct {
        const char *title;
        QList<Resource> resources;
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
