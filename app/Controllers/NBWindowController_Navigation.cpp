/*
 * Moves the window between pages and sections, keeps its back and forward history, asks for
 * passwords, and shows the selection or the page picker. Steps to a neighbour hand the chosen page
 * to the shared notebook manager. Visits reported to noteRecentPageVisit fill the history that
 * navigate later walks, which is the window's own or the application's depending on a preference.
 * A password request starts in askForPassword and ends in passwordValidated, and m_askingPassword
 * holds off a second request in between.
 */
#include "Controllers/NBWindowController.h"

#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowControllerHost.h"
#include "Controllers/NBWindowToolbarItems.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Views/NBNoteView.h"
#include "Views/NBPagePicker.h"
#include "Views/NBPageView.h"
#include "Views/NBWindow.h"

#include "BWPopoverBaseVC.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"

#include <QCursor>
#include <QDialog>
#include <QTimer>

#include <algorithm>

namespace {

// Set while a step back or forward shows its page, so that the visit the
// page view reports is not recorded again. Main thread only.
bool g_navigating = false;

// After a password was accepted the navigator is redrawn once more this much
// later, when the unlocked names have settled.
constexpr int kPasswordFixDelayMs = 1500;

// The page picker is at least as tall as the window's content less this.
constexpr int kPickerHeightMargin = 32;
// From the toolbar it hangs this far below the top of the page area.
constexpr int kPickerToolbarDrop = 2;

// The index of the child among its parent's children, by identity.
std::optional<size_t> IndexOfChild(const NBElement &parent, const NBElement *child)
{
    const auto &children = parent.children();
    const auto found = std::find_if(children.begin(), children.end(),
                                    [child](const std::shared_ptr<NBElement> &each) { return each.get() == child; });
    if (found == children.end())
        return std::nullopt;
    return size_t(found - children.begin());
}

// Gives the section's first or last page, or null when the section is missing, is empty or holds
// something other than a page at that end.
std::shared_ptr<NBPage> PageAt(const std::shared_ptr<NBElement> &section, bool first)
{
    if (!section || section->children().empty())
        return nullptr;
    return std::dynamic_pointer_cast<NBPage>(first ? section->children().front() : section->children().back());
}

} // namespace

void NBWindowController::loadPage(const std::shared_ptr<NBPage> &page)
{
    if (!page)
        return;
    // The view is given the page before the notice goes out, so observers that ask the view do not
    // find the previous page.
    pageView()->setPage(page);
    platform::Center().postNotification(QStringLiteral("hfquilo.pageChange"), notice(),
                                        {{QStringLiteral("page"), page->guid()}});
}

// An empty guid means the shown page. A guid of another page loads that page instead, and
// keepSelection then plays no part. A guid the notebook does not know ends as a null page, which
// loadPage ignores.
void NBWindowController::reloadPage(const QString &pageGuid, bool keepSelection)
{
    if (!pageGuid.isEmpty() && pageGuid != shownPageGuid()) {
        if (m_notebook)
            loadPage(std::dynamic_pointer_cast<NBPage>(m_notebook->elementForGuid(pageGuid, kElementPage)));
        return;
    }
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page)
        return;
    if (!keepSelection)
        pageView()->unselectAll();
    // Must come before loadPage, because the view is about to be handed the page it already shows.
    page->setForceReload(true);
    loadPage(page);
    platform::Center().postNotification(QStringLiteral("hfquilo.itemRename"), notice(),
                                        {{QStringLiteral("renamedItem"), page->guid()}});
}

void NBWindowController::moveToAdjacentPage(bool next)
{
    const std::shared_ptr<NBPage> page = shownPage();
    const std::shared_ptr<NBElement> section = page ? page->parent() : nullptr;
    const std::optional<size_t> index = section ? IndexOfChild(*section, page.get()) : std::nullopt;
    if (!index || !m_notebook) {
        platform::SystemBeep();
        return;
    }
    const auto &pages = section->children();
    std::shared_ptr<NBPage> chosen;
    // The bounds are tested before the index is changed. The index is unsigned, so stepping back
    // from 0 would otherwise wrap round to a huge value.
    if (next ? *index + 1 < pages.size() : *index > 0) {
        chosen = std::dynamic_pointer_cast<NBPage>(pages[next ? *index + 1 : *index - 1]);
    } else {
        // Past either end: on into the adjacent section, round the notebook;
        // with one section, round the section.
        const auto &sections = m_notebook->children();
        std::shared_ptr<NBElement> target = section;
        if (sections.size() >= 2) {
            const size_t at = IndexOfChild(*m_notebook, section.get()).value_or(0);
            // With three sections, next from index 2 gives 3 % 3 = 0, and back from index 0 gives
            // (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned sum from going below
            // zero.
            target = sections[next ? (at + 1) % sections.size() : (at + sections.size() - 1) % sections.size()];
        }
        // Going forward enters the target at its first page, going back at its last, so the steps
        // read as one continuous run. An empty target gives null and the window stays where it is.
        chosen = PageAt(target, next);
    }
    if (chosen)
        NBNotebookManager::sharedInstance().selectPage(chosen);
}

