#include "BWPreferences.h"
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "LogCapture.h"
#include "Model/NBTagManager.h"
#include "NotebookFixture.h"
#include "TestModelSettings.h"

#include <gtest/gtest.h>

namespace {


// A menu in memory: separators and items with their action and shortcut.
class TestMenu : public NBTagMenu
{
public:
    struct Item {
        bool separator = false;
        NBTagAction action = NBTagAction::None;
        QString title;
        std::optional<NBMenuShortcut> shortcut;
    };

    int itemCount() const override { return int(items.size()); }
    bool isSeparator(int index) const override { return items[size_t(index)].separator; }
    NBTagAction action(int index) const override { return items[size_t(index)].action; }
    void setShortcut(int index, const std::optional<NBMenuShortcut> &shortcut) override
    {
        items[size_t(index)].shortcut = shortcut;
    }
    void removeItem(int index) override { items.erase(items.begin() + index); }
    void insertItem(int index, const NBTagMenuItem &item) override
    {
        items.insert(items.begin() + index, Item{false, item.action, item.title, item.shortcut});
    }
    static Item Entry(const QString &title, NBTagAction action = NBTagAction::None)
    {
        return Item{false, action, title, std::nullopt};
    }
    static Item Separator() { return Item{true, NBTagAction::None, QString(), std::nullopt}; }
    QStringList titles() const
    {
        QStringList list;
        for (const Item &item : items)
            list.append(item.separator ? QStringLiteral("-") : item.title);
        return list;
    }

    std::vector<Item> items;
};

class TagManagerTest : public ::testing::Test
{
protected:
    // A manager reading the settings given.
    std::unique_ptr<NBTagManager> managerWith(const QVariantMap &settings)
    {
        store.useDictionary(settings);
        return std::make_unique<NBTagManager>(store);
    }

    static QVariantMap UserTag(const QString &guid, const QString &name)
    {
        return {{QStringLiteral("guid"), guid}, {QStringLiteral("name"), name}};
    }

    static QString TagsRecord(NBTagManager &manager, const QStringList &guids)
    {
        BWXmlEncoder encoder;
        manager.saveTags(QSet<QString>(guids.cbegin(), guids.cend()), encoder);
        return encoder.xml();
    }

    TemporaryUserFolders folders;
    BWPreferences store;
    TestModelSettings settings;
    LogCapture log;
};

} // namespace

TEST(NBTagManagerTable, NineBuiltInTagsWithFixedGuids)
{
    const struct {
        const char *name, *guid;
    } expected[] = {
        {"Address", "2D3D7212-4BF4-43BC-946A-DC1E72A3C8FB"},   {"Contact", "49E340EA-59D5-4C57-A298-DDC37D89A88A"},
        {"Critical", "B81B1353-6041-40A5-B2FD-E973FA2F8C39"},  {"Idea", "33530433-EC1A-4AAE-AD74-3B8411FB3822"},
        {"Important", "D4454E0E-2B4E-47A3-8619-326605FD624C"}, {"Password", "1C427A6F-46AA-4C7F-9A63-4721118389A8"},
        {"Phone", "4F1B9E9E-84B0-46F7-AE9C-A996152039AC"},     {"Question", "C18577DD-8AE6-46E7-84AE-65749E28CED2"},
        {"To Do", "00757E2A-1512-4503-9B97-96188F8CC893"},
    };
    TemporaryUserFolders folders;
    BWPreferences store;
    NBTagManager manager(store);
    ASSERT_EQ(NBTagManager::standardTagCount(), 9);
    for (int index = 0; index < 9; ++index) {
        const QString guid = QLatin1String(expected[index].guid);
        EXPECT_EQ(NBTagManager::defaultTagForIndex(index), guid);
        EXPECT_TRUE(NBTagManager::isDefaultTag(guid));
        const std::shared_ptr<NBTag> tag = manager.tagForGuid(guid);
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->name(), QLatin1String(expected[index].name));
        EXPECT_EQ(tag->imageIndex(), uint64_t(index));
        EXPECT_EQ(tag->type(), kTagTypeBuiltIn);
    }
    EXPECT_EQ(NBTagManager::defaultTagForIndex(9), std::nullopt);
    EXPECT_EQ(NBTagManager::defaultTagForIndex(-1), std::nullopt);
    EXPECT_FALSE(NBTagManager::isDefaultTag(QStringLiteral("2d3d7212-4bf4-43bc-946a-dc1e72a3c8fb")));
    EXPECT_EQ(manager.lastTagGuid(), QStringLiteral("D4454E0E-2B4E-47A3-8619-326605FD624C"));
}

