#include "bwAppearance.h"

std::atomic<bool> g_darkMode{false};
