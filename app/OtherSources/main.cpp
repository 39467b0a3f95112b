// The program: one instance per user, started as the application delegate
// says, ending when it has quit.
#include "Activation.h"
#include "BWAlert.h"
#include "Controllers/NBAppController.h"
#include "Controllers/NBAppController_Instance.h"
#include "Controllers/NBAppController_LastWindow.h"
#include "OtherSources/commandLine.h"
#include "Core/fileSupport.h"
#include "OtherSources/desktopIntegration.h"
#include "web/EngineSanitizerDefaults.h"
#include "web/WebEngine.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>

namespace {

// How long a later process tries to reach the first before it gives up: the
// first may have taken the lock and still be starting to listen, which on a
// loaded machine takes seconds. A first process that answers is reached at
// once, so only a hung one makes the later process wait this long.
constexpr int kHandOverMilliseconds = 10'000;
// A command line the program can't follow.
constexpr int kUsageError = 2;

const QString kVersion = QStringLiteral(QUILO_VERSION);

// The exit code of a command line answered without starting: the usage or
// the version on the standard output, or why it is refused on the standard
// error. None when the program is to run.
std::optional<int> Answer(const CommandLine &line)
{
    switch (line.request) {
    case CommandLine::Request::Run:
    case CommandLine::Request::Print:
        return std::nullopt;
    case CommandLine::Request::Help:
    case CommandLine::Request::Version:
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Request::Refused:
        std::fputs(line.text.toLocal8Bit().constData(), stderr);
        return kUsageError;
    }
    return std::nullopt;
}

} // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// A build under the sanitizers runs the web engine as the web tests do.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return QUILO_ENGINE_ASAN_OPTIONS;
}
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return kEngineLeakSuppressions;
}
#endif
#endif

int main(int argc, char **argv)
{
    // A terminate signal that comes while the program starts waits, pending,
    // until the program can quit on it as the user would; every thread started
    // meanwhile keeps it blocked.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &terminate, nullptr);

    QApplication::setApplicationName(QStringLiteral("Quilo"));
    QApplication::setApplicationVersion(kVersion);
    // The usage and the version need no display: they are answered before
    // the application connects to one. Anything else waits for the
    // application, which takes the options of Qt's own (-display...) first.
    {
        const QCoreApplication withoutDisplay(argc, argv);
        const CommandLine line = ReadCommandLine(QCoreApplication::arguments(), kVersion);
        if (line.request == CommandLine::Request::Help || line.request == CommandLine::Request::Version)
            return *Answer(line);
    }
    // Read before the application's platform plug-in takes it.
    const QString activationToken = platform::ActivationTokenFromEnvironment();

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const CommandLine line = ReadCommandLine(QApplication::arguments(), kVersion);
    if (const std::optional<int> exitCode = Answer(line))
        return *exitCode;
    JoinDesktop(application);

    // Before any notebook or preference is touched: a second process hands
    // its files and links to the first and ends.
    QStringList arguments = NBInstanceGuard::absoluteArguments(line.items, QDir::currentPath());
    if (line.request == CommandLine::Request::Print)
        arguments.prepend(QString::fromLatin1(kPrintRequestArgument));
    NBInstanceGuard instance;
    if (!instance.claimOrHandOver({arguments, activationToken}, kHandOverMilliseconds)) {
        if (instance.handedOver())
            return 0;
        if (!instance.folderProblem().isEmpty()) {
            BWAlert::sharedInstance().giveAlertMessage(
                QStringLiteral("Quilo can't start."),
                QStringLiteral("Quilo can't use the folder \"%1\", by which a running Quilo is found: %2. Remove the "
                               "folder, then start Quilo again.")
                    .arg(instance.folder(), instance.folderProblem()));
            return 1;
        }
        BWAlert::sharedInstance().giveAlertMessage(QStringLiteral("Quilo can't start."),
                  QStringLiteral("Another instance of Wenlow Quilo is already running. This can cause notebooks to be "
                                 "damaged. Please quit the other instance and just run one version of Quilo at a time."));
        return 1;
    }

    // What starts later can't reach this process; Quilo works on.
    if (!instance.listening())
        QTimer::singleShot(0, [problem = instance.listenProblem()] {
            BWAlert::sharedInstance().giveAlertMessage(
                QStringLiteral("Quilo can't receive files opened from now on."),
                QStringLiteral("Files and links opened from elsewhere while Quilo runs can't reach it: %1. Quit "
                               "Quilo, then start it again.")
                    .arg(problem));
        });

    // Web notes keep the engine's profile with the support files, its cache
    // with the other caches (without a cache folder, the engine's own place
    // in the user's cache folder). As root the engine stays out (see
    // InstallWebEngine).
    const std::optional<QString> caches = PathToCacheFolder();
    platform::InstallWebEngine({SupportFolderPath() + QStringLiteral("/WebEngine"),
                                caches ? *caches + QStringLiteral("/WebEngine") : QString()});

    NBAppController &controller = NBAppController::sharedInstance();
    instance.setReceiver([&controller](const NBInstanceGuard::HandOver &handOver) {
        // The window these arguments bring forward comes forward on the
        // strength of the later start's token.
        platform::TakeActivationToken(handOver.activationToken);
        controller.openArguments(handOver.arguments);
    });
    controller.openArguments(arguments);
    // Exit, not quit: quitting asks every window to close, and the
    // scratchpad's window only hides, which would cancel the ending.
    QObject::connect(
        &controller, &NBAppController::terminationReady, &application, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    NBLastWindowWatch::start(controller);
    if (!controller.applicationWillFinishLaunching() || !controller.applicationDidFinishLaunching())
        return 1;
    return QApplication::exec();
}
