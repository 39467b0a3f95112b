#include "BWPreferences.h"
#include "BWWindowTabBar.h"
#include "BWWindowTabGroup.h"
#include "BWWindowTabManager.h"
#include "ScopedEnvironment.h"
#include "bwBundleIdentifier.h"
#include "bwGeometryText.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace BWWindowTabManagerTests {

// A top-level window that shows a group's bar, as notebook windows do.
class TabWindow : public QWidget, public BWTabbedWindowHost
{
public:
    explicit TabWindow(const QString &title) { setWindowTitle(title); }
    void setWindowTabBar(BWWindowTabBar *bar) override
    {
        delete m_bar;
        m_bar = bar;
        if (m_bar)
            m_bar->setParent(this);
    }
    BWWindowTabBar *windowTabBar() const override { return m_bar; }

private:
    BWWindowTabBar *m_bar = nullptr;
};

// The application: each window's file, and whether it is launching.
class Client : public BWWindowTabClient
{
public:
    std::optional<QString> controllerFilePath(const QWidget *window) const override
    {
        for (const auto &[path, open] : windows)
            if (open == window)
                return path;
        return std::nullopt;
    }
    QWidget *windowForFile(const QString &path) const override
    {
        const auto found = windows.find(path);
        return found == windows.end() ? nullptr : found->second;
    }
    bool launching() const override { return isLaunching; }
    void allowTabbing(QWidget *window) override { BWWindowTabGroup::setTabbingMode(window, BWTabbingMode::Automatic); }

    std::map<QString, QWidget *> windows;
    bool isLaunching = false;
};

QStringList Titles(const QList<QWidget *> &windows)
{
    QStringList titles;
    for (const QWidget *window : windows)
        titles.append(window->windowTitle());
    return titles;
}

QStringList BarTitles(const TabWindow &window)
{
    QStringList titles;
    if (const BWWindowTabBar *bar = window.windowTabBar())
        for (int index = 0; index < bar->count(); ++index)
            titles.append(bar->tabText(index));
    return titles;
}

