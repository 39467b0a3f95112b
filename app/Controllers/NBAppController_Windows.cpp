#include "Controllers/NBAppController.h"
#include "Controllers/NBAppController_Windows.h"

#include "BWPreferences.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "bwUISupport.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

// Every notebook window the application shows, made, shown, ordered and
// closed here and nowhere else.

namespace {

uint64_t g_frontStamps = 0;

// The delay before a window made at launch is shown.
constexpr int kShowDelayMilliseconds = 100;

} // namespace

NBPlainNotebookWindow::NBPlainNotebookWindow(NBNotebook &notebook, std::function<void()> quit)
    : QWidget(nullptr, Qt::Window), m_notebook(notebook)
{
    setWindowTitle(notebook.name());
    resize(800, 600);
    auto *shortcut = new QShortcut(QKeySequence::Quit, this);
    QObject::connect(shortcut, &QShortcut::activated, this, std::move(quit));
    notebook.setWindowController(this);
}

NBPlainNotebookWindow::~NBPlainNotebookWindow()
{
    if (m_notebook.windowController() == this)
        m_notebook.setWindowController(nullptr);
}

void NBPlainNotebookWindow::bringForward()
{
    m_frontStamp = ++g_frontStamps;
    show();
    raise();
    activateWindow();
}

bool NBPlainNotebookWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        m_frontStamp = ++g_frontStamps;
    return QWidget::event(event);
}

bool NBAppController::createWindow(NBNotebook &notebook)
{
    auto window = std::make_unique<NBPlainNotebookWindow>(notebook, [this] { terminate(); });
    NBPlainNotebookWindow &made = *window;
    m_windows[&notebook] = std::move(window);
    // At launch the windows wait, hidden, to be shown in their remembered order.
    if (m_launchComplete)
        made.bringForward();
    return true;
}

void NBAppController::bringToFront(NBNotebook &notebook)
{
    if (const auto found = m_windows.find(&notebook); found != m_windows.end())
        found->second->bringForward();
}

bool NBAppController::closeWindow(NBNotebook &notebook)
{
    const auto found = m_windows.find(&notebook);
    if (found == m_windows.end())
        return false;
    std::unique_ptr<NBPlainNotebookWindow> window = std::move(found->second);
    m_windows.erase(found);
    window->hide();
    m_manager->saveNotebook(&notebook);
    m_manager->closeNotebookCore(&notebook);
    return true;
}

void NBAppController::closeAllWindows()
{
    m_windows.clear();
}

void NBAppController::makeVisible(NBNotebook &notebook)
{
    const auto found = m_windows.find(&notebook);
    if (found == m_windows.end())
        return;
    // Each window takes the front as it is shown, so the last shown stays in front.
    QPointer<NBPlainNotebookWindow> window = found->second.get();
    QTimer::singleShot(kShowDelayMilliseconds, window.data(), [window] { window->bringForward(); });
}

std::vector<NBNotebook *> NBAppController::notebooksFrontToBack() const
{
    std::vector<const NBPlainNotebookWindow *> shown;
    for (const auto &[notebook, window] : m_windows)
        if (window->isVisible())
            shown.push_back(window.get());
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto *a, const auto *b) { return a->frontStamp() > b->frontStamp(); });
    std::vector<NBNotebook *> notebooks;
    for (const NBPlainNotebookWindow *window : shown)
        notebooks.push_back(&window->notebook());
    return notebooks;
}

NBNotebook *NBAppController::currentNotebook() const
{
    const std::vector<NBNotebook *> front = notebooksFrontToBack();
    return front.empty() ? m_manager->scratchpadNotebook() : front.front();
}

QWidget *NBAppController::windowForNotebook(const NBNotebook &notebook) const
{
    const auto found = m_windows.find(&notebook);
    return found == m_windows.end() ? nullptr : found->second.get();
}

QWidget *NBAppController::currentWindow() const
{
    NBNotebook *notebook = currentNotebook();
    return notebook ? windowForNotebook(*notebook) : nullptr;
}

QWidget *NBAppController::windowForFile(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    for (const auto &[notebook, window] : m_windows)
        if (notebook->notebookPath() == path)
            return window.get();
    return nullptr;
}

NBPage *NBAppController::currentPage() const
{
    NBNotebook *notebook = currentNotebook();
    if (!notebook || !notebook->windowController())
        return nullptr;
    const QString guid = notebook->windowController()->shownPageGuid();
    return dynamic_cast<NBPage *>(notebook->elementForGuid(guid, kElementPage).get());
}

void NBAppController::saveTypingNote()
{
    if (NBNotebook *notebook = currentNotebook(); notebook && notebook->windowController())
        notebook->windowController()->saveTypingNote();
}

void NBAppController::finishAndShowWindows()
{
    const QVariantList order =
        m_manager->preferences().arrayForKey(QStringLiteral("hfquilo.windowOrder")).value_or(QVariantList());
    QStringList remembered;
    for (const QVariant &guid : order)
        remembered.append(guid.toString());

    // Windows are made hidden and shown after a moment: first those of no
    // remembered place, then the remembered ones from the back.
    for (NBNotebook *notebook = m_manager->nextNotebook(nullptr); notebook; notebook = m_manager->nextNotebook(notebook))
        if (!m_windows.count(notebook))
            createWindow(*notebook);
    for (NBNotebook *notebook = m_manager->nextNotebook(nullptr); notebook; notebook = m_manager->nextNotebook(notebook)) {
        if (remembered.contains(notebook->guid()))
            continue;
        makeVisible(*notebook);
        ++m_initialOpenCount;
    }
    // The front window was remembered first: shown last, it ends in front.
    for (auto guid = remembered.crbegin(); guid != remembered.crend(); ++guid) {
        NBNotebook *notebook = m_manager->notebookForGuid(*guid);
        if (!notebook)
            continue;
        m_manager->setWindowLockCount(m_manager->windowLockCount() + 1);
        makeVisible(*notebook);
        m_manager->setWindowLockCount(m_manager->windowLockCount() - 1);
        ++m_initialOpenCount;
    }
}

void NBAppController::applicationDidChangeScreenParameters()
{
    if (m_launchComplete)
        QTimer::singleShot(0, this, &NBAppController::adjustWindows);
}

void NBAppController::adjustWindows()
{
    for (const auto &[notebook, window] : m_windows) {
        const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            continue;
        const QRect visible = screen->availableGeometry();
        QRect frame = window->frameGeometry();
        if (visible.contains(frame) || window->isFullScreen())
            continue;
        if (frame.width() > visible.width() || frame.height() > visible.height()) {
            SetStandardWindowSize(window.get());
            continue;
        }
        if (frame.left() < visible.left())
            frame.moveLeft(visible.left());
        else if (frame.right() > visible.right())
            frame.moveRight(visible.right());
        if (frame.top() < visible.top())
            frame.moveTop(visible.top());
        else if (frame.bottom() > visible.bottom())
            frame.moveBottom(visible.bottom());
        window->move(frame.topLeft());
    }
}
