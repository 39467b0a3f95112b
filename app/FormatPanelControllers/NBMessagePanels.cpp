/*
 * Builds the notice panels and carries out what their buttons offer. The base class lays out a
 * label and a hidden button and sends each click to the virtual act(), which the subclasses
 * override. Notices with a fixed message fill in their texts in awakeFromNib(), while the lock and
 * shared-notebook notices write theirs in selectionChanged() from what the window shows. The lock
 * notice takes both the button's title and its action from one table, keyed by lock reason, and
 * remembers the reason between selectionChanged() and act().
 */
#include "FormatPanelControllers/NBMessagePanels.h"

#include "DialogControllers/NBSyncDialog.h"
#include "Controllers/NBAppController.h"
#include "Controllers/NBWindowController.h"
#include "Core/backups.h"
#include "DialogControllers/NBBackupDialog.h"
#include "Model/NBLocks.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "Views/NBPageView.h"
#include "Workspace.h"
#include "bwFileSizes.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What the lock notice's button does, by lock reason.
enum class LockFix { None, ShowFile, UnlockNotebook, SaveAs, NotebookPassword, UnlockPage, SectionPassword,
                     UnlockSection };

// One lock reason with the button title it shows and the action that title promises.
struct LockFixRow {
    int32_t reason;
    const char *title;
    LockFix fix;
};

// Title and action stand in the same row so that the button can't offer one thing and do another.
// A reason without a row gets no button.
constexpr LockFixRow kLockFixes[] = {
    {kLockReasonFileLocked, "Show in Folder", LockFix::ShowFile},
    {kLockReasonUserLocked, "Unlock Notebook", LockFix::UnlockNotebook},
    {kLockReasonMissingFiles, "Save As", LockFix::SaveAs},
    {kLockReasonNoPermission, "Save As", LockFix::SaveAs},
    {kLockReasonPassword, "Give Password", LockFix::NotebookPassword},
    {kLockReasonPageLocked, "Unlock Page", LockFix::UnlockPage},
    {kLockReasonSectionPassword, "Give Password", LockFix::SectionPassword},
    {kLockReasonSectionLocked, "Unlock Section", LockFix::UnlockSection},
};

// Finds the row by linear search; null means that nothing can be done about the reason, and both
// callers test for it.
const LockFixRow *FixForReason(int32_t reason)
{
    for (const LockFixRow &row : kLockFixes)
        if (row.reason == reason)
            return &row;
    return nullptr;
}

} // namespace

QWidget *NBMessageBaseVC::loadView()
{
    // The view is made without a parent and handed to the caller; the label and the button are its
    // children and are deleted with it.
    auto *view = new QWidget;
    m_messageField = new QLabel(view);
    m_messageField->setWordWrap(true);
    m_messageField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_actionButton = new QPushButton(view);
    // Stays hidden until a subclass gives it a title, since the base act() does nothing.
    m_actionButton->hide();
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->addWidget(m_messageField);
    layout->addWidget(m_actionButton, 0, Qt::AlignRight);
    // The call is virtual, so one connection serves every subclass. With the panel as context
    // object, the connection ends when the panel is destroyed.
    connect(m_actionButton, &QPushButton::clicked, this, [this] { act(); });
    return view;
}

std::shared_ptr<NBPage> NBMessageBaseVC::shownPage() const
{
    // A panel may have no window controller, and a window no page view; either way the result is a
    // null page, which callers must test for.
    NBPageView *pageView = windowController() ? windowController()->pageView() : nullptr;
    return pageView ? pageView->page() : nullptr;
}

NBNotebook *NBMessageBaseVC::shownNotebook() const
{
    return windowController() ? windowController()->notebook() : nullptr;
}

QString NBMessageLockVC::buttonTitleForReason(int32_t reason)
{
    // The empty string for an unknown reason is what makes selectionChanged() hide the button.
    const LockFixRow *row = FixForReason(reason);
    return row ? QString::fromLatin1(row->title) : QString();
}

void NBMessageLockVC::selectionChanged(const platform::Notification *)
{
    const std::shared_ptr<NBPage> page = shownPage();
    // No page counts as not locked, so the notice doesn't keep the reason of a page that is gone.
    const int32_t reason = page ? page->lockReason() : kLockReasonNone;
    // Going from one page to another with the same reason leaves the texts alone. The remembered
    // reason starts at -1, a value meant to differ from the first one read.
    if (reason == m_lockReason)
        return;
    m_lockReason = reason;
    messageField()->setText(LockReasonDescription(reason));
    const QString title = buttonTitleForReason(reason);
    actionButton()->setText(title);
    // The title decides visibility, so a button left from an earlier reason disappears when the
    // new one has no row.
    actionButton()->setVisible(!title.isEmpty());
}

