#include "BWFavoriteColorManager.h"
#include "BWPreferences.h"
#include "ScopedEnvironment.h"
#include "bwBundleIdentifier.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace BWFavoriteColorManagerTests {

const QString kKey = QStringLiteral("hfquilo.favoriteColors");
constexpr Kolor kRed{255, 0, 0, 100};
constexpr Kolor kGreen{0, 255, 0, 100};
constexpr Kolor kHalfBlue{0, 0, 255, 50};

// A colour control: shows one colour, has a default, records what the menu applies.
class Swatch : public BWFavoriteColorDelegate
{
public:
    explicit Swatch(Kolor shown, Kolor fallback = kGreen) : shown(shown), fallback(fallback)
    {
        manager.setPopupButton(&button);
        manager.setDelegate(this);
    }
    Kolor kolorForPopup(QToolButton *) override { return shown; }
    Kolor defaultKolorForPopup(QToolButton *) override { return fallback; }
    void changeKolor(Kolor kolor, QToolButton *) override { applied.push_back(kolor); }

    QToolButton button;
    BWFavoriteColorManager manager;
    Kolor shown;
    Kolor fallback;
    std::vector<Kolor> applied;
};

// A preferences folder of its own and a favourites list loaded from the
// texts given, with nothing copied.
class FavoriteColors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        environment.set("XDG_CONFIG_HOME", folder.path());
        previousIdentifier = BundleIdentifier();
        SetBundleIdentifier(QStringLiteral("com.harrowfen.quilo"));
        load({});
        BWFavoriteColorManager::clearCopiedKolor();
    }
    void TearDown() override { SetBundleIdentifier(previousIdentifier); }

    static void load(const QVariantList &texts)
    {
        BWPreferences store;
        store.useDictionary({{kKey, texts}});
        BWFavoriteColorManager::loadColors(store, kKey);
    }
    static std::vector<Kolor> favorites()
    {
        std::vector<Kolor> kolors;
        for (size_t index = 0; index < BWFavoriteColorManager::kolorCount(); ++index)
            kolors.push_back(BWFavoriteColorManager::kolorAtIndex(index));
        return kolors;
    }

    QTemporaryDir folder;
    ScopedEnvironment environment;
    QString previousIdentifier;
};

TEST_F(FavoriteColors, AddingAndDeletingKeepOneEntryPerColourAndNoPlainOnes)
{
    struct Case
    {
        const char *name;
        std::vector<Kolor> start;
        Kolor added;
        std::vector<Kolor> after;
    };
    const Case cases[] = {
        {"a new colour goes to the end", {kRed}, kGreen, {kRed, kGreen}},
        {"an existing colour moves to the end", {kRed, kGreen}, kRed, {kGreen, kRed}},
        {"black is not added", {kRed}, BWFavoriteColorManager::kBlack, {kRed}},
        {"white is not added", {kRed}, BWFavoriteColorManager::kWhite, {kRed}},
        {"transparent is not added", {kRed}, kNoKolor, {kRed}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        load({});
        for (Kolor kolor : test.start)
            BWFavoriteColorManager::addKolor(kolor, true);
        Swatch control(test.added);
        control.manager.handleColorCommand(BWFavoriteColorManager::kAddItem);
        EXPECT_EQ(favorites(), test.after);
        EXPECT_TRUE(control.applied.empty());
    }

    load({QStringLiteral("{0, 255, 0}"), QStringLiteral("{255, 0, 0}")});
    Swatch red(kRed);
    red.manager.handleColorCommand(BWFavoriteColorManager::kDeleteItem);
    EXPECT_EQ(favorites(), (std::vector<Kolor>{kGreen}));
    red.manager.handleColorCommand(BWFavoriteColorManager::kDeleteItem);  // no favourite: nothing
    EXPECT_EQ(favorites(), (std::vector<Kolor>{kGreen}));
}

TEST_F(FavoriteColors, MenuItemsApplyTheirColours)
{
    BWFavoriteColorManager::addKolor(kRed, true);
    BWFavoriteColorManager::addKolor(kHalfBlue, true);
    Swatch control(kRed, kGreen);
    control.manager.menuWillOpen();
    const QList<QAction *> items = control.manager.menu()->actions();
    ASSERT_EQ(items.size(), BWFavoriteColorManager::kFirstFavoriteItem + 2);
    EXPECT_TRUE(items[12]->isSeparator());
    EXPECT_EQ(items[14]->text(), QStringLiteral("(0, 0, 255)  50%"));

    for (int index : {8, 9, 10, 11, 13, 14, 0, 3})
        control.manager.handleColorCommand(index);
    EXPECT_EQ(control.applied, (std::vector<Kolor>{BWFavoriteColorManager::kBlack, BWFavoriteColorManager::kWhite,
                                                    kNoKolor, kGreen, kRed, kHalfBlue}));

    // The menu follows a change of the list made elsewhere when it next opens.
    BWFavoriteColorManager::deleteKolor(kRed);
    BWFavoriteColorManager::deleteKolor(kHalfBlue);
    control.manager.menuWillOpen();
    EXPECT_EQ(control.manager.menu()->actions().size(), BWFavoriteColorManager::kDefaultItem + 1);
}

TEST_F(FavoriteColors, PasteBeforeAnyCopyAppliesTheDefaultEverywhere)
{
    Swatch first(kRed, kHalfBlue);
    Swatch second(kGreen, kRed);
    first.manager.handleColorCommand(BWFavoriteColorManager::kPasteItem);
    second.manager.handleColorCommand(BWFavoriteColorManager::kPasteItem);
    EXPECT_EQ(first.applied, (std::vector<Kolor>{kHalfBlue}));
    EXPECT_EQ(second.applied, (std::vector<Kolor>{kHalfBlue}));

    second.manager.handleColorCommand(BWFavoriteColorManager::kCopyItem);
    first.manager.handleColorCommand(BWFavoriteColorManager::kPasteItem);
    EXPECT_EQ(first.applied.back(), kGreen);
}

TEST_F(FavoriteColors, StoredTextsLoadAndTheEmptyListLasts)
{
    load({QStringLiteral("{255, 0, 0}"), QStringLiteral("{0, 0, 255, 50}"), QStringLiteral("red")});
    EXPECT_EQ(favorites(), (std::vector<Kolor>{kRed, kHalfBlue, kNoKolor}));
    EXPECT_EQ(BWFavoriteColorManager::standardItemColor(kHalfBlue), BWFavoriteColorManager::kFirstFavoriteItem + 1);

    // The last favourite deleted, saved and read again: none comes back.
    load({QStringLiteral("{255, 0, 0}")});
    BWFavoriteColorManager::deleteKolor(kRed);
    {
        BWPreferences store;
        BWFavoriteColorManager::saveColors(store);
        store.finishWriting();
    }
    BWPreferences restarted;
    BWFavoriteColorManager::loadColors(restarted, kKey);
    EXPECT_TRUE(favorites().empty());
    EXPECT_EQ(restarted.arrayForKey(kKey), QVariantList());
}

} // namespace BWFavoriteColorManagerTests