// A record read into another application gives the same tag; a tag already
// known there keeps its own definition.
TEST_F(TagManagerTest, TagRecordsRoundTrip)
{
    const QString guid = QStringLiteral("0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9");
    auto writer = managerWith({{QStringLiteral("hfquilo.tags"),
                                QVariantList{QVariantMap{{QStringLiteral("guid"), guid},
                                                         {QStringLiteral("name"), QStringLiteral("Errand & <Shop>")},
                                                         {QStringLiteral("image"), 42},
                                                         {QStringLiteral("back"), QStringLiteral("{1, 2, 3}")},
                                                         {QStringLiteral("text"), QStringLiteral("{4, 5, 6, 50}")}}}}});
    const QString record = TagsRecord(*writer, {guid});
    EXPECT_EQ(record, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tags>\n\t<tag id=\"") + guid +
                          QStringLiteral("\">\n\t\t<name>Errand &amp; &lt;Shop&gt;</name>\n\t\t<image>42</image>\n"
                                         "\t\t<background>{1, 2, 3}</background>\n\t\t<color>{4, 5, 6, 50}</color>\n"
                                         "\t</tag>\n</tags>\n"));

    auto reader = managerWith({});
    std::unique_ptr<BWXmlDecoder> decoder = DecoderOn(record);
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(reader->readTags(*decoder));
    const std::shared_ptr<NBTag> read = reader->tagForGuid(guid);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type(), kTagTypeFromNotebook);
    EXPECT_TRUE(read->readFromNotebook());
    NBTag expected = *writer->tagForGuid(guid);
    expected.setType(kTagTypeFromNotebook);
    EXPECT_TRUE(read->isEqual(expected));
    EXPECT_EQ(read->hash(), expected.hash());
    EXPECT_EQ(TagsRecord(*reader, {guid}), record);

    // The same GUID under another name and picture changes nothing known.
    QString other = record;
    other.replace(QStringLiteral("42"), QStringLiteral("7")).replace(QStringLiteral("Errand"), QStringLiteral("Chore"));
    decoder = DecoderOn(other);
    ASSERT_TRUE(reader->readTags(*decoder));
    EXPECT_EQ(reader->tagForGuid(guid)->imageIndex(), 42u);
    EXPECT_TRUE(reader->tagForGuid(guid)->name().startsWith(QStringLiteral("Errand")));
}

// Only an opacity byte of 1 to 100 is a colour; anything else is neither
// written into records nor into the settings.
TEST_F(TagManagerTest, ColoursOutsideOneToHundredPercentAreNeverWritten)
{
    const struct {
        uint8_t opacity;
        bool written;
    } cases[] = {{0, false}, {1, true}, {100, true}, {101, false}, {255, false}};
    for (const auto &test : cases) {
        SCOPED_TRACE(int(test.opacity));
        NBTag tag;
        tag.setBackKolor(Kolor(10, 20, 30, test.opacity));
        tag.setTextKolor(Kolor(40, 50, 60, test.opacity));
        BWXmlEncoder encoder;
        tag.saveToXml(encoder);
        EXPECT_EQ(encoder.xml().contains(QStringLiteral("<background>")), test.written);
        EXPECT_EQ(encoder.xml().contains(QStringLiteral("<color>")), test.written);
        const QVariantMap dictionary = tag.dictionary();
        EXPECT_EQ(dictionary.contains(QStringLiteral("back")), test.written);
        EXPECT_EQ(dictionary.contains(QStringLiteral("text")), test.written);
        EXPECT_EQ(KolorIsValid(tag.copy().backKolor()), test.written);
    }
}

