#include "FormatPanelControllers/NBColorPanelFlags.h"

bool g_blockColorChanges = false;
int32_t g_colorPanelTag = 0;
bool g_colorPanelReady = true;
