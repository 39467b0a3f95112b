/*
 * Builds a notebook's window on first use, keeps its title, buttons and locks in step with the
 * notebook, and takes both apart when the window closes. Creation links controller and notebook
 * before loading the window, because loading already hands the notebook to the navigator and
 * registers for notices. After that, control arrives as notices, window delegate calls and key
 * events, and most handlers start from the page shown or from m_notebook. Closing runs in two
 * stages: windowShouldClose saves and may refuse, then windowWillClose announces the end, saves
 * again and cuts the links. m_notebook is a plain pointer that becomes null in the second stage,
 * so code that can run later has to test it.
 */
#include "Controllers/NBWindowController.h"

#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBSearchController.h"
#include "Controllers/NBWindowControllerHost.h"
#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBContainerViews.h"
#include "Views/NBPageView.h"
#include "Views/NBStatusBarView.h"
#include "Views/NBWorkbenchView.h"

#include "Activation.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QScrollArea>
#include <QTimer>

#include <exception>

namespace {

// The window shows itself this long after it loaded.
constexpr int kMakeVisibleDelayMs = 100;
// A zoom of the window ends its resize after this long.
constexpr int kZoomResizeMs = 750;

} // namespace

NBWindowController::NBWindowController(NBWindowControllerHost &host) : m_host(host) {}

NBWindowController::~NBWindowController()
{
    // The observers were registered under this, so one call removes them all before the members
    // their handlers use are destroyed.
    platform::Center().removeObserver(this);
    releaseSearch();
    if (m_window) {
        // The window is a member and outlives this body; without a delegate it cannot call back
        // into a half-destroyed controller while it goes.
        m_window->setDelegate(nullptr);
        m_window->pageContainerView()->detachRuler();
    }
    if (m_passwordFixTimer)
        m_passwordFixTimer->stop();
    // After a normal close m_notebook is already null. The comparison keeps a notebook that has
    // since been given another controller from losing it.
    if (m_notebook && m_notebook->windowController() == this)
        m_notebook->setWindowController(nullptr);
}

// Returns a controller that no smart pointer owns; it lives until windowWillClose schedules its
// deletion. The frame, the maximized state and the title are applied before finishSetup, which
// places the splits within that frame.
NBWindowController *NBWindowController::createWindow(NBNotebook &notebook, NBWindowControllerHost &host)
{
    auto *controller = new NBWindowController(host);
    // Both links must stand before window() is called: loading passes m_notebook to the navigator
    // and reads its hideWindow flag.
    controller->setNotebook(&notebook);
    notebook.setWindowController(controller);
    NBWindow *window = controller->window();
    if (!notebook.windowFrame().isEmpty())
        window->setGeometry(notebook.windowFrame().toRect());
    else
        window->resize(window->sizeHint());
    // The flag is added to the present state, so other state bits survive.
    if (notebook.zoomed())
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    controller->setWindowTitle();
    controller->finishSetup();

    const QString lastPage = notebook.lastPage();
    std::shared_ptr<NBPage> page;
    // The remembered page may have been deleted or may no longer be a page; the cast then gives
    // null and the notebook's first page is tried. With neither, no page is selected.
    if (NBPrefController::sharedInstance().honorLastPage() && !lastPage.isEmpty())
        page = std::dynamic_pointer_cast<NBPage>(notebook.elementForGuid(lastPage, kElementPage));
    if (!page)
        page = std::dynamic_pointer_cast<NBPage>(notebook.elementForGuid(notebook.firstPageGuid(), kElementPage));
    if (page)
        NBNotebookManager::sharedInstance().selectPage(page);
    return controller;
}

// Loads the window once. m_window is assigned before the rest is built, so calls to window() or
// pageView() made during the set-up get the same window and do not start a second load.
NBWindow *NBWindowController::window()
{
    if (!m_window) {
        m_window = std::make_unique<NBWindow>(this);
        m_window->setDelegate(this);
        // m_workbench is declared after m_window in the class and is therefore destroyed first,
        // while the window it was made with still exists. Keep that order of the members.
        m_workbench = std::make_unique<NBWorkbenchView>(this, m_window.get());
        // The width is set first because addWorkbench on the next line is given the workbench's
        // current width.
        m_workbench->resize(NBWindowSplitView::kWorkbenchMaxWidth - 44, m_window->height());
        m_window->splitView()->addWorkbench(m_workbench.get(), m_workbench->width());
        connect(m_window->splitView(), &NBWindowSplitView::subviewsResized, this,
                &NBWindowController::splitViewDidResizeSubviews);
        connect(m_window->toggleNavButton(), &QAbstractButton::clicked, this,
                [this] { toggleNavigator(Sender::Button); });
        installPageActionControls();
        m_window->statusBar()->setSegmentsDelegate(this);
        installToolbar();
        observeNotifications();
        m_window->pageContainerView()->setRulerDelegate(this);
        if (NBPrefController::sharedInstance().startRuler())
            m_window->pageContainerView()->setShowRuler(true);
        // Comes last: it tells the host that the window is loaded, so the toolbar, the observers
        // and the ruler must be in place.
        windowDidLoad();
    }
    return m_window.get();
}

