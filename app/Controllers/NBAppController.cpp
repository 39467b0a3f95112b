/*
 * Ties the application controller into the process when it is made and unties it when it goes. The
 * constructor claims the global slot, becomes the manager's shell, then subscribes to
 * notifications and to the signals of the Qt application object that exists: a QApplication gets
 * more wiring than a QGuiApplication, and a program with neither gets the least. The destructor
 * gives the shared slots back, checking for several of them that they still hold what this
 * controller put there. The three getters at the end answer with no value while there are no
 * preferences.
 */
#include "Controllers/NBAppController.h"

#include "Controllers/NBAppController_OpenShell.h"
#include "Controllers/NBAppController_TerminateWatch.h"
#include "Controllers/NBPrefController_Model.h"

#include "BWKernel.h"
#include "BWPopoverBaseVC.h"
#include "BWPreferences.h"
#include "BWUndoManager.h"
#include "Controllers/NBPrefController.h"
#include "Core/fileSupport.h"
#include "Model/NBNotebook.h"
#include "Model/NBTagManager.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "Views/NBMenuBar.h"
#include "bwLog.h"

#include <QDateTime>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <utility>

#include <algorithm>

bool g_forceQuit = false;

namespace {

NBAppController *g_controller = nullptr;

// The interface side of Undo and Redo: an undo with nothing to undo beeps.
class UndoInterface : public BWUndoInterface
{
public:
    void beep() override { platform::SystemBeep(); }
    bool isModalWindowRunning() override { return QApplication::activeModalWidget() != nullptr; }
    void closePopovers() override { BWPopoverBaseVC::closePopovers(); }
};
UndoInterface g_undoInterface;

uint64_t WallClock()
{
    // Clamped at 0 because the cast to unsigned would turn a clock set before 1970 into a far
    // future: -1 would become 18446744073709551615.
    return uint64_t(std::max<qint64>(0, QDateTime::currentSecsSinceEpoch()));
}

} // namespace

NBAppController::NBAppController(NBNotebookManager *manager, NBPrefController *preferences, NBTagManager *tags)
    : m_manager(manager ? manager : &NBNotebookManager::sharedInstance()), m_preferences(preferences),
      m_tags(tags), m_clock(WallClock)
{
    // A refused second controller leaves here without shell, observers or menus, and the first
    // keeps the slot.
    BW_ASSERT(!g_controller, "A second application controller is refused", return);
    g_controller = this;
    // Preferences handed in are the ones the windows and views read too.
    if (m_preferences)
        NBPrefController::installShared(m_preferences);
    m_manager->setShell(this);
    installOpenShell();
    installTemplateLibrary();

    // Safe start: Ctrl, Alt and Meta held while the program starts.
    constexpr Qt::KeyboardModifiers kSafeStart = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // queryKeyboardModifiers asks the window system for the keys held now, while keyboardModifiers
    // knows only of events already received. Comparing with the whole mask demands the three keys
    // together, so Ctrl+Alt alone starts normally.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_safeStart = (QGuiApplication::queryKeyboardModifiers() & kSafeStart) == kSafeStart;

    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("hfquilo.saveError"), nullptr,
                       [this](const platform::Notification &notice) {
                           // The object is cast back without a check, so whoever posts this name
                           // must pass a notebook in it.
                           reportSaveError(static_cast<NBNotebook *>(notice.object));
                       });
    center.addObserver(this, QStringLiteral("hfquilo.pageEdit"), nullptr, [this](const platform::Notification &notice) {
        noteRecentPageEdit(notice.userInfo.value(QStringLiteral("guid")).toString());
    });
    center.addObserver(this, QStringLiteral("lmb.openFail"), nullptr, [this](const platform::Notification &notice) {
        reportOpenError(notice.userInfo.value(QStringLiteral("message")).toString());
    });
    // Menus and modal widgets need a QApplication; with less, the context menu pointers stay null.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        BWUndoInterface::setSharedInterface(&g_undoInterface);
        makeContextMenus();
        center.addObserver(this, QStringLiteral("hfquilo.tagUpdate"), nullptr,
                           [this](const platform::Notification &) { updateTagMenus(true); });
    }
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Inactive, hidden and suspended all land in the else branch, so resigning can run
            // twice without an activation between.
            if (state == Qt::ApplicationActive)
                applicationDidBecomeActive();
            else
                applicationDidResignActive();
        });
        connect(application, &QGuiApplication::commitDataRequest, this, &NBAppController::commitData);
        const auto watchScreen = [this](QScreen *screen) {
            connect(screen, &QScreen::availableGeometryChanged, this,
                    &NBAppController::applicationDidChangeScreenParameters);
        };
        for (QScreen *screen : QGuiApplication::screens())
            watchScreen(screen);
        // The handler holds a copy of watchScreen, since the local is gone by the time a display
        // is plugged in.
        connect(application, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen *screen) {
            watchScreen(screen);
            applicationDidChangeScreenParameters();
        });
        connect(application, &QGuiApplication::screenRemoved, this,
                &NBAppController::applicationDidChangeScreenParameters);
        // The event loop ending by other means (the session saying so) still
        // writes what quitting writes, whatever the notebooks answer.
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_terminated)
                return;
            applicationShouldTerminate();
            applicationWillTerminate();
        });
    }
}

NBAppController::~NBAppController()
{
    if (BWKernel::appDelegate() == this)
        BWKernel::setAppDelegate(nullptr);
    if (BWWindowTabManager::sharedInstance().client() == this)
        BWWindowTabManager::sharedInstance().setClient(nullptr);
    // Done before the windows close below, so that nothing posted during the closing reaches
    // handlers that capture this controller.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_catchingTerminate)
        NBTerminateWatch::stop();
    closeAllWindows();
    removeOpenShell();
    removeTemplateLibrary();
    if (m_tags && TagRecords() == m_tags)
        SetTagRecords(nullptr);
    // A refused second controller stops here, for what follows belongs to the holder of the global
    // slot.
    if (g_controller != this)
        return;
    NBPrefController::installShared(nullptr);
    if (BWUndoInterface::sharedInterface() == &g_undoInterface)
        BWUndoInterface::setSharedInterface(nullptr);
    // m_manager is a plain pointer that doesn't keep the manager alive; comparing it with the
    // current one first means a manager that has been replaced isn't called.
    if (NBNotebookManager::current() == m_manager)
        m_manager->setShell(nullptr);
    g_controller = nullptr;
}

NBAppController &NBAppController::sharedInstance()
{
    // The constructor stores the new object in g_controller, so the result of new needs no keeping
    // here.
    if (!g_controller)
        new NBAppController;  // lives as long as the program
    return *g_controller;
}

NBAppController *NBAppController::current()
{
    return g_controller;
}

std::optional<int32_t> NBAppController::currentDistanceUnit() const
{
    return m_preferences ? std::optional<int32_t>(m_preferences->defaultUnits()) : std::nullopt;
}

std::optional<QString> NBAppController::defaultFontName() const
{
    return m_preferences ? std::optional<QString>(m_preferences->defaultFont().family()) : std::nullopt;
}

std::optional<QString> NBAppController::singleSpellingLanguage() const
{
    // No value means that spelling isn't tied to one language, whether the option is off or the
    // preferences are missing.
    if (!m_preferences || !m_preferences->useOnlyPrimaryLanguage())
        return std::nullopt;
    return QLocale::system().name();
}
