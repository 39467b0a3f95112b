#include "lumaretConfig.h"

LumaretConfig g_lumaretConfig;
