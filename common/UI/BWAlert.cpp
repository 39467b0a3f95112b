#include "BWAlert.h"

#include "BWAlertController.h"
#include "bwLog.h"

#include <QApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <exception>

namespace {

// Modal alerts running now; an alert raised inside another's run nests.
int64_t g_alertNesting = 0;
// Where sheets with a check box leave its state.
bool g_sheetSuppression = false;
bool g_quitting = false;

bool OnMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void CentreOnScreen(QWidget &window)
{
    const QWidget *active = QApplication::activeWindow();
    QScreen *screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace

BWAlert &BWAlert::sharedInstance()
{
    static BWAlert *const alert = new BWAlert;
    return *alert;
}

bool BWAlert::isAlertActive()
{
    return g_alertNesting > 0;
}

void BWAlert::setQuitting(bool quitting)
{
    g_quitting = quitting;
}

int32_t BWAlert::giveAlertMessage(const QString &message, const QString &moreInfo,
                                  const QStringList &buttonStrings, bool *suppressFutureAlerts)
{
    // A question must be answered now; a notice may wait.
    return giveAlertMessage(message, moreInfo, buttonStrings, suppressFutureAlerts, buttonStrings.isEmpty());
}

int32_t BWAlert::giveAlertMessage(const QString &message, const QString &moreInfo,
                                  const QStringList &buttonStrings, bool *suppressFutureAlerts,
                                  bool allowDelay)
{
    // Windows exist only on the main thread.
    BW_ASSERT(OnMainThread(), "Alert off the main thread",
              return BWAlertController::answerOfFailedRun(buttonStrings.size()));
    if (g_quitting) {
        LogString("Alert not shown while quitting: %s %s", qUtf8Printable(message), qUtf8Printable(moreInfo));
        return BWAlertController::answerOfFailedRun(buttonStrings.size());
    }
    std::unique_ptr<BWAlertController> alert =
        createAlertWithMessage(message, moreInfo, buttonStrings, suppressFutureAlerts);
    if (suppressFutureAlerts)
        *suppressFutureAlerts = false;
    CentreOnScreen(*alert);

    ++g_alertNesting;
    std::optional<int32_t> answer;
    try {
        answer = alert->runModal();
        if (!answer)
            LogString("Alert \"%s\" ended without an answer", qUtf8Printable(message));
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Alert failed"));
    }
    alert->hide();
    alert.reset();
    --g_alertNesting;

    if (answer)
        return *answer;
    if (allowDelay && buttonStrings.isEmpty()) {
        const QStringList strings = {message, moreInfo};
        QTimer::singleShot(0, qApp, [strings] { BWAlert::sharedInstance().giveAlertWithStrings(strings); });
    }
    return BWAlertController::answerOfFailedRun(buttonStrings.size());
}

void BWAlert::giveAlertWithStrings(const QStringList &strings)
{
    giveAlertMessage(strings.value(0), strings.value(1), QStringList(), nullptr, false);
}

std::unique_ptr<BWAlertController> BWAlert::createAlertWithMessage(const QString &message,
                                                                   const QString &moreInfo,
                                                                   const QStringList &buttonStrings,
                                                                   bool *suppressFutureAlerts)
{
    return std::make_unique<BWAlertController>(message, moreInfo, buttonStrings, suppressFutureAlerts);
}

void BWAlert::startAlertMessage(const QString &message, const QString &moreInfo,
                                const QStringList &buttonStrings, bool showSuppressButton,
                                QWidget *hostWindow, SheetDelegate delegate, uint64_t context)
{
    auto *alert = new BWAlertController(message, moreInfo, buttonStrings,
                                        showSuppressButton ? &g_sheetSuppression : nullptr);
    alert->beginSheetModalForWindow(hostWindow, [alert, delegate = std::move(delegate), context](int32_t answer) {
        if (delegate)
            delegate(*alert, answer, context);
        alert->close();
        alert->deleteLater();
    });
}

void BWAlert::startAlertMessage(const QString &message, const QString &moreInfo, const QStringList &buttonStrings,
                                QObject *hostWindow, std::function<void(int32_t answer)> handler)
{
    startAlertMessage(
        message, moreInfo, buttonStrings, false, qobject_cast<QWidget *>(hostWindow),
        [handler = std::move(handler)](BWAlertController &, int32_t answer, uint64_t) {
            if (handler)
                handler(answer);
        },
        0);
}

bool BWAlert::sheetSuppressionFlag()
{
    return g_sheetSuppression;
}