// Lands on the first page of the neighbouring section in both directions, going round at the ends.
// With fewer than two sections it returns silently, while a shown page whose section cannot be
// found gets a beep.
void NBWindowController::moveToAdjacentSection(bool next)
{
    if (!m_notebook || m_notebook->children().size() < 2)
        return;
    const std::shared_ptr<NBPage> page = shownPage();
    const std::shared_ptr<NBElement> section = page ? page->parent() : nullptr;
    const std::optional<size_t> index = section ? IndexOfChild(*m_notebook, section.get()) : std::nullopt;
    if (!index) {
        platform::SystemBeep();
        return;
    }
    const auto &sections = m_notebook->children();
    const size_t count = sections.size();
    if (const std::shared_ptr<NBPage> first = PageAt(sections[next ? (*index + 1) % count : (*index + count - 1) % count], true))
        NBNotebookManager::sharedInstance().selectPage(first);
}

// The choice is made afresh on every call, so a changed preference takes effect at once. Callers
// should not hold on to the reference across such a change.
NBPageHistory &NBWindowController::history()
{
    return NBPrefController::sharedInstance().globalNav() ? m_host.applicationHistory() : m_navigationStack;
}

void NBWindowController::noteRecentPageVisit(NBPage &page)
{
    if (g_navigating || !m_notebook)
        return;
    // Visits to a scratchpad whose window is hidden stay out of the history, but its last page is
    // still remembered below.
    const bool hiddenScratchpad = m_notebook->notebookType() == kNotebookTypeScratchpad && m_notebook->hideWindow();
    if (!hiddenScratchpad && history().recordVisit({page.guid(), m_notebook->guid()}))
        updateBackButton(false);
    // The notebook is marked dirty only when the last page really changes, so a repeated report of
    // the same page causes no save.
    if (m_notebook->lastPage() != page.guid()) {
        m_notebook->setLastPage(page.guid());
        m_notebook->setDirty(true);
    }
}

// Tab 0 steps back and any higher tab steps forward; a negative index means no tab and is ignored.
void NBWindowController::navigate(int64_t tabIndex)
{
    if (tabIndex < 0)
        return;
    // The test passed to step accepts only entries whose notebook the host can find.
    const std::optional<NBPageHistory::Entry> entry =
        history().step(tabIndex == 0, [this](const NBPageHistory::Entry &each) {
            return m_host.findNotebook(each.notebook) != nullptr;
        });
    if (entry) {
        g_navigating = true;
        NBNotebookManager::sharedInstance().selectPageByGuid(entry->guid);
        g_navigating = false;
    }
    // noteRecentPageVisit returns early while g_navigating is set and so leaves the buttons alone;
    // they are brought up to date here.
    updateBackButton(false);
}

// A call made in answer to the notice passes true, which keeps windows from sending the notice
// back and forth without end.
void NBWindowController::updateBackButton(bool fromNotice)
{
    // The other windows hear of a change of the shared history.
    if (!fromNotice && NBPrefController::sharedInstance().globalNav())
        platform::Center().enqueueNotification(QStringLiteral("hfquilo.updateGNav"), notice());
    if (BWToolbarSegments *navigate = segmentsForGuid(kNavigateToolGuid)) {
        navigate->setEnabledForTab(history().canGoBack(), 0);
        navigate->setEnabledForTab(history().canGoForward(), 1);
    }
}

// When the shared history is on, the window's own is emptied. The shown page is then recorded in
// whichever history now applies, so that it has the current page as an entry.
void NBWindowController::toggleGlobalNav()
{
    if (NBPrefController::sharedInstance().globalNav())
        m_navigationStack.clear();
    if (const std::shared_ptr<NBPage> page = shownPage())
        noteRecentPageVisit(*page);
    updateBackButton(false);
}

void NBWindowController::clearWindowHistory()
{
    m_navigationStack.clear();
}

// ---- Passwords ----

bool NBWindowController::hasAttachedSheet() const
{
    // A pending password request counts as a sheet even before any dialog is visible.
    if (m_askingPassword)
        return true;
    if (!m_window)
        return false;
    const QList<QDialog *> dialogs = m_window->findChildren<QDialog *>();
    return std::any_of(dialogs.begin(), dialogs.end(), [](const QDialog *dialog) {
        return dialog->isVisible() && dialog->windowModality() == Qt::WindowModal;
    });
}

// Acts only when the notice names the page shown here and that page is still in the notebook. An
// open sheet also stops it, so requests do not pile up.
void NBWindowController::askForPassword(const platform::Notification &notification)
{
    const std::shared_ptr<NBPage> page = shownPage();
    const QString guid = notification.userInfo.value(QStringLiteral("guid")).toString();
    if (!page || !m_notebook || page->guid() != guid || !m_notebook->elementForGuid(guid, kElementPage) ||
        hasAttachedSheet())
        return;
    NBContainerElement *protecting = nullptr;
    const auto section = std::dynamic_pointer_cast<NBSection>(page->parent());
    // A section with its own password decides the matter: if it is unlocked nothing is asked. The
    // notebook's password is considered only when the section has none.
    if (section && !section->password().isEmpty()) {
        if (section->passwordUnlocked())
            return;
        protecting = section.get();
    } else if (!m_notebook->password().isEmpty() && !m_notebook->passwordUnlocked()) {
        protecting = m_notebook;
    } else {
        return;
    }
    // Set before the host is called, since an answer arriving during that call clears the flag,
    // and setting it afterwards would leave it on.
    m_askingPassword = true;
    m_host.verifyPassword(*protecting, *this);
}