TEST(WindowTabGroup, OpenCloseMoveAndSelectKeepOrderFrameAndBars)
{
    std::map<QString, std::unique_ptr<TabWindow>> windows;
    for (const char *name : {"A", "B", "C", "D"})
        windows[QString::fromLatin1(name)] = std::make_unique<TabWindow>(QString::fromLatin1(name));
    TabWindow &a = *windows[QStringLiteral("A")];
    a.setGeometry(100, 120, 400, 300);
    a.show();
    enum class Step { AddAbove, AddBelow, Close, Move, Show, Select };
    struct Case {
        const char *name;
        Step step;
        const char *window;
        const char *other;  // the host, or the index moved to
        QStringList order;  // of A's group; empty when A stands alone
        const char *selected;
    };
    const Case cases[] = {
        {"B after A", Step::AddAbove, "B", "A", {"A", "B"}, "A"},
        {"C before B", Step::AddBelow, "C", "B", {"A", "C", "B"}, "A"},
        {"D after A", Step::AddAbove, "D", "A", {"A", "D", "C", "B"}, "A"},
        {"showing a tab selects it", Step::Show, "C", nullptr, {"A", "D", "C", "B"}, "C"},
        {"moving a tab", Step::Move, "0", "3", {"D", "C", "B", "A"}, "C"},
        {"choosing a tab", Step::Select, "B", nullptr, {"D", "C", "B", "A"}, "B"},
        {"closing the selected tab selects the next", Step::Close, "B", nullptr, {"D", "C", "A"}, "A"},
        {"closing the last tab selects the one before", Step::Close, "A", nullptr, {"D", "C"}, "C"},
        {"closing down to one tab ends the group", Step::Close, "C", nullptr, {}, nullptr},
    };
    for (const Case &c : cases) {
        QWidget *window = c.step == Step::Move ? nullptr : windows[QString::fromLatin1(c.window)].get();
        switch (c.step) {
        case Step::AddAbove:
        case Step::AddBelow:
            BWWindowTabGroup::addTabbedWindow(windows[QString::fromLatin1(c.other)].get(), window,
                                              c.step == Step::AddAbove);
            break;
        case Step::Close:
            window->close();
            break;
        case Step::Move:
            BWWindowTabGroup::groupOf(&a)->moveTab(QString::fromLatin1(c.window).toInt(),
                                                   QString::fromLatin1(c.other).toInt());
            break;
        case Step::Show:
            window->show();
            break;
        case Step::Select:
            BWWindowTabGroup::groupOf(window)->selectWindow(window);
            break;
        }
        // D stays to the last.
        const QWidget *probe = windows[QString::fromLatin1(c.selected ? c.selected : "D")].get();
        const QList<QWidget *> tabbed = BWWindowTabGroup::tabbedWindows(probe);
        if (c.order.isEmpty()) {
            EXPECT_TRUE(tabbed.isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(Titles(tabbed), c.order) << c.name;
        const QWidget *selected = windows[QString::fromLatin1(c.selected)].get();
        EXPECT_EQ(BWWindowTabGroup::groupOf(probe)->selectedWindow(), selected) << c.name;
        for (QWidget *tab : tabbed) {
            auto *tabWindow = static_cast<TabWindow *>(tab);
            // Only the selected tab shows, in the group's one frame, and every tab's bar lists the group.
            EXPECT_EQ(tab->isVisible(), tab == selected) << c.name << " " << qPrintable(tab->windowTitle());
            EXPECT_EQ(BarTitles(*tabWindow), c.order) << c.name;
            EXPECT_EQ(tabWindow->windowTabBar()->currentIndex(), tabbed.indexOf(selected)) << c.name;
        }
        EXPECT_EQ(selected->geometry(), QRect(100, 120, 400, 300)) << c.name;
    }
    // The last window left stands alone, shown, without a bar.
    EXPECT_EQ(windows[QStringLiteral("D")]->windowTabBar(), nullptr);
    EXPECT_TRUE(windows[QStringLiteral("D")]->isVisible());
}

TEST(WindowTabGroup, DestroyedTabsLeaveTheGroup)
{
    TabWindow a(QStringLiteral("A"));
    auto b = std::make_unique<TabWindow>(QStringLiteral("B"));
    auto c = std::make_unique<TabWindow>(QStringLiteral("C"));
    a.show();
    BWWindowTabGroup::addTabbedWindow(&a, b.get(), true);
    BWWindowTabGroup::addTabbedWindow(b.get(), c.get(), true);
    b.reset();
    EXPECT_EQ(Titles(BWWindowTabGroup::tabbedWindows(&a)), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(BarTitles(a), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    c.reset();
    EXPECT_TRUE(BWWindowTabGroup::tabbedWindows(&a).isEmpty());
    EXPECT_EQ(a.windowTabBar(), nullptr);
}

// A manager's save at quit and its load at the next launch, in a
// preferences folder of its own.
class WindowTabState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        environment.set("XDG_CONFIG_HOME", folder.path());
        previousIdentifier = BundleIdentifier();
        SetBundleIdentifier(QStringLiteral("com.harrowfen.quilo"));
        manager.setClient(&client);
        manager.setTabOverride(BWWindowTabManager::AlwaysTab);
    }
    void TearDown() override
    {
        manager.setClient(nullptr);
        manager.setTabOverride(BWWindowTabManager::FollowDesktop);
        SetBundleIdentifier(previousIdentifier);
    }

    TabWindow &open(const QString &path)
    {
        windows.push_back(std::make_unique<TabWindow>(path));
        client.windows[path] = windows.back().get();
        return *windows.back();
    }
    // What launch does for each reopened file, in the order given.
    void reopen(const QStringList &paths)
    {
        for (const QString &path : paths) {
            TabWindow &window = open(path);
            std::optional<QString> identifier;
            const std::optional<QVariantMap> group = manager.tabDictForFile(path, identifier);
            manager.setTabIdentifier(identifier, &window);
            if (group)
                manager.assignWindow(&window, *group, identifier, path);
        }
    }
    void closeAll()
    {
        windows.clear();
        client.windows.clear();
    }

    QTemporaryDir folder;
    ScopedEnvironment environment;
    QString previousIdentifier;
    Client client;
    BWWindowTabManager &manager = BWWindowTabManager::sharedInstance();
    std::vector<std::unique_ptr<TabWindow>> windows;
};

TEST_F(WindowTabState, GroupsComeBackInSavedOrderWhateverOrderTheFilesReopen)
{
    BWPreferences store;
    // Group [b, a, c] with c in front, and d alone.
    TabWindow &a = open(QStringLiteral("/n/a"));
    TabWindow &b = open(QStringLiteral("/n/b"));
    TabWindow &c = open(QStringLiteral("/n/c"));
    TabWindow &d = open(QStringLiteral("/n/d"));
    b.setGeometry(50, 60, 700, 500);
    b.show();
    BWWindowTabGroup::addTabbedWindow(&b, &a, true);
    BWWindowTabGroup::addTabbedWindow(&a, &c, true);
    c.show();
    d.setGeometry(900, 60, 300, 200);
    d.show();
    manager.prepareToSaveState();
    for (TabWindow *window : {&a, &b, &c, &d})
        manager.registerWindowTab(window, window->windowTitle());
    manager.saveStateToPrefs(store);
    store.finishWriting();
    BWPreferences restarted;
    const QVariantList saved = restarted.arrayForKey(BWWindowTabManager::kPreferencesKey).value_or(QVariantList());
    ASSERT_EQ(saved.size(), 2);
    const QVariantMap group = saved[0].toMap();
    EXPECT_EQ(group.value(QStringLiteral("paths")).toStringList(),
              (QStringList{QStringLiteral("/n/b"), QStringLiteral("/n/a"), QStringLiteral("/n/c")}));
    EXPECT_EQ(group.value(QStringLiteral("active")).toString(), QStringLiteral("/n/c"));
    // The content below the bar.
    EXPECT_EQ(ExactRectFromText(group.value(QStringLiteral("frame")).toString()),
              QRectF(50, 60 + BWWindowTabBar::kHeight, 700, 500 - BWWindowTabBar::kHeight));
    EXPECT_EQ(saved[1].toMap().value(QStringLiteral("paths")).toStringList(), QStringList{QStringLiteral("/n/d")});
    closeAll();

    struct Case {
        const char *name;
        QStringList reopened;
        QStringList order;
    };
    const Case cases[] = {
        {"saved order", {"/n/b", "/n/a", "/n/c"}, {"/n/b", "/n/a", "/n/c"}},
        {"reversed", {"/n/c", "/n/a", "/n/b"}, {"/n/b", "/n/a", "/n/c"}},
        {"middle first", {"/n/a", "/n/c", "/n/b"}, {"/n/b", "/n/a", "/n/c"}},
        {"first file gone", {"/n/c", "/n/a"}, {"/n/a", "/n/c"}},
    };
    for (const Case &c : cases) {
        manager.loadWindowTabDicts(restarted);
        reopen(c.reopened + QStringList{QStringLiteral("/n/d")});
        const QWidget *first = client.windowForFile(c.reopened.first());
        EXPECT_EQ(Titles(BWWindowTabGroup::tabbedWindows(first)), c.order) << c.name;
        // The saved content rectangle with the bar above it.
        EXPECT_EQ(first->geometry(), QRect(50, 60, 700, 500)) << c.name;
        const QWidget *alone = client.windowForFile(QStringLiteral("/n/d"));
        EXPECT_TRUE(BWWindowTabGroup::tabbedWindows(alone).isEmpty()) << c.name;
        EXPECT_EQ(alone->geometry(), QRect(900, 60, 300, 200)) << c.name;
        manager.restoreFrontmostTabbedWindows();
        EXPECT_TRUE(manager.windowTabDicts()->isEmpty()) << c.name;
        closeAll();
    }
}

TEST_F(WindowTabState, TwoGroupsOfOneIdentifierAreSavedApart)
{
    BWPreferences store;
    TabWindow &a = open(QStringLiteral("/n/a"));
    TabWindow &b = open(QStringLiteral("/n/b"));
    TabWindow &c = open(QStringLiteral("/n/c"));
    TabWindow &d = open(QStringLiteral("/n/d"));
    BWWindowTabGroup::addTabbedWindow(&a, &b, true);
    BWWindowTabGroup::addTabbedWindow(&c, &d, true);
    manager.prepareToSaveState();
    for (TabWindow *window : {&a, &c, &b, &d})
        manager.registerWindowTab(window, window->windowTitle());
    manager.saveStateToPrefs(store);
    store.finishWriting();
    BWPreferences restarted;
    const QVariantList saved = restarted.arrayForKey(BWWindowTabManager::kPreferencesKey).value_or(QVariantList());
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].toMap().value(QStringLiteral("paths")).toStringList(),
              (QStringList{QStringLiteral("/n/a"), QStringLiteral("/n/b")}));
    EXPECT_EQ(saved[1].toMap().value(QStringLiteral("paths")).toStringList(),
              (QStringList{QStringLiteral("/n/c"), QStringLiteral("/n/d")}));
    // Loading forgets what only meant something in the process that saved.
    manager.loadWindowTabDicts(restarted);
    for (const QVariant &entry : *manager.windowTabDicts()) {
        EXPECT_FALSE(entry.toMap().contains(QStringLiteral("tab")));
        EXPECT_FALSE(entry.toMap().contains(QStringLiteral("group")));
    }
    manager.restoreFrontmostTabbedWindows();
}

