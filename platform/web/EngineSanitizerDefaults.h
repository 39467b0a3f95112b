#pragma once

// The web engine's own code is not instrumented, but under AddressSanitizer
// its allocations go through the instrumented allocator: the engine frees
// some objects with a size other than the one allocated, and keeps objects
// until the process ends, some through the font library (whose leak reports
// end in it: the engine's frames cannot be unwound). Programs that run the
// engine under the sanitizers give these to their sanitizer hooks (a macro,
// so that a program can join it to options of its own at compile time).
#define QUILO_ENGINE_ASAN_OPTIONS "new_delete_type_mismatch=0"
inline constexpr const char *kEngineLeakSuppressions = "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
