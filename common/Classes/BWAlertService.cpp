/*
 * Holds one process-wide alert service in an atomic pointer and sends the free alert functions
 * through it. OkToProceed compares with 0, so GiveAlert's -1 for a missing service counts as a
 * refusal.
 */
#include "BWAlertService.h"

#include <atomic>

namespace {

std::atomic<BWAlertService *> g_alertService{nullptr};

} // namespace

void BWAlertService::startAlertMessage(const QString &message, const QString &moreInfo,
                                       const QStringList &buttonStrings, QObject * /*hostWindow*/,
                                       std::function<void(int32_t answer)> handler)
{
    // Blocks until the alert is answered, so the handler has run by the time this returns.
    const int32_t answer = giveAlertMessage(message, moreInfo, buttonStrings);
    if (handler)
        handler(answer);
}

BWAlertService *BWAlertService::sharedService()
{
    return g_alertService.load();
}

void BWAlertService::setSharedService(BWAlertService *service)
{
    g_alertService.store(service);
}

int32_t GiveAlert(const QString &message, const QString &detail, const QStringList &buttonTitles,
                  bool *suppressFutureAlerts)
{
    // Loaded once, so the null test and the call see the same pointer.
    BWAlertService *service = BWAlertService::sharedService();
    return service ? service->giveAlertMessage(message, detail, buttonTitles, suppressFutureAlerts) : -1;
}

bool OkToProceed(const QString &message, const QString &detail)
{
    return GiveAlert(message, detail, {QStringLiteral("OK"), QStringLiteral("Cancel")}) == 0;
}
