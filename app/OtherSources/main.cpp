// The program: one instance per user, started as the application delegate
// says, ending when it has quit.
#include "BWAlert.h"
#include "Controllers/NBAppController.h"
#include "Controllers/NBAppController_Instance.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <csignal>

namespace {

// How long a later process tries to reach the first before it gives up.
constexpr int kHandOverMilliseconds = 1500;

} // namespace

int main(int argc, char **argv)
{
    // A terminate signal that comes while the program starts waits, pending,
    // until the program can quit on it as the user would; every thread started
    // meanwhile keeps it blocked.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &terminate, nullptr);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quilo"));
    QApplication::setApplicationVersion(QStringLiteral(QUILO_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    // Before any notebook or preference is touched: a second process hands
    // its files and links to the first and ends.
    const QStringList arguments =
        NBInstanceGuard::absoluteArguments(QApplication::arguments().mid(1), QDir::currentPath());
    NBInstanceGuard instance;
    if (!instance.claimOrHandOver(arguments, kHandOverMilliseconds)) {
        if (instance.handedOver())
            return 0;
        BWAlert::sharedInstance().giveAlertMessage(QStringLiteral("Quilo can't start."),
                  QStringLiteral("Another instance of Wenlow Quilo is already running. This can cause notebooks to be "
                                 "damaged. Please quit the other instance and just run one version of Quilo at a time."));
        return 1;
    }

    // Something else took the name first: what starts later can't reach this
    // process, and whoever took the name may get it. Quilo works on.
    if (!instance.listening())
        QTimer::singleShot(0, [] {
            BWAlert::sharedInstance().giveAlertMessage(QStringLiteral("Quilo can't receive files opened from now on."),
                QStringLiteral("Another program took the name through which files and links reach a running Quilo. "
                               "Files opened from elsewhere while Quilo runs may reach that program instead. "
                               "Quit Quilo and the other program, then start Quilo again."));
        });

    NBAppController &controller = NBAppController::sharedInstance();
    instance.setReceiver([&controller](const QStringList &handed) { controller.openArguments(handed); });
    controller.openArguments(arguments);
    // Exit, not quit: quitting asks every window to close, and the
    // scratchpad's window only hides, which would cancel the ending.
    QObject::connect(
        &controller, &NBAppController::terminationReady, &application, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    if (!controller.applicationWillFinishLaunching() || !controller.applicationDidFinishLaunching())
        return 1;
    return QApplication::exec();
}