NBPageView *NBWindowController::pageView()
{
    return window()->pageView();
}

void NBWindowController::installZidir(const QStringList &guids)
{
    if (NBPageView *canvas = pageView())
        canvas->installZidir(guids);
}

void NBWindowController::previewWasUpdated(const NBElement &note)
{
    NBPageView *canvas = pageView();
    // Elements that are not notes, such as pages, fail the cast and are ignored.
    if (const auto *fileNote = dynamic_cast<const NBNote *>(&note); canvas && fileNote)
        canvas->previewWasUpdated(*fileNote);
}

bool NBWindowController::fileStatusShowing() const
{
    return m_host.fileStatusShowing();
}

QWidget *NBWindowController::viewForPoint(const QPoint &windowPoint)
{
    NBPageContainerView *container = pageContainerView();
    // The point is converted from window to container coordinates first; childAt gives null where
    // no visible child lies.
    return container->childAt(container->mapFrom(window(), windowPoint));
}

QString NBWindowController::filePath() const
{
    return m_notebook ? m_notebook->notebookPath() : QString();
}

void NBWindowController::windowDidLoad()
{
    m_window->navigatorView()->setNotebook(m_notebook);
    m_window->navigatorView()->awakeInNotebookWindow(notice());
    if (m_notebook && !m_notebook->hideWindow() && m_host.launchComplete()) {
        // The call runs from the event loop, so createWindow has set the frame, title and page
        // before the window first appears. With this as context, the timer's call is dropped if
        // the controller is gone by then.
        QTimer::singleShot(kMakeVisibleDelayMs, this, &NBWindowController::makeVisible);
    }
    m_window->setFocus(Qt::OtherFocusReason);
    m_host.windowDidLoad(*this);
    // A filter on the application sees the events of every window, and each open controller
    // installs one; eventFilter must therefore pick out its own window's keys.
    qApp->installEventFilter(this);
}

bool NBWindowController::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // One key stroke can arrive as both types. Accepting the override makes Qt deliver the key as
    // a plain press, and the numbered function acts only on that press, so it runs once.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Objects that are not widgets, such as the QWindow that receives a key first, and widgets of
    // other windows or dialogs are left alone.
    if (!widget || !m_window || widget->window() != m_window.get())
        return false;
    // The override keeps menu keys (Ctrl+0 is also a zoom) from taking the digit.
    if (!handleNumberKey(*static_cast<QKeyEvent *>(event)))
        return false;
    event->accept();
    return true;
}

void NBWindowController::observeNotifications()
{
    const auto on = [this](const char *name, const void *sender, void (NBWindowController::*handler)()) {
        platform::Center().addObserver(this, QLatin1String(name), sender, [this, handler](const platform::Notification &) {
            (this->*handler)();
        });
    };
    // notice() is the address of the NBNotebookWindow base, which can differ from this. Senders
    // and comparisons must use notice(), while this serves only as the observer's identity.
    platform::Center().addObserver(this, QStringLiteral("hfquilo.needPassword"), notice(),
                                   [this](const platform::Notification &notification) { askForPassword(notification); });
    on("hfquilo.pageChange", notice(), &NBWindowController::sectionChanged);
    on("hfquilo.clearHistory", nullptr, &NBWindowController::clearWindowHistory);
    on("hfquilo.globalNav", nullptr, &NBWindowController::toggleGlobalNav);
    platform::Center().addObserver(this, QStringLiteral("hfquilo.updateGNav"), nullptr,
                                   [this](const platform::Notification &notification) {
                                       // Every window hears this notice, as no sender is given;
                                       // the one that posted it skips its own.
                                       if (notification.object != notice())
                                           updateBackButton(true);
                                   });
    on("hfquilo.selectText", notice(), &NBWindowController::makeVisible);
    on("hfquilo.globalZoom", nullptr, &NBWindowController::enforceGlobalZoom);
    on("lmb.tabFromTitle", notice(), &NBWindowController::tabOutOfTitle);
    platform::Center().addObserver(this, QStringLiteral("hfquilo.closeFloater"), nullptr,
                                   [this](const platform::Notification &notification) {
                                       checkEmptyFloater(notification.userInfo.value(QStringLiteral("guid")).toString());
                                   });
    // The property cache shows the selection's colour in the colour panel:
    // that is no choice of the user's.
    platform::Center().addObserver(this, QString::fromLatin1(kBlockColorChangeNotification), nullptr,
                                   [this](const platform::Notification &notification) {
                                       m_blockColorChanges = notification.userInfo.value(QStringLiteral("block")).toBool();
                                   });
    for (const char *rename : {"hfquilo.itemRename", "hfquilo.externalRename"}) {
        platform::Center().addObserver(this, QLatin1String(rename), notice(),
                                       [this](const platform::Notification &notification) { pageRename(notification); });
    }
}

