/*
 * Keeps one process-wide handler, which SetBeepHandler replaces and SystemBeep calls; an empty
 * handler turns the beep off.
 */
#include "SystemBeep.h"

#include <utility>

namespace platform {

namespace {

BeepHandler &InstalledHandler()
{
    static BeepHandler handler;
    return handler;
}

} // namespace

void SetBeepHandler(BeepHandler handler)
{
    InstalledHandler() = std::move(handler);
}

void SystemBeep()
{
    if (const BeepHandler &handler = InstalledHandler())
        handler();
}

} // namespace platform
