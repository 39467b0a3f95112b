/*
 * Defines the captured brush and its flag, which starts disarmed.
 */
#include "Views/NBFormatBrush.h"

BrushCopy g_capturedBrush;
bool g_brushArmed = false;
