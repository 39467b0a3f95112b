/*
 * Reduces the hide events of the application's top-level widgets to one queued count, which ends
 * the program through the controller unless launch is unfinished, quitting is done, the tray icon
 * shows or a window still counts as open.
 */
#include "Controllers/NBAppController_LastWindow.h"

#include "Controllers/NBAppController.h"

#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// A window the user sees as one of the program's: not a menu, a tool tip
// or a tool palette. A minimised window is still visible.
bool IsOpenWindow(const QWidget &widget)
{
    const Qt::WindowType type = widget.windowType();
    return widget.isVisible() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet);
}

} // namespace

NBLastWindowWatch::NBLastWindowWatch(NBAppController &controller) : QObject(&controller), m_controller(controller)
{
    qApp->installEventFilter(this);
}

void NBLastWindowWatch::start(NBAppController &controller)
{
    new NBLastWindowWatch(controller);
}

bool NBLastWindowWatch::eventFilter(QObject *watched, QEvent *event)
{
    // The flag merges hides that come together: three windows hidden in one go queue a single
    // count.
    if (event->type() == QEvent::Hide && !m_countQueued && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow()) {
        m_countQueued = true;
        QTimer::singleShot(0, this, &NBLastWindowWatch::count);
    }
    return false;
}

void NBLastWindowWatch::count()
{
    // Cleared before the early returns, so that a later hide can queue another count even when
    // this one decides nothing.
    m_countQueued = false;
    if (!m_controller.launchComplete() || m_controller.terminated())
        return;
    if (const QSystemTrayIcon *tray = m_controller.menuBarWidget(); tray && tray->isVisible())
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *window) { return IsOpenWindow(*window); }))
        return;
    m_controller.terminate();
}