// m_finishingSetup is true for the whole run, so layout code can tell set-up from a user's change.
// m_constrainingSplits starts true and is cleared only once the workbench and the split have their
// positions.
void NBWindowController::finishSetup()
{
    m_host.closeReturnDialog();
    m_finishingSetup = true;
    setUpWorkbench();
    setUpSplitPosition();
    m_constrainingSplits = false;
    updateSplitToggleButton();
    enableUIForLockStatus();
    m_finishingSetup = false;
}

void NBWindowController::enableUIForLockStatus()
{
    if (!m_notebook)
        return;
    const bool locked = m_notebook->isLocked();
    // A scratchpad never offers a new section, locked or not.
    window()->addSectionButton()->setEnabled(!locked && m_notebook->notebookType() != kNotebookTypeScratchpad);
    window()->pageOptionsButton()->setEnabled(!locked);
}

void NBWindowController::sectionChanged()
{
    const std::shared_ptr<NBPage> page = shownPage();
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    // The page's own lock does not count here: a new page is barred only by a locked section or
    // notebook.
    const bool locked = (section && section->isLocked()) || (m_notebook && m_notebook->isLocked());
    window()->addPageButton()->setEnabled(!locked);
}

void NBWindowController::pageRename(const platform::Notification &notification)
{
    // Sections are renamed too: the item is asked for in any type.
    const QString guid = notification.userInfo.value(QStringLiteral("renamedItem")).toString();
    // Type 0 finds any element, and the cast then lets only pages through. Renaming a page that is
    // not shown sets the same title again, which does no harm.
    if (m_notebook && std::dynamic_pointer_cast<NBPage>(m_notebook->elementForGuid(guid, 0)))
        setWindowTitle();
}

void NBWindowController::makeVisible()
{
    if (!m_window)
        return;
    if (m_notebook)
        m_notebook->setHideWindow(false);
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    // windowHandle() is null until the native window exists, so show() has to come first.
    platform::BringWindowForward(*m_window->windowHandle());
    m_host.closeReturnDialog();
}

void NBWindowController::setWindowTitle()
{
    if (!m_notebook)
        return;
    QString title = m_notebook->safeName();
    const std::shared_ptr<NBPage> page = shownPage();
    // Both names go into a single arg call, so a name that itself contains "%2" is not substituted
    // again. A notebook "Work" showing the page "Ideas" gives "Work — Ideas".
    if (page && NBPrefController::sharedInstance().showPageInWindowTitle())
        title = QStringLiteral("%1 \u2014 %2").arg(title, page->safeName());
    window()->setWindowTitle(title);
    const int32_t type = m_notebook->notebookType();
    const bool ownFile = type == kNotebookTypeUser || type == kNotebookTypeScratchpad;
    // Other notebook types, help among them, get an empty path, which also clears one set earlier.
    window()->setWindowFilePath(ownFile ? m_notebook->notebookPath() : QString());
}

bool NBWindowController::launchComplete() const
{
    return m_host.launchComplete();
}

// ---- What the notebook asks of its window ----

bool NBWindowController::isVisible() const
{
    // This and the queries below read m_window directly, so that asking about a window does not
    // load it.
    return m_window && m_window->isVisible();
}

bool NBWindowController::isZoomed() const
{
    return m_window && m_window->isMaximized();
}

QRectF NBWindowController::contentRect() const
{
    // geometry() leaves out the title bar and frame, matching the setGeometry call in
    // createWindow.
    return m_window ? QRectF(m_window->geometry()) : QRectF();
}

std::optional<int32_t> NBWindowController::workbenchFunction() const
{
    if (!workbenchIsOpen())
        return std::nullopt;
    return m_workbench->workbenchFunction();
}

std::shared_ptr<NBPage> NBWindowController::shownPage() const
{
    return m_window ? m_window->pageView()->page() : nullptr;
}

int32_t NBWindowController::shownPageLockReason() const
{
    // The page's own lock counts too: its notice offers to unlock it.
    const std::shared_ptr<NBPage> page = shownPage();
    return page ? page->lockReason() : kLockReasonNone;
}

