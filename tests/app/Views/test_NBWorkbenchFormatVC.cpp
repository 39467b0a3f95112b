#include "Controllers/NBPrefController.h"
#include "LBDocument.h"
#include "Model/NBNotebookNotices.h"
#include "Views/NBFormatDomains.h"
#include "Views/NBWorkbenchFormatVC.h"
#include "Views/NBWorkbenchView.h"

#include "BWPropertyView.h"
#include "BWToolbarSegments.h"
#include "LogCapture.h"
#include "PageViewFixture.h"
#include "TextNoteViewFixture.h"
#include "WorkbenchOwnerFixture.h"

#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

namespace test_NBWorkbenchFormatVCTests {

// A notebook page with real text notes beside a workbench that shows the
// format pane, in a window of its own.
class FormatPaneTest : public WithTextNoteViews<FocusedPageViewTest>
{
protected:
    void SetUp() override
    {
        WithTextNoteViews<FocusedPageViewTest>::SetUp();
        keptOpenStatus = TestPreferences().formatOpenStatus();
        TestPreferences().formatOpenStatus().clear();
        text = addTextNote({40, 60, 240, 40}, QStringLiteral("one two"));
        box = addNote(page, {300, 300, 80, 60}, kNoteTypeImage);
        showFocused(page);
        workbench.resize(260, 600);
        workbench.show();
        workbench.setWorkbenchFunction(kWorkbenchFormat, false);
        RunIdleNotices();
    }
    void TearDown() override
    {
        workbench.setWorkbenchFunction(kWorkbenchClosed, false);
        TestPreferences().formatOpenStatus() = keptOpenStatus;
        WithTextNoteViews<FocusedPageViewTest>::TearDown();
    }
    NBWorkbenchFormatVC *pane() const { return qobject_cast<NBWorkbenchFormatVC *>(workbench.currentController()); }
    QStringList tabs() const { return pane()->domainNames(); }
    QString selectedTab() const
    {
        const int64_t index = pane()->domainControl()->selectedTabIndex();
        return index >= 0 && index < tabs().size() ? tabs()[index] : QString();
    }
    QStringList levelNames() const
    {
        QStringList names;
        for (uint64_t level = 0; level < pane()->propertyView()->levelCount(); ++level)
            names.append(pane()->propertyView()->levelName(level));
        return names;
    }
    void clickTab(const QString &title)
    {
        BWToolbarSegments *bar = pane()->domainControl();
        const int64_t index = tabs().indexOf(title);
        ASSERT_GE(index, 0) << title.toStdString();
        double x = 0;
        for (int64_t i = 0; i < index; ++i)
            x += bar->tabWidths()[size_t(i)];
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(x + bar->tabWidths()[size_t(index)] / 2), bar->height() / 2));
    }
    // As a click into the text: other notes are no longer selected.
    void editText()
    {
        pageView->unselectAll();
        viewOf(text)->becomeFirstResponder(0);
        RunIdleNotices();
    }
    void selectBox()
    {
        SelectSingleNote(box.get(), kSelectFocusPage);
        RunIdleNotices();
    }

    TestWorkbenchOwner window{owner};
    NBWorkbenchView workbench{&window};
    std::shared_ptr<NBTextNote> text;
    std::shared_ptr<NBNote> box;
    QVariantMap keptOpenStatus;
};

TEST_F(FormatPaneTest, TheTabsFollowWhatIsSelectedAndEachKindKeepsItsChoice)
{
    ASSERT_TRUE(pane());
    EXPECT_EQ(tabs(), (QStringList{"Page", "Section", "Notebook"}));
    editText();
    EXPECT_EQ(tabs(), (QStringList{"Text", "Paragraph", "Note"}));
    EXPECT_EQ(pane()->document(), text->document());
    clickTab(QStringLiteral("Paragraph"));
    EXPECT_EQ(pane()->domain(), kFormatDomainParagraph);

    selectBox();
    EXPECT_EQ(tabs(), (QStringList{"Note", "Page", "Section", "Notebook"}));
    EXPECT_EQ(pane()->document(), nullptr);
    clickTab(QStringLiteral("Page"));

    editText();
    EXPECT_EQ(selectedTab(), QStringLiteral("Paragraph"));
    selectBox();
    EXPECT_EQ(selectedTab(), QStringLiteral("Page"));
}