void NBWindowController::passwordValidated(bool valid, const std::optional<QString> &password,
                                           const QString &elementGuid)
{
    // Cleared for every answer, refused ones included, or no later request could get past
    // hasAttachedSheet.
    m_askingPassword = false;
    NBContainerElement *element = nullptr;
    std::shared_ptr<NBElement> section;
    if (m_notebook && m_notebook->guid() == elementGuid) {
        element = m_notebook;
    } else if (m_notebook) {
        // The shared pointer stays in the outer scope, so the section outlives the raw element
        // pointer used below.
        section = m_notebook->elementForGuid(elementGuid, kElementSection);
        element = dynamic_cast<NBContainerElement *>(section.get());
    }
    if (!valid || !element)
        return;
    // The element is unlocked before the reload, so the page is loaded again in its unlocked
    // state.
    element->setPasswordUnlocked(true);
    window()->update();
    reloadPage(QString(), true);
    // An accepted answer may come without a password, in which case the keychain is left as it is.
    if (password)
        element->storePasswordInKeychain(*password);
    platform::Center().enqueueNotification(QStringLiteral("hfquilo.updateNavigator"), notice());
    // While a timer is pending, a second accepted password neither starts another nor pushes back
    // the first.
    if (!m_passwordFixTimer) {
        m_passwordFixTimer = new QTimer(this);
        m_passwordFixTimer->setSingleShot(true);
        connect(m_passwordFixTimer, &QTimer::timeout, this, &NBWindowController::verifyNavigatorAcceptedPassword);
        m_passwordFixTimer->start(kPasswordFixDelayMs);
    }
    // Only the notebook's own password touches its lock state and ends the search; unlocking a
    // section skips this.
    if (element->elementType() == kElementNotebook) {
        m_notebook->setLockOnOpen();
        if (m_notebook->lockReason() == kLockReasonNone)
            m_notebook->subtractMessageMask(kMessageLock);
        platform::Center().postNotification(QStringLiteral("hfquilo.notebookPassword"));
        platform::Center().postNotification(QStringLiteral("hfquilo.stopSearch"));
        releaseSearch();
    }
    platform::Center().postNotification(QStringLiteral("hfquilo.pageChange"), notice(),
                                        {{QStringLiteral("page"), shownPageGuid()}});
    enableUIForLockStatus();
}

void NBWindowController::verifyNavigatorAcceptedPassword()
{
    // The timer is deleted later because this runs inside its own timeout signal. Clearing the
    // pointer lets the next accepted password start a new one.
    m_passwordFixTimer->deleteLater();
    m_passwordFixTimer = nullptr;
    navigatorView()->update();
}

void NBWindowController::jumpToSelection()
{
    NBPageView *canvas = pageView();
    const std::vector<std::shared_ptr<NBNote>> selected = canvas->selectedZidir();
    QRectF united;
    for (auto note = selected.rbegin(); note != selected.rend(); ++note) {
        // Selected notes that have no view on the page add nothing to the area.
        const NBNoteView *view = canvas->noteView(note->get());
        if (!view)
            continue;
        // The first frame replaces the empty rectangle and later ones widen it: frames 10 wide at
        // x 0 and x 20 give an area 30 wide.
        united = united.isEmpty() ? QRectF(view->frame()) : united.united(QRectF(view->frame()));
    }
    canvas->scrollRectToCenter(united);
}

void NBWindowController::pagePicker(Sender sender)
{
    if (!m_notebook)
        return;
    // Other popovers are closed and the text being typed is saved before the picker opens.
    BWPopoverBaseVC::closePopovers();
    saveTypingNote();
    NBWindow *shown = window();
    QPoint anchor;
    Qt::Edge edge = Qt::LeftEdge;
    if (sender == Sender::Button) {
        const QWidget *pages = splitView();
        // From the button the picker takes its x from the mouse and its y from the top of the page
        // area. Otherwise it hangs at the middle of the visible page's left edge.
        anchor = QPoint(QCursor::pos().x(), pages->mapToGlobal(QPoint(0, kPickerToolbarDrop)).y());
        edge = Qt::BottomEdge;
    } else {
        NBPageView *canvas = pageView();
        const QRectF visible = canvas->visibleArea();
        anchor = canvas->mapToGlobal(QPointF(visible.left(), visible.center().y())).toPoint();
    }
    NBPagePickerView::openPicker(*m_notebook, shown, anchor, edge,
                                 shown->contentView()->height() - kPickerHeightMargin);
}