QString NBWindowController::shownPageGuid() const
{
    const std::shared_ptr<NBPage> page = shownPage();
    return page ? page->guid() : QString();
}

void NBWindowController::normalize(bool strong)
{
    pageView()->normalize(strong);
}

void NBWindowController::stopBackgroundTasks()
{
    pageView()->stopBackgroundTasks();
}

void NBWindowController::startBackgroundTasks()
{
    pageView()->startBackgroundTasks();
}

void NBWindowController::saveTypingNote()
{
    // The shared pointer keeps the note alive until its save is done.
    if (const std::shared_ptr<NBNote> typing = pageView()->typingNote())
        pageView()->saveTypingNote(*typing);
}

// ---- Window delegate ----

void NBWindowController::windowShouldZoom()
{
    // The width is taken before the resize begins and held while it runs; the timer then puts back
    // the initial 0.
    m_fixedNavigatorWidth = navigatorWidth();
    QTimer::singleShot(kZoomResizeMs, this, [this] { m_fixedNavigatorWidth = 0; });
}

void NBWindowController::windowDidBecomeMain()
{
    window()->update();
    const std::shared_ptr<NBPage> page = shownPage();
    // A password that was locked meanwhile is asked for again.
    if (page && page->lockStatus() != kLockStatusNone)
        reloadPage(page->guid(), true);
}

void NBWindowController::windowDidResignMain()
{
    window()->update();
    const std::shared_ptr<NBPage> page = shownPage();
    // A sheet attached to this window can itself take the focus, so nothing is saved or locked
    // while one is open.
    if (!m_notebook || hasAttachedSheet() || !m_host.safeToSave())
        return;
    // Saving the notebook also keeps the page's scroll position.
    NBNotebookManager::sharedInstance().saveNotebook(m_notebook);
    if (NBPrefController::sharedInstance().lockOnDeparture() && page && page->lockStatus() != kLockStatusNone) {
        // Locks all protected elements of the notebook, not just the page shown, and covers the
        // notes at once. The return to the window reloads the page, which asks for the password
        // again.
        m_notebook->lockPasswordProtectedElements();
        pageView()->obscureZidir();
    }
}

void NBWindowController::close()
{
    // Ends editing first, so that the save in windowShouldClose includes the text just typed.
    NormalizeUIState(nullptr, true);
    try {
        if (windowShouldClose()) {
            m_closing = true;
            window()->approveClose();
            window()->close();
        }
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Close failed"));
    }
}

bool NBWindowController::windowShouldClose()
{
    NBNotebookManager &manager = NBNotebookManager::sharedInstance();
    manager.saveStartingWith(m_notebook, false);
    // A failed save keeps the window open, so the unsaved changes are not lost with it.
    if (SaveError())
        return false;
    if (m_notebook && m_notebook->notebookType() == kNotebookTypeScratchpad) {
        // The scratchpad stays open: its window only hides, and stays hidden
        // at the next launch.
        window()->hide();
        m_notebook->setHideWindow(true);
        // The save above ran before the flag changed; marking the notebook dirty lets a later save
        // store it.
        m_notebook->setDirty(true);
        return false;
    }
    if (m_passwordFixTimer)
        m_passwordFixTimer->stop();
    return true;
}

void NBWindowController::windowWillClose()
{
    // A second call finds m_notebook null and does nothing, so the notices are posted and the
    // deletion is scheduled only once.
    if (!m_notebook)
        return;
    NBNotebookManager &manager = NBNotebookManager::sharedInstance();
    if (m_notebook->notebookType() == kNotebookTypeHelp)
        manager.rememberHelpState();
    platform::Center().postNotification(QStringLiteral("hfquilo.closeWindow"), notice());
    // m_notebook does not own the notebook. This reference keeps it alive past closeNotebookCore,
    // since it is still used below.
    const std::shared_ptr<NBNotebook> keep = manager.sharedNotebook(m_notebook);
    platform::Center().postNotification(QStringLiteral("hfquilo.stopSearch"));
    releaseSearch();
    platform::Center().postNotification(QStringLiteral("hfquilo.close"), m_notebook);
    // Stopping comes before the save, so that changes the stop makes to the recording note can
    // still be written.
    if (NBRecordingHost *recording = RecordingHost())
        recording->stopVideoForNotebook(m_notebook->guid());
    // Unlike in windowShouldClose, a failure here is only logged: the window is already closing,
    // and the links below must still be cut.
    try {
        manager.saveNotebook(m_notebook);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Save failed"));
    }
    manager.closeNotebookCore(m_notebook);
    m_notebook->setWindowController(nullptr);
    m_notebook = nullptr;
    // The window is the caller here and belongs to this controller; deleting at once would destroy
    // it in the middle of its own close.
    deleteLater();
}