// A locked page offers only its basics, where it can be unlocked.
TEST_F(FormatPaneTest, EachDomainShowsItsPanelsUnderTheirTitles)
{
    LogCapture log;
    editText();
    clickTab(QStringLiteral("Paragraph"));
    EXPECT_EQ(pane()->viewIds(), (std::vector<uint32_t>{26, 25, 27, 34}));
    EXPECT_EQ(levelNames(), (QStringList{"Spacing", "Paragraph Color", "Tabs", "Style"}));

    page->setLocked(true);
    pane()->selectionChanged(nullptr);
    EXPECT_EQ(tabs(), (QStringList{"Page", "Section", "Notebook"}));
    clickTab(QStringLiteral("Page"));
    EXPECT_EQ(levelNames(), QStringList{"Page Basics"});
    EXPECT_FALSE(log.hasAssertion(QStringLiteral("Class not found")));
    page->setLocked(false);
}

TEST_F(FormatPaneTest, APanelClosedByHandStaysClosedInTheNextPane)
{
    selectBox();
    clickTab(QStringLiteral("Note"));
    // The image's own panels come first; its file panel starts open.
    ASSERT_EQ(pane()->viewIds(), (std::vector<uint32_t>{9, 7, 13, 11, 14, 3}));
    BWPropertyView *levels = pane()->propertyView();
    ASSERT_TRUE(levels->isLevelOpen(1));
    levels->toggleLevelOpen(1);
    EXPECT_FALSE(levels->isLevelOpen(1));
    EXPECT_EQ(TestPreferences().formatOpenStatus().value(QStringLiteral("FormatNoteFile")), QVariant(false));

    // A new pane reads the preference; an empty window state does not hide it.
    workbench.setWorkbenchFunction(kWorkbenchClosed, false);
    workbench.setWorkbenchFunction(kWorkbenchFormat, false);
    RunIdleNotices();
    clickTab(QStringLiteral("Note"));
    ASSERT_EQ(pane()->viewIds().at(1), 7U);
    EXPECT_FALSE(pane()->propertyView()->isLevelOpen(1));
    EXPECT_TRUE(pane()->propertyView()->isLevelOpen(0));
}

// The ruler's double click on a tab stop: the paragraph domain with its tab
// stops panel, which starts closed, opened and remembered open.
TEST_F(FormatPaneTest, AskingForAPanelShowsItsDomainWithThePanelOpen)
{
    editText();
    pane()->selectDomain(kFormatDomainParagraph, kFormatViewParagraphTabs);
    EXPECT_EQ(pane()->domain(), kFormatDomainParagraph);
    EXPECT_EQ(selectedTab(), QStringLiteral("Paragraph"));
    const auto &views = pane()->viewIds();
    const auto tabsPanel = std::find(views.begin(), views.end(), kFormatViewParagraphTabs);
    ASSERT_NE(tabsPanel, views.end());
    EXPECT_TRUE(pane()->propertyView()->isLevelOpen(uint64_t(tabsPanel - views.begin())));

    // Closed by hand, then asked for in the domain shown: opened again.
    const uint64_t level = uint64_t(tabsPanel - views.begin());
    pane()->propertyView()->toggleLevelOpen(level);
    pane()->selectDomain(kFormatDomainParagraph, kFormatViewParagraphTabs);
    EXPECT_TRUE(pane()->propertyView()->isLevelOpen(level));
    EXPECT_EQ(TestPreferences().formatOpenStatus().value(QStringLiteral("FormatParaTab")), QVariant(true));

    // A domain not offered changes nothing.
    pane()->selectDomain(kFormatDomainTable, kFormatViewNone);
    EXPECT_EQ(pane()->domain(), kFormatDomainParagraph);
}

// Each move of the caret reaches the panels and the text's own checks (the
// spelling of a word the caret left) through the selection notice for the
// document, even when the tabs stay as they are.
TEST_F(FormatPaneTest, ACaretMovePostsTheSelectionNoticeForTheDocument)
{
    editText();
    NoticeRecorder notices(QStringLiteral("lmb.selectionChange"));
    QTest::keyClick(viewOf(text)->textView(), Qt::Key_Right);
    RunIdleNotices();
    ASSERT_FALSE(notices.notices.isEmpty());
    const platform::Notification &last = notices.notices.back();
    EXPECT_EQ(last.object, static_cast<void *>(static_cast<LBDocument *>(text->document())));
    EXPECT_EQ(NotebookOfNotice(last.userInfo), notebook.get());
    EXPECT_EQ(tabs(), (QStringList{"Text", "Paragraph", "Note"}));
}

} // namespace test_NBWorkbenchFormatVCTests