void NBMessageLockVC::act()
{
    // Uses the reason the panel last displayed, not a fresh one from the page, so the action
    // matches the title the user clicked.
    const LockFixRow *row = FixForReason(m_lockReason);
    const std::shared_ptr<NBPage> page = shownPage();
    NBNotebook *notebook = shownNotebook();
    // A notebook can only come from a window controller, so past this test windowController() is
    // not null and the password case can use it directly.
    if (!row || !page || !notebook)
        return;
    // May be null; only the section unlock uses it, and tests it first.
    NBSection *section = page->section();
    switch (row->fix) {
    case LockFix::None:
        break;
    case LockFix::ShowFile:
        // The beep is the only sign to the user that the folder could not be shown.
        if (!platform::RevealInFolder(notebook->notebookPath()))
            platform::SystemBeep();
        break;
    case LockFix::UnlockNotebook:
        notebook->setLockedForUI(false);
        break;
    case LockFix::SaveAs:
        if (NBAppController *application = NBAppController::current())
            application->doSavePanelForNew(false, false);
        break;
    case LockFix::NotebookPassword:
    case LockFix::SectionPassword:
        // The window asks for whichever password guards the page.
        platform::Center().postNotification(QStringLiteral("hfquilo.needPassword"), windowController()->notice(),
                                            {{QStringLiteral("guid"), page->guid()}});
        break;
    case LockFix::UnlockPage:
        page->setLockedForUI(false);
        break;
    case LockFix::UnlockSection:
        if (section)
            section->setLockedForUI(false);
        break;
    }
    // An unlocked page takes its notice away.
    if (row->fix == LockFix::UnlockNotebook || row->fix == LockFix::UnlockPage || row->fix == LockFix::UnlockSection)
        platform::Center().postNotification(QStringLiteral("hfquilo.messagesChange"));
}

void NBMessageNotebookBackupVC::awakeFromNib()
{
    // The setters below write to the label and button that loadView() makes; both pointers are
    // null before it has run.
    NBMessageBaseVC::awakeFromNib();
    messageField()->setText(QStringLiteral("This notebook has not been backed up for more than a month. You can "
                                           "look at its backups, open one or delete old ones."));
    actionButton()->setText(QStringLiteral("Manage Backups"));
    actionButton()->show();
}

void NBMessageNotebookBackupVC::act()
{
    NBBackupDialog::selectBackup();
}

void NBMessageGlobalBackupVC::awakeFromNib()
{
    // The parent sets the button's title and shows it; only the message is then replaced, so this
    // call must come first. The click still runs the inherited act() and opens the same dialog.
    // The size is read once here and does not follow later changes.
    NBMessageNotebookBackupVC::awakeFromNib();
    messageField()->setText(QStringLiteral("The backup files automatically created by Wenlow Quilo exceed %1.\n\nYou "
                                           "can free up some disk space by deleting old or unused backups.")
                                .arg(FileSizeString(BackupUsage())));
}

void NBMessageCompressVC::awakeFromNib()
{
    NBMessageBaseVC::awakeFromNib();
    messageField()->setText(QStringLiteral("The notebook file holds much unused space. Compacting writes it anew "
                                           "without it."));
    // The title is fixed, so the button is shown at once and not from selectionChanged().
    actionButton()->setText(QStringLiteral("Compact"));
    actionButton()->show();
}

void NBMessageCompressVC::act()
{
    // The save belongs to the window, so a panel without one does nothing.
    NBWindowController *controller = windowController();
    if (!controller)
        return;
    // The save is called before the change notice is posted, so listeners hear of it after that
    // call.
    controller->fullSave();
    NotifyNotebookChange(controller->notebook(), nullptr, QStringLiteral("lmb.selectionPriorityChange"), false);
}

void NBMessageSharedVC::awakeFromNib()
{
    // Only the button is set up here; the message names a path that depends on the notebook and
    // waits for selectionChanged().
    NBMessageBaseVC::awakeFromNib();
    actionButton()->setText(QStringLiteral("Sync Status\u2026"));
    actionButton()->show();
}

void NBMessageSharedVC::act()
{
    NBSyncDialog::showSyncStatus();
}

void NBMessageSharedVC::selectionChanged(const platform::Notification *)
{
    NBNotebook *notebook = shownNotebook();
    // The text depends on the notebook alone, so page changes within it cost nothing. Without a
    // notebook the last text stays.
    if (!notebook || notebook->guid() == m_notebookGuid)
        return;
    m_notebookGuid = notebook->guid();
    // A path not yet known is shown as a placeholder, so the message never ends in an empty line.
    const QString master = notebook->lastKnownPath().isEmpty() ? QStringLiteral("<Unknown>")
                                                               : notebook->lastKnownPath();
    messageField()->setText(QStringLiteral("This is your copy of the shared notebook at:\n%1").arg(master));
}
