#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "ManagerFixture.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTagManager.h"

#include <QStringList>

// The page history the application keeps of edited pages, over the test's
// own manager and preferences; notebooks open without windows.
class PageHistoryTest : public ManagerTest
{
protected:
    // A notebook with one section of the page count, each page ready to be edited.
    std::shared_ptr<NBNotebook> notebookWithPages(const QString &name, int pages)
    {
        std::shared_ptr<NBNotebook> notebook = makeNotebook(notebookPath(name));
        if (!notebook)
            return nullptr;
        auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
        for (int page = int(section->children().size()); page < pages; ++page)
            section->createPage(QString(), QStringLiteral("P%1").arg(page), true);
        for (const std::shared_ptr<NBElement> &page : section->children())
            std::static_pointer_cast<NBPage>(page)->setReady(true);
        return notebook;
    }
    static std::shared_ptr<NBPage> pageAt(NBNotebook &notebook, size_t index)
    {
        return std::dynamic_pointer_cast<NBPage>(notebook.children().front()->children().at(index));
    }
    // An edit as the page announces it: at idle time.
    static void edit(NBPage &page)
    {
        page.setDirty(true);
        runIdle();
    }
    QStringList historyGuids() const
    {
        QStringList guids;
        for (const QVariant &entry : controller.pageEditHistory())
            guids.append(entry.toMap().value(QStringLiteral("guid")).toString());
        return guids;
    }

    NBPrefController preferencesController{preferences};
    NBTagManager tags{preferences};
    NBAppController controller{&manager, &preferencesController, &tags};
};

// Editing A, B, then A again makes A the newest; editing the newest page
// changes nothing, and a record moved keeps the names it was made with.
TEST_F(PageHistoryTest, AnEditedPageBecomesTheNewest)
{
    const std::shared_ptr<NBNotebook> notebook = notebookWithPages(QStringLiteral("Diary"), 2);
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> a = pageAt(*notebook, 0);
    const std::shared_ptr<NBPage> b = pageAt(*notebook, 1);
    edit(*a);
    edit(*b);
    EXPECT_EQ(historyGuids(), QStringList({a->guid(), b->guid()}));
    edit(*b);
    EXPECT_EQ(historyGuids(), QStringList({a->guid(), b->guid()}));

    const QString firstName = a->name();
    a->setName(QStringLiteral("Renamed"));
    edit(*a);
    ASSERT_EQ(historyGuids(), QStringList({b->guid(), a->guid()}));
    EXPECT_EQ(controller.pageEditHistory().last().toMap().value(QStringLiteral("page_name")).toString(), firstName);
    // Quitting writes the records with the names of the day.
    controller.refreshPageEditHistory();
    EXPECT_EQ(controller.pageEditHistory().last().toMap().value(QStringLiteral("page_name")).toString(),
              QStringLiteral("Renamed"));

    // An edit notice of a page that is gone leaves the history alone.
    controller.noteRecentPageEdit(QStringLiteral("00000000-0000-0000-0000-000000000000"));
    EXPECT_EQ(historyGuids(), QStringList({b->guid(), a->guid()}));
}

// The history is written to the preferences file in clear: no page under a
// password enters it, whether the password is the section's or the
// notebook's, given or not, nor a page of a locked notebook.
TEST_F(PageHistoryTest, PagesUnderAPasswordStayOut)
{
    enum class Protection { SectionPassword, UnlockedSectionPassword, NotebookPassword, UnlockedNotebookPassword,
                            LockedNotebook };
    for (const Protection protection :
         {Protection::SectionPassword, Protection::UnlockedSectionPassword, Protection::NotebookPassword,
          Protection::UnlockedNotebookPassword, Protection::LockedNotebook}) {
        SCOPED_TRACE(int(protection));
        const std::shared_ptr<NBNotebook> notebook =
            notebookWithPages(QStringLiteral("Guarded%1").arg(int(protection)), 1);
        ASSERT_TRUE(notebook);
        const std::shared_ptr<NBPage> page = pageAt(*notebook, 0);
        NBSection &section = *page->section();
        switch (protection) {
        case Protection::SectionPassword:
        case Protection::UnlockedSectionPassword:
            section.setPassword(QStringLiteral("hash"));
            section.setPasswordUnlocked(protection == Protection::UnlockedSectionPassword);
            break;
        case Protection::NotebookPassword:
        case Protection::UnlockedNotebookPassword:
            notebook->setPassword(QStringLiteral("hash"));
            notebook->setPasswordUnlocked(protection == Protection::UnlockedNotebookPassword);
            break;
        case Protection::LockedNotebook:
            notebook->setLocked(true);
            break;
        }
        controller.noteRecentPageEdit(page->guid());
        EXPECT_TRUE(controller.pageEditHistory().isEmpty());
    }
}

// The history keeps the larger of 100 records and the count of recent pages
// the menu shows, dropping the oldest.
TEST_F(PageHistoryTest, TheHistoryKeepsAtLeastAHundredRecords)
{
    const std::shared_ptr<NBNotebook> notebook = notebookWithPages(QStringLiteral("Long"), 1);
    ASSERT_TRUE(notebook);
    const QString edited = pageAt(*notebook, 0)->guid();
    for (const uint64_t shown : {uint64_t(10), uint64_t(150)}) {
        SCOPED_TRACE(shown);
        preferencesController.setCountOfRecentPages(shown);
        const qsizetype kept = qsizetype(std::max<uint64_t>(100, shown));
        QVariantList history;
        for (qsizetype index = 0; index < kept; ++index)
            history.append(QVariantMap{{QStringLiteral("guid"), QStringLiteral("old-%1").arg(index)}});
        controller.setPageEditHistory(history);
        controller.noteRecentPageEdit(edited);
        ASSERT_EQ(controller.pageEditHistory().size(), kept);
        EXPECT_EQ(controller.pageEditHistory().first().toMap().value(QStringLiteral("guid")).toString(),
                  QStringLiteral("old-1"));
        EXPECT_EQ(historyGuids().last(), edited);
    }
}
