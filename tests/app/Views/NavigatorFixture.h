#pragma once

#include "Views/NBNavigationBar.h"

#include "PageViewFixture.h"
#include "bwAppearance.h"

#include <QImage>

#include <gtest/gtest.h>

// The navigator in the tests: a notebook in memory whose page view (inside
// its scroll view, with a window controller that records what it is told)
// shows the current page, and a navigator of it standing alone.

// The navigator with its state open to the tests, which set the drag and
// animation state as the interaction and toggleSection do.
class NavigatorProbe : public Q4NavigationView
{
public:
    using Q4NavigationView::Q4NavigationView;
    using Q4NavigationView::m_animatingPagesHeight;
    using Q4NavigationView::m_dragElementType;
    using Q4NavigationView::m_draggingCount;
    using Q4NavigationView::m_dragToIndex;
    using Q4NavigationView::m_mode;
    using Q4NavigationView::m_openingSection;
    using Q4NavigationView::m_openProgress;
    using Q4NavigationView::m_selectedIndex;

    // Lays the tabs out and draws the whole view.
    QImage picture()
    {
        updateNavigator(true, false);
        QImage image(size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        render(&image);
        return image;
    }
};

class NavigatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NBPrefController &preferences = TestPreferences();
        preferences.setSeriousLook(false);
        preferences.setSmallNavigator(false);
        preferences.setSectionColorScheme(0);
        preferences.setOverrideColor(false);
        preferences.setNavHighlightColor(std::nullopt);
        ApplyAppearance(false);
        Q4NavigationView::setNavigatorFont();
        notebook->setName(QStringLiteral("Notebook"));
        notebook->setStorage(&storage);
        notebook->setWindowController(&owner);
        pageView = new NBPageView(&owner);
        owner.view = pageView;
        scrollView.setWidget(pageView);
        navigator.resize(220, 400);
        navigator.setNotebook(notebook.get());
    }
    void TearDown() override
    {
        RunIdleNotices();
        ApplyAppearance(false);
        TestPreferences().setSeriousLook(false);
        TestPreferences().setSmallNavigator(false);
        Q4NavigationView::setNavigatorFont();
    }

    // A section of the colour at the end of the notebook, with pages named
    // "<section name>.<n>".
    std::shared_ptr<NBSection> addSection(const QString &name, int64_t colorIndex, int pages)
    {
        auto section = std::make_shared<NBSection>();
        section->setName(name);
        section->setColorIndex(colorIndex);
        section->setParent(notebook);
        notebook->children().push_back(section);
        notebook->registerElement(section);
        for (int index = 0; index < pages; ++index)
            addPage(*section, QStringLiteral("%1.%2").arg(name).arg(index));
        return section;
    }
    std::shared_ptr<NBPage> addPage(NBSection &section, const QString &name)
    {
        auto page = std::make_shared<NBPage>();
        page->setName(name);
        page->setSize(QSizeF(600, 800));
        page->setParent(section.shared_from_this());
        section.children().push_back(page);
        notebook->registerElement(page);
        return page;
    }
    std::shared_ptr<NBPage> pageAt(size_t section, size_t page) const
    {
        return std::dynamic_pointer_cast<NBPage>(notebook->children().at(section)->children().at(page));
    }
    std::shared_ptr<NBSection> sectionAt(size_t section) const
    {
        return std::dynamic_pointer_cast<NBSection>(notebook->children().at(section));
    }
    void showPage(const std::shared_ptr<NBPage> &page) { pageView->setPage(page); }
    // The element indices of the display rows in order.
    std::vector<int64_t> displayOrder() const
    {
        std::vector<int64_t> order;
        for (int64_t row = 0; row < int64_t(navigator.elements().size()); ++row)
            order.push_back(navigator.tabIndexAdjustedForDrag(row));
        return order;
    }

    TestStorage storage;
    TestPageViewOwner owner;
    std::shared_ptr<NBNotebook> notebook =
        std::make_shared<NBNotebook>(QStringLiteral("0B00C000-0000-4000-8000-00000000000A"));
    NBScrollView scrollView;
    NBPageView *pageView = nullptr;
    NavigatorProbe navigator;
};
