/*
 * Checks the favourites panes for links and for notebooks: how an address gets its group and shown
 * name, and how pasting, renaming, collapsing and removing in the outline reach the stored
 * preferences. The link lists and the open mask live in the shared test preferences, so the
 * fixture saves both, empties the lists before each test and puts everything back afterwards. The
 * link tests act on a panel's outline, buttons or paste method, then compare the outline with the
 * preferences.
 */
#include "NotePanelFixture.h"

#include "Controllers/NBPrefController.h"
#include "Controllers/Q3FileController.h"
#include "Core/internalLink.h"
#include "FormatPanelControllers/NBFavoriteFilesVC.h"
#include "FormatPanelControllers/NBFavoriteLinksVC.h"
#include "Model/NBNoteClipboard.h"

#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

namespace test_NBFavoritePanelsTests {

using Links = NBFavoriteLinksVC;

// The favourites pane stands in the notebook's window, beside its page.
class FavoritePanelTest : public NotePanelTest
{
protected:
    void SetUp() override
    {
        NotePanelTest::SetUp();
        showFocused(page);
        saved = TestPreferences().favoriteLinks();
        savedMask = TestPreferences().favoriteLinkOpenMask();
        // The loop takes references, so it empties the preferences' own lists; the copy in saved
        // is already taken. Tests can then expect exact list sizes.
        for (QVariantList &links : TestPreferences().favoriteLinks())
            links.clear();
    }
    void TearDown() override
    {
        TestPreferences().favoriteLinks() = saved;
        TestPreferences().setFavoriteLinkOpenMask(savedMask);
        NotePanelTest::TearDown();
    }
    // The panel gets neither page nor document, and its view is placed inside the window's scroll
    // view instead. Events are processed before the caller uses it, so queued work is done by
    // then.
    template <class Panel>
    std::unique_ptr<Panel> makeInWindow(const QString &nib)
    {
        auto panel = std::make_unique<Panel>(nib, nullptr, nullptr);
        panel->view()->setParent(&scrollView);
        QCoreApplication::processEvents();
        return panel;
    }
    // Reads the first column of the group's children in shown order. A group constant is both the
    // row of the group in the outline and the index of its list in favoriteLinks().
    static QStringList shownLinks(const Links &panel, int group)
    {
        QStringList texts;
        const QTreeWidgetItem *groupItem = panel.linkOutline()->topLevelItem(group);
        for (int child = 0; child < groupItem->childCount(); ++child)
            texts.append(groupItem->child(child)->text(0));
        return texts;
    }

    std::array<QVariantList, kFavoriteLinkGroups> saved;
    uint64_t savedMask = 0;
};

TEST_F(FavoritePanelTest, OutsideAddressesAreGroupedAndNamed)
{
    const struct
    {
        const char *url;
        const char *given;
        int32_t group;
        const char *name;
    } cases[] = {
        {"https://example.org/a%20b", "", Links::kWebGroup, "example.org/a b"},
        {"http://example.org", "Home", Links::kWebGroup, "Home"},
        {"file:///home/me/Report%202.pdf", "", Links::kFileGroup, "Report 2"},
        {"ftp://example.org", "", Links::kNoGroup, ""},
        {"hfquilo:x", "", Links::kNoGroup, ""},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.url);
        QString name;
        EXPECT_EQ(Links::linkTypeFromString(QString::fromLatin1(entry.url), QString::fromLatin1(entry.given), &name),
                  entry.group);
        EXPECT_EQ(name, QString::fromLatin1(entry.name));
    }
    // The fraction of the position is dropped: 12.9 yields 1200, not 1290.
    EXPECT_EQ(Links::positionLink(QStringLiteral("hfquilo://n/s/p/x"), 12.9), QStringLiteral("hfquilo://n/s/p/x/1200=%2A"));
}

// An internal link goes to the group of what it points at.
TEST_F(FavoritePanelTest, APastedLinkJoinsTheGroupOfItsLevel)
{
    const auto note = addNote(page, {10, 10, 50, 50}, kNoteTypeText);
    const auto panel = makeInWindow<Links>(QStringLiteral("FavoriteLinks"));
    const struct
    {
        std::optional<QString> link;
        int32_t group;
    } cases[] = {
        {NewLinkToElement(*page), Links::kPageGroup},
        {NewLinkToElement(*section), Links::kSectionGroup},
        {NewLinkToElement(*note), Links::kNoteGroup},
    };
    // Each case goes to a different group, so every list and every outline group holds exactly one
    // entry after its paste.
    for (const auto &entry : cases) {
        ASSERT_TRUE(entry.link);
        SCOPED_TRACE(entry.link->toStdString());
        QMimeData data;
        // An internal link travels as UTF-8 bytes under its own pasteboard type, while the web
        // address below is pasted as plain text.
        data.setData(QString::fromLatin1(kLinkPasteboardType), entry.link->toUtf8());
        panel->pasteLink(data);
        EXPECT_EQ(TestPreferences().favoriteLinks()[size_t(entry.group)].size(), 1);
        EXPECT_EQ(panel->linkOutline()->topLevelItem(entry.group)->childCount(), 1);
        EXPECT_TRUE(panel->linkOutline()->topLevelItem(entry.group)->isExpanded());
    }
    QMimeData web;
    web.setText(QStringLiteral("https://example.org/news"));
    panel->pasteLink(web);
    EXPECT_EQ(shownLinks(*panel, Links::kWebGroup), QStringList{QStringLiteral("example.org/news")});
}

