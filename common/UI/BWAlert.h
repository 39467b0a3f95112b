#pragma once

#include "BWAlertService.h"

#include <cstdint>
#include <functional>
#include <memory>

class BWAlertController;
class QWidget;

// The one alert service of the system: every failure, question and
// confirmation shown to the user. The UI kit installs it as the library's
// alert service when it starts. Main thread only.
class BWAlert final : public BWAlertService
{
public:
    static BWAlert &sharedInstance();

    // Whether a modal alert is running (nested ones included).
    static bool isAlertActive();
    // While the application quits, alerts are logged, not shown, and answer
    // as a failed run does: nothing waits for a person then.
    static void setQuitting(bool quitting);

    // Shows an application-modal alert centred on the screen and answers the
    // tag of the button pressed (the first 0, the others 1 and 2). A plain
    // notice (no button titles) may be shown again later when its run fails.
    int32_t giveAlertMessage(const QString &message, const QString &moreInfo,
                             const QStringList &buttonStrings = QStringList(),
                             bool *suppressFutureAlerts = nullptr) override;
    // The same; when the run fails (it ends with no button pressed), the answer
    // is BWAlertController::answerOfFailedRun and, with allowDelay, a notice
    // without buttons is shown again once the current event has been handled.
    int32_t giveAlertMessage(const QString &message, const QString &moreInfo, const QStringList &buttonStrings,
                             bool *suppressFutureAlerts, bool allowDelay);
    // A plain notice of the message and informative text (the first two strings).
    void giveAlertWithStrings(const QStringList &strings);

    std::unique_ptr<BWAlertController> createAlertWithMessage(const QString &message, const QString &moreInfo,
                                                              const QStringList &buttonStrings,
                                                              bool *suppressFutureAlerts);

    // The sheet form: shows the alert window-modal on the host window and
    // returns at once. When a button ends it, the delegate hears the alert, the
    // answer and the context, and then the alert window closes. With
    // showSuppressButton the check box's state goes to the sheet suppression
    // flag (and can be read from the alert's suppressionButton).
    using SheetDelegate = std::function<void(BWAlertController &alert, int32_t answer, uint64_t context)>;
    void startAlertMessage(const QString &message, const QString &moreInfo, const QStringList &buttonStrings,
                           bool showSuppressButton, QWidget *hostWindow, SheetDelegate delegate,
                           uint64_t context);
    static bool sheetSuppressionFlag();
    // The service's form: the sheet on the host when it is a window.
    void startAlertMessage(const QString &message, const QString &moreInfo, const QStringList &buttonStrings,
                           QObject *hostWindow, std::function<void(int32_t answer)> handler) override;

private:
    BWAlert() = default;
};
