/*
 * Holds the colour panel's shared flags, initially tag 0 and ready.
 */
#include "FormatPanelControllers/NBColorPanelFlags.h"

int32_t g_colorPanelTag = 0;
bool g_colorPanelReady = true;
