/*
 * Carries out menu actions named by strings: copying or mailing the logs, writing to support,
 * changing windows, checking for updates, opening web pages and showing the about box. A table of
 * names decides what is handled and a chain of comparisons runs it. The shared handler also
 * filters the application's events, moving each window to the front of a list as it is activated;
 * the next-window action searches that list from the back. Mail leaves as a mailto address handed
 * to the desktop, with an alert when that fails.
 */
#include "BWActionHandler.h"

#include "BWAboutController.h"
#include "BWAlert.h"
#include "BWAppUpdater.h"
#include "BWKernel.h"
#include "BWLogger.h"
#include "BWNewsUpdater.h"
#include "BWPopoverBaseVC.h"
#include "BWWindowTabGroup.h"
#include "BWWindowTabManager.h"
#include "SystemVersion.h"
#include "Workspace.h"
#include "bwLog.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QUrl>

namespace {

const QStringList &_actions()
{
    // Keep these names in step with the comparisons in perform: a name found only here would
    // validate and then do nothing.
    static const QStringList actions = {
        QStringLiteral("copyLogs"),         QStringLiteral("emailLogs"),        QStringLiteral("contactHarrowfen"),
        QStringLiteral("nextWindow"),       QStringLiteral("checkUpdates"),     QStringLiteral("checkNewsUpdates"),
        QStringLiteral("visitWebsite"),     QStringLiteral("donations"),        QStringLiteral("showAbout")};
    return actions;
}

// Percent-encodes the rest, including spaces, line breaks, "#", "?" and "%" itself: "a&b c"
// becomes "a%26b%20c".
QString _encoded(const QString &text)
{
    // The characters a URL path keeps; "&" would end the field, so it goes too.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$&'()*+,;=:@/~-._")).replace(QLatin1Char('&'),
                                                                                           QStringLiteral("%26"));
}

// Compares the whole window type instead of testing flags, since the values for tools and popups
// share bits with those of dialogs and plain windows.
bool _isPanel(const QWidget *window)
{
    return window->windowType() == Qt::Tool || window->windowType() == Qt::Popup;
}

}  // namespace

QString MailtoAddress(const QString &address, const QString &subject, const QString &body)
{
    // All three values go into one arg call, which fills the markers in a single pass. Chained
    // calls would take a "%20" in an encoded subject for another marker. The address itself goes
    // in unencoded.
    return QStringLiteral("mailto:%1?subject=%2&body=%3").arg(address, _encoded(subject), _encoded(body));
}

BWActionHandler &BWActionHandler::sharedInstance()
{
    // Never deleted, so it stays a valid event filter until the process ends. The first call must
    // come after the application object exists, since the constructor installs the filter on it.
    static BWActionHandler *handler = new BWActionHandler;
    return *handler;
}

BWActionHandler::BWActionHandler()
{
    // Activation order stands in for the window system's stacking order,
    // which X11 does not hand to programs.
    qApp->installEventFilter(this);
}

// Only observes: it answers false for every event, so delivery goes on as usual.
bool BWActionHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow()) {
            m_order.removeAll(window);
            // Windows destroyed since the last activation have become null pointers; dropping them
            // here keeps the list from growing.
            m_order.removeAll(nullptr);
            m_order.prepend(window);
        }
    }
    return false;
}

QList<QWidget *> BWActionHandler::orderedWindows() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &window : m_order)
        if (window && window->isVisible())
            windows.append(window);
    // Visible windows that have not been activated since the filter was installed follow at the
    // end, as if they lay at the back.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && !windows.contains(window))
            windows.append(window);
    return windows;
}

bool BWActionHandler::handles(const QString &action)
{
    return _actions().contains(action);
}

bool BWActionHandler::validateMenuItem(const QString &action) const
{
    // Validating has a side effect: popovers are closed before any test, whatever the answer.
    BWPopoverBaseVC::closePopovers();
    // Stays available even while a modal window or an alert is up, unlike the other actions.
    if (action == QLatin1String("visitWebsite"))
        return true;
    return handles(action) && !QApplication::activeModalWidget() && !BWAlert::isAlertActive();
}

// Does not validate the action itself, and a name that matches no branch does nothing.
void BWActionHandler::perform(const QString &action)
{
    const QUrl site(QString::fromLatin1(kMakerWebSite));
    if (action == QLatin1String("copyLogs"))
        copyLogs();
    else if (action == QLatin1String("emailLogs"))
        emailLogs();
    else if (action == QLatin1String("contactHarrowfen"))
        contactHarrowfen(false);
    else if (action == QLatin1String("nextWindow"))
        nextWindow();
    else if (action == QLatin1String("checkUpdates"))
        BWAppUpdater::sharedInstance().displayUpdateDialog();
    else if (action == QLatin1String("checkNewsUpdates"))
        BWNewsUpdater::sharedInstance().displayUpdateDialog();
    else if (action == QLatin1String("visitWebsite"))
        platform::OpenWithDesktop(site);
    else if (action == QLatin1String("donations"))
        platform::OpenWithDesktop(site.resolved(QUrl(QStringLiteral("donate/"))));
    else if (action == QLatin1String("showAbout"))
        showAbout();
}

