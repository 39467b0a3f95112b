/*
 * Tests the notices of the workbench's messages pane: first the table of button titles for each
 * lock reason, then the pane in a real window. That second test locks a page, reports large
 * backups, opens the pane and presses the button it finds there. The pane's list of types is the
 * measure throughout, shrinking from two notices to one and then to none.
 */
#include "WindowControllerFixture.h"

#include "Core/backups.h"
#include "FormatPanelControllers/NBMessagePanels.h"
#include "Model/NBLocks.h"
#include "Views/NBWorkbenchMessageVC.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Resets the global backup usage after each test and gives access to the pane now open in the
// workbench.
class WindowMessagesTest : public WindowControllerTest
{
protected:
    void TearDown() override
    {
        SetBackupUsage(0);
        WindowControllerTest::TearDown();
    }
    static NBWorkbenchMessageVC *messagesPane(NBWindowController &controller)
    {
        // The result is null when the workbench shows some other pane, so callers check it before
        // use.
        return qobject_cast<NBWorkbenchMessageVC *>(controller.workbench()->currentController());
    }
};

} // namespace

// What the lock notice offers for each reason a page can't be changed.
TEST(NBMessageLockTest, EachLockReasonHasItsFix)
{
    // An empty title means the notice has no button, as for a backup copy or the help notebook.
    const struct {
        int32_t reason;
        const char *button;
    } cases[] = {
        {kLockReasonBackupCopy, ""},          {kLockReasonFileLocked, "Show in Folder"},
        {kLockReasonHelpNotebook, ""},        {kLockReasonUserLocked, "Unlock Notebook"},
        {kLockReasonMissingFiles, "Save As"}, {kLockReasonPassword, "Give Password"},
        {kLockReasonNoPermission, "Save As"}, {kLockReasonPageLocked, "Unlock Page"},
        {kLockReasonSectionPassword, "Give Password"}, {kLockReasonSectionLocked, "Unlock Section"},
    };
    for (const auto &test : cases)
        EXPECT_EQ(NBMessageLockVC::buttonTitleForReason(test.reason), QString::fromLatin1(test.button)) << test.reason;
}

// A locked page with large backups shows two notices, the lock first; its
// button unlocks the page and the notice goes; with nothing to say the pane
// has no levels.
TEST_F(WindowMessagesTest, TheLockNoticeUnlocksThePage)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Messages"), {1});
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    page->setLocked(true);
    // The backup notice is set up by both the usage and the notebook's message mask, before the
    // window is shown.
    SetBackupUsage(600000000);
    notebook->addMessageMask(kMessageBackupSpace);
    NBWindowController *window = show(*notebook);
    window->window()->show();
    window->loadPage(page);
    window->setWorkbenchFunction(kWorkbenchMessages, false);
    window->setWorkbenchOpen(true);
    NBWorkbenchMessageVC *pane = messagesPane(*window);
    ASSERT_TRUE(pane);
    // The workbench opens with a short animation.
    QTest::qWait(600);
    EXPECT_EQ(pane->types(), (std::vector<int32_t>{kMessageLock, kMessageBackupSpace}));
    // Levels count from 0 in the order of types(), so level 1 is the backup notice below the lock.
    EXPECT_EQ(pane->propertyView()->levelName(1), QStringLiteral("Large Backups"));

    bool lockTold = false;
    for (QLabel *label : pane->findChildren<QLabel *>())
        lockTold = lockTold || label->text() == LockReasonDescription(kLockReasonPageLocked);
    EXPECT_TRUE(lockTold);
    QPushButton *unlock = nullptr;
    // isVisibleTo asks whether the button would show if the pane did, which passes over buttons
    // that are hidden inside the pane.
    for (QPushButton *button : pane->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Unlock Page") && button->isVisibleTo(pane))
            unlock = button;
    ASSERT_TRUE(unlock);
    bool shown = false;
    for (QLabel *label : pane->findChildren<QLabel *>())
        shown = shown || label->text().contains(QStringLiteral("exceed"));
    EXPECT_TRUE(shown);
    unlock->click();
    QApplication::processEvents();
    EXPECT_FALSE(page->locked());
    EXPECT_EQ(page->lockReason(), kLockReasonNone);
    EXPECT_EQ(pane->types(), (std::vector<int32_t>{kMessageBackupSpace}));

    notebook->subtractMessageMask(kMessageBackupSpace);
    // The test posts the change itself after clearing the mask, so that the pane reads its notices
    // again.
    platform::Center().postNotification(QStringLiteral("hfquilo.messagesChange"));
    EXPECT_TRUE(pane->types().empty());
    EXPECT_EQ(pane->numberOfLevelsInPropertyView(*pane->propertyView()), 0u);
}
