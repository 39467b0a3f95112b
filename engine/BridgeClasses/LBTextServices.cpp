#include "LBTextServices.h"

namespace {
LBTextServices *g_textServices = nullptr;
}

void SetLBTextServices(LBTextServices *services)
{
    g_textServices = services;
}

LBTextServices *CurrentLBTextServices()
{
    return g_textServices;
}
