/*
 * Keeps m_windows, which maps each notebook to its window controller and a front stamp, and works
 * out from it which notebook, window and page are current. Stamps come from one rising counter, so
 * the highest belongs to the window last brought to the front. createWindow adds an entry and
 * closeWindow takes it out before the window closes. A controller can be gone while its entry
 * remains, so lookups test it for null. At launch finishAndShowWindows makes the windows first and
 * then shows them in an order that restores the remembered one.
 */
#include "Controllers/NBAppController.h"

#include "BWPreferences.h"
#include "Controllers/NBWindowController.h"
#include "DialogControllers/NBPasswordVerifyDialog.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBPasswordScheme.h"
#include "Model/NBSection.h"
#include "Views/NBWindow.h"
#include "bwUISupport.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QTimer>

#include <algorithm>

// Every notebook window the application shows, made, shown, ordered and
// closed here and nowhere else: each is the window of the notebook's window
// controller.

namespace {

// The last stamp given out. Raised before use, so the first stamp is 1 and 0 marks a window that
// has not been in front.
uint64_t g_frontStamps = 0;

// The delay before a window made at launch is shown.
constexpr int kShowDelayMilliseconds = 100;

} // namespace

bool NBAppController::createWindow(NBNotebook &notebook)
{
    NBWindowController *controller = NBWindowController::createWindow(notebook, *this);
    if (!controller)
        return false;
    NBWindow *window = controller->window();
    // From here on eventFilter sees this window's activation and can raise its stamp.
    window->installEventFilter(this);
    m_windows[&notebook] = ShownWindow{controller, 0};
    placeInTabGroup(notebook, window);
    return true;
}

bool NBAppController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        for (auto &[notebook, shown] : m_windows)
            if (shown.controller && shown.controller->window() == watched)
                shown.frontStamp = ++g_frontStamps;
    }
    // The event is only observed; passing it on lets the window handle its activation as usual.
    return QObject::eventFilter(watched, event);
}

NBWindowController *NBAppController::windowController(const NBNotebook &notebook) const
{
    const auto found = m_windows.find(&notebook);
    return found == m_windows.end() ? nullptr : found->second.controller.data();
}

void NBAppController::bringToFront(NBNotebook &notebook)
{
    if (const auto found = m_windows.find(&notebook); found != m_windows.end() && found->second.controller) {
        // Stamped here rather than left to the activation event, which the window system may
        // deliver later or not at all.
        found->second.frontStamp = ++g_frontStamps;
        notebook.setHideWindow(false);
        found->second.controller->makeVisible();
    }
}

bool NBAppController::closeWindow(NBNotebook &notebook)
{
    const auto found = m_windows.find(&notebook);
    if (found == m_windows.end())
        return false;
    // Copied out because erasing ends the entry. With the entry gone before the close, a nested
    // call for the same notebook finds nothing and returns false instead of closing twice.
    const QPointer<NBWindowController> controller = found->second.controller;
    m_windows.erase(found);
    if (!controller)
        return false;
    // The notebook is closing, the scratchpad too: its window closes for good
    // and, closing, saves and closes the notebook.
    controller->window()->approveClose();
    controller->window()->close();
    return true;
}

void NBAppController::closeAllWindows()
{
    // Deletes the controllers directly, without the approval and close that closeWindow goes
    // through. A controller already gone reads as null, which delete accepts.
    for (auto &[notebook, shown] : m_windows)
        delete shown.controller.data();
    m_windows.clear();
}

void NBAppController::makeVisible(NBNotebook &notebook)
{
    const auto found = m_windows.find(&notebook);
    if (found == m_windows.end() || !found->second.controller)
        return;
    // Shown from now on: a scratchpad's pages enter the history again.
    notebook.setHideWindow(false);
    // Each window takes the front as it is shown, so the last shown stays in front.
    const QPointer<NBWindowController> controller = found->second.controller;
    // Taken now and not when the timer fires, so the order of the calls decides the order of the
    // windows: calls stamped 5, 6 and 7 leave the third in front.
    const uint64_t stamp = ++g_frontStamps;
    // Used only to search the map and never dereferenced, as the notebook may have closed during
    // the delay.
    const NBNotebook *key = &notebook;
    QTimer::singleShot(kShowDelayMilliseconds, this, [this, controller, stamp, key] {
        if (!controller)
            return;
        if (const auto shown = m_windows.find(key); shown != m_windows.end())
            shown->second.frontStamp = stamp;
        controller->makeVisible();
    });
}