// The user's tags survive a save and a new start; the picture style is stored
// one higher, except by versions before 3.
TEST_F(TagManagerTest, SettingsRoundTrip)
{
    auto manager = managerWith({});
    NBTag errand;
    errand.setName(QStringLiteral("Errand"));
    errand.setImageIndex(12);
    errand.setBackKolor(Kolor(1, 2, 3, 100));
    QHash<QString, std::shared_ptr<NBTag>> tags = manager->tags();
    tags.insert(errand.guid(), std::make_shared<NBTag>(errand));
    manager->setTags(tags);
    manager->setLastTagGuid(errand.guid());
    manager->setTagGroup(1);
    manager->setDrawBackground(true);
    manager->saveTags();

    const QVariantMap written = store.writingDict();
    EXPECT_EQ(written.value(QStringLiteral("hfquilo.tags")).toList().size(), 1);
    EXPECT_EQ(written.value(QStringLiteral("hfquilo.tagGroup")).toLongLong(), 2);
    auto again = managerWith(written);
    ASSERT_TRUE(again->tagForGuid(errand.guid()));
    EXPECT_TRUE(again->tagForGuid(errand.guid())->isEqual(errand));
    EXPECT_EQ(again->lastTagGuid(), errand.guid());
    EXPECT_EQ(again->tagGroup(), 1);
    EXPECT_TRUE(again->drawBackground());

    const struct {
        int64_t stored, lastRun;
        int32_t group;
    } groups[] = {{0, 4, 0}, {1, 4, 0}, {2, 4, 1}, {0, 2, 0}, {1, 2, 1}, {2, 2, 2}};
    for (const auto &test : groups) {
        settings.lastRun = test.lastRun;
        EXPECT_EQ(managerWith({{QStringLiteral("hfquilo.tagGroup"), qlonglong(test.stored)}})->tagGroup(), test.group)
            << test.stored << " " << test.lastRun;
    }
}

// Damaged settings give their defaults with a log line; nothing else is lost.
TEST_F(TagManagerTest, DamagedSettingsKeepTheRest)
{
    const QString good = QStringLiteral("11111111-2222-4333-8444-555555555555");
    const QString damaged = QStringLiteral("66666666-7777-4888-9999-AAAAAAAAAAAA");
    auto manager = managerWith(
        {{QStringLiteral("hfquilo.tags"),
          QVariantList{QStringLiteral("not a tag"), QVariantMap{{QStringLiteral("name"), QStringLiteral("No GUID")}},
                       UserTag(good, QStringLiteral("Good")),
                       QVariantMap{{QStringLiteral("guid"), damaged},
                                   {QStringLiteral("name"), QStringLiteral("Damaged")},
                                   {QStringLiteral("image"), 900},
                                   {QStringLiteral("back"), QStringLiteral("red")}},
                       UserTag(QStringLiteral("D4454E0E-2B4E-47A3-8619-326605FD624C"), QStringLiteral("Mine"))}},
         {QStringLiteral("hfquilo.lastTag"), QStringLiteral("00000000-0000-4000-8000-000000000000")}});
    EXPECT_EQ(manager->tags().size(), 11);
    EXPECT_EQ(manager->tagForGuid(good)->name(), QStringLiteral("Good"));
    const std::shared_ptr<NBTag> read = manager->tagForGuid(damaged);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name(), QStringLiteral("Damaged"));
    EXPECT_EQ(read->imageIndex(), 0u);
    EXPECT_EQ(read->backKolor(), kNoKolor);
    EXPECT_EQ(manager->tagForGuid(QStringLiteral("D4454E0E-2B4E-47A3-8619-326605FD624C"))->name(),
              QStringLiteral("Important"));
    EXPECT_EQ(manager->lastTagGuid(), QStringLiteral("D4454E0E-2B4E-47A3-8619-326605FD624C"));
    EXPECT_EQ(log.records().filter(QStringLiteral("Damaged tag setting")).size(), 1);
    EXPECT_EQ(log.records().filter(QStringLiteral("damaged tag settings skipped")).size(), 1);
    EXPECT_EQ(log.records().filter(QStringLiteral("without a GUID")).size(), 1);

    // A list of the wrong kind: the built-in tags, one complaint.
    log.clear();
    EXPECT_EQ(managerWith({{QStringLiteral("hfquilo.tags"), QStringLiteral("oops")}})->tags().size(), 9);
    EXPECT_EQ(log.assertions(), QStringList{QStringLiteral("Not an array")});
}

