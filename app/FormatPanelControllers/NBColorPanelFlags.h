#pragma once

#include <cstdint>

// What the format panels, the window controller and the text-note view share
// about the shared colour panel (its client is g_colorPanelClient). Main
// thread only.

// What the colour panel edits for its client.
inline constexpr int32_t kColorPanelFormatWell = 3;  // a format panel's well: the window controller leaves it alone
extern int32_t g_colorPanelTag;

// False while the colour panel is being set up, true once its changes may be applied.
extern bool g_colorPanelReady;

// Posted with the document as object and {"block": bool} around the cache's
// push of a colour into the panel; panels with colour wells apply nothing meanwhile.
inline constexpr char kBlockColorChangeNotification[] = "hfquilo.blockColorChange";