std::vector<NBNotebook *> NBAppController::notebooksFrontToBack() const
{
    std::vector<std::pair<uint64_t, NBNotebook *>> shown;
    for (const auto &[notebook, window] : m_windows)
        if (window.controller && window.controller->isVisible() && window.controller->notebook())
            shown.emplace_back(window.frontStamp, window.controller->notebook());
    // Highest stamp first: 3, 0 and 7 become 7, 3 and 0. The stable sort keeps windows with equal
    // stamps, such as several still at 0, in map order.
    std::stable_sort(shown.begin(), shown.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<NBNotebook *> notebooks;
    for (const auto &[stamp, notebook] : shown)
        notebooks.push_back(notebook);
    return notebooks;
}

NBNotebook *NBAppController::findNotebook(const QString &guid)
{
    // An already open notebook is preferred; the wider search runs only when there is none.
    if (NBNotebook *open = m_manager->notebookForGuid(guid))
        return open;
    return m_manager->findNotebook(guid, QString()).get();
}

void NBAppController::verifyPassword(NBContainerElement &element, NBWindowController &controller)
{
    // Kept by value for the dialog's callback, which then does not depend on the element still
    // existing when the answer comes.
    const QString guid = element.guid();
    // In this case the controller gets its answer at once, with no password text, and no dialog is
    // shown.
    if (element.passwordFromKeychain()) {
        controller.passwordValidated(true, std::nullopt, guid);
        return;
    }
    // The dialog is attached to this window, so the window is shown first.
    controller.makeVisible();
    const bool section = dynamic_cast<NBSection *>(&element) != nullptr;
    const QString prompt = QStringLiteral("The %1 (%2) containing this page is protected by a password.")
                               .arg(section ? QStringLiteral("section") : QStringLiteral("notebook"), element.name());
    const QPointer<NBWindowController> asker = &controller;
    NBPasswordVerifyDialog::verifyPassword(
        element.password(), kPasswordCryptSetting, element.passwordHint(), prompt,
        [asker, guid](QWidget *, int returnCode, BWPasswordResult &result) {
            // Only return code 1 counts as validated. If the window closed in the meantime the
            // answer is dropped.
            if (asker)
                asker->passwordValidated(returnCode == 1, result.password, guid);
        },
        controller.window(), 0);
}

NBNotebook *NBAppController::currentNotebook() const
{
    const std::vector<NBNotebook *> front = notebooksFrontToBack();
    // With no visible window the scratchpad stands in, so the current notebook may have a hidden
    // window or none, and callers have to allow for null.
    return front.empty() ? m_manager->scratchpadNotebook() : front.front();
}

QWidget *NBAppController::windowForNotebook(const NBNotebook &notebook) const
{
    NBWindowController *controller = windowController(notebook);
    return controller ? controller->window() : nullptr;
}

QWidget *NBAppController::currentWindow() const
{
    NBNotebook *notebook = currentNotebook();
    return notebook ? windowForNotebook(*notebook) : nullptr;
}

QWidget *NBAppController::windowForFile(const QString &path) const
{
    // An empty path would otherwise match any notebook whose own path is empty.
    if (path.isEmpty())
        return nullptr;
    for (const auto &[notebook, shown] : m_windows)
        if (shown.controller && notebook->notebookPath() == path)
            return shown.controller->window();
    return nullptr;
}

NBPage *NBAppController::currentPage() const
{
    NBNotebook *notebook = currentNotebook();
    if (!notebook || !notebook->windowController())
        return nullptr;
    const QString guid = notebook->windowController()->shownPageGuid();
    // An unknown guid gives a null element, and the cast passes null through.
    return dynamic_cast<NBPage *>(notebook->elementForGuid(guid, kElementPage).get());
}

void NBAppController::saveTypingNote()
{
    if (NBNotebook *notebook = currentNotebook(); notebook && notebook->windowController())
        notebook->windowController()->saveTypingNote();
}

void NBAppController::finishAndShowWindows()
{
    // Guids of the notebooks, front window first. No stored order gives an empty list, and every
    // window then counts as unremembered.
    const QVariantList order =
        m_manager->preferences().arrayForKey(QStringLiteral("hfquilo.windowOrder")).value_or(QVariantList());
    QStringList remembered;
    for (const QVariant &guid : order)
        remembered.append(guid.toString());

    // Windows are made hidden and shown after a moment: first those of no
    // remembered place, then the remembered ones from the back. A scratchpad
    // the user had closed stays closed, even when an older window order
    // still names it.
    NBNotebook *hiddenScratchpad = nullptr;
    for (NBNotebook *notebook = m_manager->nextNotebook(nullptr); notebook; notebook = m_manager->nextNotebook(notebook)) {
        if (notebook->notebookType() == kNotebookTypeScratchpad) {
            // The user's choice is read before the next step overwrites it. All scratchpads are
            // marked hidden here, and makeVisible clears the mark for one that is shown.
            if (notebook->hideWindow())
                hiddenScratchpad = notebook;
            notebook->setHideWindow(true);
        }
        // A notebook that already has an entry keeps its window.
        if (!m_windows.count(notebook))
            createWindow(*notebook);
    }
    // With A, B and C remembered and D not, the calls run D, C, B, A, so A takes the highest
    // stamp.
    for (NBNotebook *notebook = m_manager->nextNotebook(nullptr); notebook; notebook = m_manager->nextNotebook(notebook)) {
        if (remembered.contains(notebook->guid()) || notebook == hiddenScratchpad)
            continue;
        makeVisible(*notebook);
        ++m_initialOpenCount;
    }
    // The front window was remembered first: shown last, it ends in front.
    for (auto guid = remembered.crbegin(); guid != remembered.crend(); ++guid) {
        // A remembered notebook need not be open any more; its guid then finds nothing and is
        // passed over.
        NBNotebook *notebook = m_manager->notebookForGuid(*guid);
        if (!notebook || notebook == hiddenScratchpad)
            continue;
        m_manager->setWindowLockCount(m_manager->windowLockCount() + 1);
        makeVisible(*notebook);
        m_manager->setWindowLockCount(m_manager->windowLockCount() - 1);
        ++m_initialOpenCount;
    }
}

void NBAppController::applicationDidChangeScreenParameters()
{
    // Put off until control returns to the event loop, so that handling of the present change
    // finishes first. Changes during launch are ignored.
    if (m_launchComplete)
        QTimer::singleShot(0, this, &NBAppController::adjustWindows);
}

void NBAppController::adjustWindows()
{
    for (const auto &[notebook, shown] : m_windows) {
        if (!shown.controller)
            continue;
        NBWindow *window = shown.controller->window();
        const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            continue;
        const QRect visible = screen->availableGeometry();
        QRect frame = window->frameGeometry();
        // Windows wholly inside the available area, and full-screen ones, stay as they are.
        if (visible.contains(frame) || window->isFullScreen())
            continue;
        // No move can make a frame fit that is larger than the area, so its size is reset instead.
        if (frame.width() > visible.width() || frame.height() > visible.height()) {
            SetStandardWindowSize(window);
            continue;
        }
        // The frame fits by now, so at most one side per axis sticks out. In an area spanning 0 to
        // 1919, a frame 300 wide at 1800 ends at 2099; moving its right edge to 1919 puts its left
        // at 1620.
        if (frame.left() < visible.left())
            frame.moveLeft(visible.left());
        else if (frame.right() > visible.right())
            frame.moveRight(visible.right());
        if (frame.top() < visible.top())
            frame.moveTop(visible.top());
        else if (frame.bottom() > visible.bottom())
            frame.moveBottom(visible.bottom());
        // For a window, move places the corner of the outer frame, which is why frameGeometry is
        // measured above and not geometry.
        window->move(frame.topLeft());
    }
}