TEST_F(FavoritePanelTest, ALinkRenamedToNothingShowsItsAddressAgain)
{
    const auto panel = makeInWindow<Links>(QStringLiteral("FavoriteLinks"));
    panel->addLink(QStringLiteral("https://b.example"), QStringLiteral("Bee"), Links::kWebGroup);
    panel->addLink(QStringLiteral("https://a.example"), QStringLiteral("Zed"), Links::kWebGroup);
    EXPECT_EQ(shownLinks(*panel, Links::kWebGroup), (QStringList{QStringLiteral("Bee"), QStringLiteral("Zed")}));

    QTreeWidgetItem *zed = panel->linkOutline()->topLevelItem(Links::kWebGroup)->child(1);
    zed->setText(0, QStringLiteral("Ant"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownLinks(*panel, Links::kWebGroup), (QStringList{QStringLiteral("Ant"), QStringLiteral("Bee")}));
    // The item is looked up anew, because the rename has changed the order and the link now stands
    // at row 0.
    panel->linkOutline()->topLevelItem(Links::kWebGroup)->child(0)->setText(0, QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(shownLinks(*panel, Links::kWebGroup),
              (QStringList{QStringLiteral("Bee"), QStringLiteral("https://a.example")}));
    // An emptied name removes the key from the stored link; no empty name is kept.
    EXPECT_FALSE(TestPreferences().favoriteLinks()[Links::kWebGroup].at(1).toMap().contains(QStringLiteral("name")));
}

TEST_F(FavoritePanelTest, CollapsingAGroupCollapsesItInEveryPane)
{
    // The mask is set before the panes are made, so both start with their groups open. Collapsing
    // the web group clears just its bit: 0xFF becomes 0x7F. The second pane has to follow at once,
    // as no events are processed in between.
    TestPreferences().setFavoriteLinkOpenMask(0xFF);
    const auto first = makeInWindow<Links>(QStringLiteral("FavoriteLinks"));
    const auto second = makeInWindow<Links>(QStringLiteral("FavoriteLinks"));
    ASSERT_TRUE(second->linkOutline()->topLevelItem(Links::kWebGroup)->isExpanded());
    first->linkOutline()->topLevelItem(Links::kWebGroup)->setExpanded(false);
    EXPECT_FALSE(second->linkOutline()->topLevelItem(Links::kWebGroup)->isExpanded());
    EXPECT_TRUE(second->linkOutline()->topLevelItem(Links::kFileGroup)->isExpanded());
    EXPECT_EQ(TestPreferences().favoriteLinkOpenMask(), 0x7Fu);
}

TEST_F(FavoritePanelTest, RemovingASelectedLinkEmptiesItsGroup)
{
    const auto panel = makeInWindow<Links>(QStringLiteral("FavoriteLinks"));
    panel->addLink(QStringLiteral("file:///tmp/x.txt"), QString(), Links::kFileGroup);
    // Adding a link does not make it current, so the remove button stays disabled until the item
    // is chosen below.
    EXPECT_FALSE(panel->segmentButton(Links::kRemove)->isEnabled());
    panel->linkOutline()->setCurrentItem(panel->linkOutline()->topLevelItem(Links::kFileGroup)->child(0));
    ASSERT_TRUE(panel->segmentButton(Links::kRemove)->isEnabled());
    panel->segmentButton(Links::kRemove)->click();
    EXPECT_TRUE(TestPreferences().favoriteLinks()[Links::kFileGroup].isEmpty());
    EXPECT_EQ(panel->linkOutline()->topLevelItem(Links::kFileGroup)->childCount(), 0);
}

// Only a notebook of the user's own can be added.
TEST_F(FavoritePanelTest, TheHelpNotebookCannotBeAdded)
{
    const struct
    {
        int32_t type;
        bool addable;
    } cases[] = {{kNotebookTypeUser, true}, {kNotebookTypeHelp, false}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.type);
        notebook->setNotebookType(entry.type);
        // Made anew for each type, after the type is set, so that nothing carries over from the
        // previous case.
        const auto panel = makeInWindow<NBFavoriteFilesVC>(QStringLiteral("FavoriteFiles"));
        panel->updateList();
        EXPECT_EQ(panel->segmentButton(NBFavoriteFilesVC::kAdd)->isEnabled(), entry.addable);
        EXPECT_FALSE(panel->segmentButton(NBFavoriteFilesVC::kOpen)->isEnabled());
    }
    notebook->setNotebookType(kNotebookTypeUser);
}

} // namespace test_NBFavoritePanelsTests
