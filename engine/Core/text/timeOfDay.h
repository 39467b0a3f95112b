#pragma once

#include <cstdint>

// The whole seconds from the start of today (local time, 00:00:00) to now.
uint32_t CurrentTime();
