#include "BWAlertService.h"

#include <atomic>

namespace {

std::atomic<BWAlertService *> g_alertService{nullptr};

} // namespace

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
    BWAlertService *service = BWAlertService::sharedService();
    return service ? service->giveAlertMessage(message, detail, buttonTitles, suppressFutureAlerts) : -1;
}

bool OkToProceed(const QString &message, const QString &detail)
{
    return GiveAlert(message, detail, {QStringLiteral("OK"), QStringLiteral("Cancel")}) == 0;
}
