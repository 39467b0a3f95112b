#include "host/lumaretConfig.h"

LumaretConfig g_lumaretConfig;
