#pragma once

#include <functional>

namespace platform {

// The system beep. Code below the user interface sounds it through a handler
// that the interface installs (the application sounds the desktop's bell);
// without one the beep is silent.
using BeepHandler = std::function<void()>;

void SetBeepHandler(BeepHandler handler);
void SystemBeep();

} // namespace platform