// Damaged records read with defaults and do not stop the list; a list that
// the input cuts short fails, keeping the tags read before.
TEST_F(TagManagerTest, DamagedRecords)
{
    auto manager = managerWith({});
    const QString record = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<tags>\n"
        "<tag><name>No id</name></tag>\n"
        "<tag id=\"AAAAAAAA-0000-4000-8000-000000000001\"><name>Bad</name><image>-3</image>"
        "<color>blue</color><shape>round</shape></tag>\n"
        "<other><tag id=\"AAAAAAAA-0000-4000-8000-000000000009\"/></other>\n"
        "<tag id=\"AAAAAAAA-0000-4000-8000-000000000002\"><name>Fine</name><image>9</image></tag>\n"
        "</tags>\n");
    std::unique_ptr<BWXmlDecoder> decoder = DecoderOn(record);
    ASSERT_TRUE(decoder);
    EXPECT_TRUE(manager->readTags(*decoder));
    const std::shared_ptr<NBTag> bad = manager->tagForGuid(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001"));
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->imageIndex(), 0u);
    EXPECT_EQ(bad->textKolor(), kNoKolor);
    EXPECT_EQ(manager->tagForGuid(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000002"))->imageIndex(), 9u);
    EXPECT_FALSE(manager->tagForGuid(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000009")));
    EXPECT_EQ(manager->tags().size(), 11);
    EXPECT_EQ(log.records().filter(QStringLiteral("Unknown tag node")).size(), 1);
    EXPECT_EQ(log.records().filter(QStringLiteral("Damaged tag record")).size(), 1);
    EXPECT_EQ(log.records().filter(QStringLiteral("without an id")).size(), 1);

    decoder = DecoderOn(QStringLiteral("<?xml version=\"1.0\"?><tags><tag id=\"AAAAAAAA-0000-4000-8000-000000000003\"/><tag id=\"x"));
    ASSERT_TRUE(decoder);
    EXPECT_FALSE(manager->readTags(*decoder));
    EXPECT_TRUE(manager->tagForGuid(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000003")));
    EXPECT_TRUE(manager->readTags(*DecoderOn(QStringLiteral("<?xml version=\"1.0\"?><tags/>"))));
}

// A tag a note names that this application never met is written as a stand-in.
TEST_F(TagManagerTest, UnknownTagWrittenAsCustomTag)
{
    auto manager = managerWith({});
    const QString guid = QStringLiteral("BBBBBBBB-0000-4000-8000-000000000001");
    const QString record = TagsRecord(*manager, {guid});
    EXPECT_TRUE(record.contains(QStringLiteral("<name>Custom Tag</name>\n\t\t<image>4</image>")));
    EXPECT_TRUE(manager->tagForGuid(guid));
    EXPECT_TRUE(log.records().filter(QStringLiteral("Untested code")).size() == 1);
}

TEST_F(TagManagerTest, PictureNamesFollowTheStyle)
{
    auto manager = managerWith({});
    const struct {
        int32_t group;
        uint64_t index;
        bool small;
        const char *name;
    } cases[] = {
        {0, 2, false, "Tag1CriticalH"}, {0, 3, false, "Tag1IdeaF"},        {1, 2, false, "Tag1CriticalH"},
        {1, 3, false, "Tag1IdeaH"},     {0, 30, true, "Tag2CompassFSmall"}, {0, 74, false, "Tag3LaptopF"},
        {0, 75, false, "Tag1AddressF"},
    };
    for (const auto &test : cases) {
        manager->setTagGroup(test.group);
        EXPECT_EQ(manager->imageNameForIndex(test.index, test.small), QLatin1String(test.name));
    }
    EXPECT_TRUE(log.records().filter(QStringLiteral("Bad image index")).size() == 1);
}

// The tag items replace the old ones between the first tag item and the next
// separator; shortcuts go to the first eighteen shown tags.
TEST_F(TagManagerTest, MenuItemsAndShortcuts)
{
    QVariantList userTags;
    for (int index = 0; index < 20; ++index)
        userTags.append(UserTag(QStringLiteral("CCCCCCCC-0000-4000-8000-%1").arg(index, 12, 10, QLatin1Char('0')),
                                QStringLiteral("Tag %1").arg(index, 2, 10, QLatin1Char('0'))));
    auto manager = managerWith({{QStringLiteral("hfquilo.tags"), userTags}});
    settings.showDefaults = false;

    const auto makeMenu = [](NBTagAction action) {
        TestMenu menu;
        menu.items = {TestMenu::Entry(QStringLiteral("New Tag…")), TestMenu::Separator(),
                      TestMenu::Entry(QStringLiteral("old"), action), TestMenu::Separator(),
                      TestMenu::Entry(QStringLiteral("No Tag"), action)};
        return menu;
    };
    const struct {
        int32_t type;
        int32_t commandNumber;
        NBTagAction action;
        bool shortcuts;
    } cases[] = {
        {kTagMenuAssign, 4, NBTagAction::AssignTag, false},
        {kTagMenuAssignShortcuts, 4, NBTagAction::AssignTag, true},
        {kTagMenuAssignShortcuts, 0, NBTagAction::AssignTag, false},
        {kTagMenuInsert, 4, NBTagAction::InsertTag, true},
        {kTagMenuInsertKeep, 4, NBTagAction::InsertTagWithoutDelete, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.type);
        settings.commandNumber = test.commandNumber;
        TestMenu menu = makeMenu(test.action);
        manager->updateTagMenu(menu, test.type);
        ASSERT_EQ(menu.itemCount(), 24);
        EXPECT_EQ(menu.titles().mid(0, 3), (QStringList{QStringLiteral("New Tag…"), QStringLiteral("-"),
                                                         QStringLiteral("Tag 00")}));
        EXPECT_EQ(menu.titles().mid(21), (QStringList{QStringLiteral("Tag 19"), QStringLiteral("-"),
                                                       QStringLiteral("No Tag")}));
        const auto shortcut = [&](int shown) { return menu.items[size_t(2 + shown)].shortcut; };
        if (!test.shortcuts) {
            EXPECT_FALSE(shortcut(0));
            EXPECT_FALSE(menu.items.back().shortcut);
            continue;
        }
        EXPECT_EQ(shortcut(0), (NBMenuShortcut{QStringLiteral("1"), false}));
        EXPECT_EQ(shortcut(8), (NBMenuShortcut{QStringLiteral("9"), false}));
        EXPECT_EQ(shortcut(9), (NBMenuShortcut{QStringLiteral("1"), true}));
        EXPECT_EQ(shortcut(17), (NBMenuShortcut{QStringLiteral("9"), true}));
        EXPECT_FALSE(shortcut(18));
        EXPECT_EQ(menu.items.back().shortcut, (NBMenuShortcut{QStringLiteral("0"), false}));
    }

    // With no tag shown, the item that removes the tag stays however often
    // the menu is rebuilt.
    settings.commandNumber = 4;
    auto untagged = managerWith({});
    TestMenu bare = makeMenu(NBTagAction::AssignTag);
    for (int update = 0; update < 2; ++update)
        untagged->updateTagMenu(bare, kTagMenuAssignShortcuts);
    EXPECT_EQ(bare.titles(), (QStringList{QStringLiteral("New Tag…"), QStringLiteral("-"), QStringLiteral("-"),
                                          QStringLiteral("No Tag")}));

    // A plain menu is all tags, from the top; built-in tags as the user chose.
    settings.showDefaults = true;
    TestMenu plain;
    plain.items = {TestMenu::Entry(QStringLiteral("stale")), TestMenu::Separator(), TestMenu::Entry(QStringLiteral("kept"))};
    manager->updateTagMenu(plain, kTagMenuPlain);
    EXPECT_EQ(plain.itemCount(), 29 + 2);
    EXPECT_EQ(plain.titles().first(), QStringLiteral("Address"));
    EXPECT_EQ(plain.titles().last(), QStringLiteral("kept"));
}
