#pragma once

#include <QString>
#include <QStringList>

class QObject;

#include <cstdint>
#include <functional>

// The alert service of the UI kit, as the library reaches it without knowing
// widgets: the UI kit installs its service when it starts. Without one
// (headless programs) there is nobody to tell, and alerts are not shown.
class BWAlertService
{
public:
    virtual ~BWAlertService() = default;

    // Shows an application-modal alert with the message, the informative text
    // and the button titles (none: one default button; at most three) and
    // answers the tag of the button pressed, the first answering 0. With a
    // suppress flag the alert offers "Don't show this message again" and the
    // flag receives the box's state.
    virtual int32_t giveAlertMessage(const QString &message, const QString &moreInfo,
                                     const QStringList &buttonStrings = QStringList(),
                                     bool *suppressFutureAlerts = nullptr) = 0;

    // Shows the alert without holding other windows: modal to the host window
    // only (none: to no window) and returning at once; the handler hears the
    // tag of the button pressed when it ends. A service without windows
    // answers at once through giveAlertMessage.
    virtual void startAlertMessage(const QString &message, const QString &moreInfo, const QStringList &buttonStrings,
                                   QObject *hostWindow, std::function<void(int32_t answer)> handler);

    // The installed service, or null; not owned. Readable from any thread.
    static BWAlertService *sharedService();
    static void setSharedService(BWAlertService *service);
};

// The shared alert with button titles (none: one default button); answers the
// tag of the button pressed (0 for the first), -1 when no alert service is
// installed. With a suppress flag the alert offers its do-not-show-again box.
int32_t GiveAlert(const QString &message, const QString &detail, const QStringList &buttonTitles = QStringList(),
                  bool *suppressFutureAlerts = nullptr);

// Asks with "OK" and "Cancel"; true only when "OK" was pressed, so nothing
// proceeds unasked without an alert service.
bool OkToProceed(const QString &message, const QString &detail);
