#include "host/LumaretHost.h"

#include "bwLog.h"
#include "host/engineState.h"

void SetLumaretHost(LumaretHost *host)
{
    g_host = host;
}

LumaretHost *CurrentLumaretHost()
{
    BW_ASSERT(g_host, "No engine host");
    return g_host;
}
