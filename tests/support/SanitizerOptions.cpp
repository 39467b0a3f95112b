// AddressSanitizer's defaults for every test executable, also when a test runs
// by hand: allocator_may_return_null lets the tests see the allocator refuse a
// size instead of aborting. (ctest cannot pass two environment variables
// through gtest_discover_tests, so these are compiled in.) The executables
// that run the web engine add what it needs.
#ifdef QUILO_TESTS_RUN_WEB_ENGINE
#include "web/EngineSanitizerDefaults.h"
#define QUILO_TEST_ENGINE_OPTIONS ":" QUILO_ENGINE_ASAN_OPTIONS
#else
#define QUILO_TEST_ENGINE_OPTIONS ""
#endif

extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "allocator_may_return_null=1:detect_leaks=1" QUILO_TEST_ENGINE_OPTIONS;
}
