#include "host/LumaretHost.h"

#include "bwLog.h"

namespace {
LumaretHost *g_host = nullptr;
}

void SetLumaretHost(LumaretHost *host)
{
    g_host = host;
}

LumaretHost *CurrentLumaretHost()
{
    BW_ASSERT(g_host, "No engine host");
    return g_host;
}
