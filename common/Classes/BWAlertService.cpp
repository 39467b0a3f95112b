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