void BWActionHandler::copyLogs()
{
    // Nothing thrown while the logs are gathered or copied leaves this method; it is logged
    // instead. Without logs the clipboard keeps its contents.
    try {
        if (const std::optional<QString> logs = BWLogger::sharedInstance().allLogsForApp())
            QGuiApplication::clipboard()->setText(*logs);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("copyLogs failed"));
    }
}

void BWActionHandler::emailLogs()
{
    const std::optional<QString> logs = BWLogger::sharedInstance().allLogsForApp();
    if (!logs)
        return;
    const QString subject = QStringLiteral("Logs for %1 %2")
                                .arg(BWAboutController::applicationDisplayName(), QCoreApplication::applicationVersion());
    const QUrl url(MailtoAddress(QString::fromLatin1(kMakerSupportAddress), subject, *logs));
    // One alert covers both an address that does not parse and a desktop that cannot open it.
    if (!url.isValid() || !platform::OpenWithDesktop(url))
        BWAlert::sharedInstance().giveAlertMessage(
            QStringLiteral("Contact failed."),
            QStringLiteral("E-mail cannot be sent to Harrowfen from here. Please copy the logs (hold down Alt when you "
                           "choose the command) and e-mail them to %1.")
                .arg(QString::fromLatin1(kMakerSupportAddress)));
}

// The flag changes only the start of the subject: for version 2.1 it reads "Problem report (<name>
// 2.1)" or "Question or comment (<name> 2.1)".
void BWActionHandler::contactHarrowfen(bool problemReport)
{
    const QString name = BWAboutController::applicationDisplayName();
    const QString version = QCoreApplication::applicationVersion();
    const QString subject = QStringLiteral("%1 (%2 %3)")
                                .arg(problemReport ? QStringLiteral("Problem report")
                                                   : QStringLiteral("Question or comment"),
                                     name, version);
    // The two line breaks put the user's own text below the line that states the versions.
    const QString body = QStringLiteral("--- Please do not delete this line: %1 %2, Linux %3 ---\n\n")
                             .arg(name, version, platform::SystemVersionString());
    const QUrl url(MailtoAddress(QString::fromLatin1(kMakerSupportAddress), subject, body));
    if (!url.isValid() || !platform::OpenWithDesktop(url))
        BWAlert::sharedInstance().giveAlertMessage(
            QStringLiteral("Contact failed."),
            QStringLiteral("E-mail cannot be sent from here. Please visit %1 or write to %2.")
                .arg(QString::fromLatin1(kMakerWebSite), QString::fromLatin1(kMakerSupportAddress)));
}

// Picks the rearmost acceptable window, so repeated use goes round them all: with A, B, C from
// front to back and A active, C is chosen; the order becomes C, A, B and B is next, then A. The
// search stops at the main window, so nothing in front of it is chosen. An empty accepted function
// admits every window.
QWidget *BWActionHandler::nextWindowChoice(const QList<QWidget *> &frontToBack, const QWidget *main,
                                           const std::function<bool(QWidget *)> &accepted)
{
    if (!main || frontToBack.size() < 2)
        return nullptr;
    for (auto it = frontToBack.crbegin(); it != frontToBack.crend() && *it != main; ++it) {
        QWidget *window = *it;
        if (!_isPanel(window) && !window->property(kExcludedFromWindowsMenu).toBool() && (!accepted || accepted(window)))
            return window;
    }
    return nullptr;
}

void BWActionHandler::nextWindow()
{
    QWidget *main = QApplication::activeWindow();
    // Windows tabbed together with the active one are passed over, so the action leaves its group
    // instead of stepping through the tabs.
    const QList<QWidget *> mainTabs =
        BWWindowTabManager::sharedInstance().canTabWindows() ? BWWindowTabGroup::tabbedWindows(main) : QList<QWidget *>();
    QWidget *window = nextWindowChoice(orderedWindows(), main, [&](QWidget *w) { return !mainTabs.contains(w); });
    if (!window)
        return;
    // A tab comes forward as its group's selected tab, the group as a whole.
    if (BWWindowTabGroup *group = BWWindowTabGroup::groupOf(window)) {
        group->selectWindow(window);
        return;
    }
    // Raising changes only the stacking; activating gives the window the keyboard, and the
    // resulting event moves it to the front of the list that the next call reads.
    window->raise();
    window->activateWindow();
}

void BWActionHandler::showAbout()
{
    const BWAppDelegate *delegate = BWKernel::appDelegate();
    // Both a missing delegate and one without a text lead to the default sentence below.
    const std::optional<QString> about = delegate ? delegate->aboutString() : std::nullopt;
    BWAboutController::introduceWenlowApp(about.value_or(QStringLiteral("A Harrowfen app.")));
}