TEST_F(WindowTabState, NothingSavedLeavesTheStoredGroupsAlone)
{
    BWPreferences store;
    manager.prepareToSaveState();
    manager.registerWindowTab(&open(QStringLiteral("/n/a")), QString());
    manager.saveStateToPrefs(store);
    EXPECT_FALSE(store.writingDict().contains(BWWindowTabManager::kPreferencesKey));
}

TEST_F(WindowTabState, ANewWindowJoinsTheFrontWindowAsTabbingAndAltSay)
{
    struct Case {
        const char *name;
        int32_t tabOverride;
        bool altHeld;
        bool launching;
        bool joins;
    };
    const Case cases[] = {
        {"always", BWWindowTabManager::AlwaysTab, false, false, true},
        {"always, Alt opens it alone", BWWindowTabManager::AlwaysTab, true, false, false},
        {"on request, Alt not held", BWWindowTabManager::FollowRequest, false, false, false},
        {"on request, Alt held", BWWindowTabManager::FollowRequest, true, false, true},
        {"on request, Alt held while launching counts for nothing", BWWindowTabManager::FollowRequest, true, true,
         false},
        {"as the desktop prefers, which is on request", BWWindowTabManager::FollowDesktop, false, false, false},
        {"as the desktop prefers, Alt held", BWWindowTabManager::FollowDesktop, true, false, true},
    };
    for (const Case &c : cases) {
        manager.setTabOverride(c.tabOverride);
        client.isLaunching = c.launching;
        TabWindow &front = open(QStringLiteral("/n/front"));
        front.show();
        front.activateWindow();
        QApplication::processEvents();
        // The modifiers as the window system last reported them.
        if (c.altHeld)
            QTest::keyPress(front.windowHandle(), Qt::Key_Alt, Qt::AltModifier);
        TabWindow &added = open(QStringLiteral("/n/new"));
        std::optional<QString> identifier;
        EXPECT_FALSE(manager.tabDictForFile(QStringLiteral("/n/new"), identifier)) << c.name;
        if (c.altHeld)
            QTest::keyRelease(front.windowHandle(), Qt::Key_Alt, Qt::NoModifier);
        EXPECT_EQ(identifier.has_value(), c.joins) << c.name;
        EXPECT_EQ(manager.canTabWindows(), c.tabOverride == BWWindowTabManager::AlwaysTab) << c.name;
        manager.setTabIdentifier(identifier, &added);
        added.show();
        EXPECT_EQ(BWWindowTabGroup::tabbedWindows(&front).contains(&added), c.joins) << c.name;
        // Joined, the new tab is the one in front.
        EXPECT_EQ(front.isVisible(), !c.joins) << c.name;
        closeAll();
    }
    client.isLaunching = false;
}

} // namespace BWWindowTabManagerTests
