#pragma once

// Whether this test program was built with AddressSanitizer (GCC says so with
// a macro, clang through __has_feature). A few tests that only measure long
// work are left to the optimised build, where they take seconds, not minutes.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kBuiltWithAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kBuiltWithAddressSanitizer = true;
#else
inline constexpr bool kBuiltWithAddressSanitizer = false;
#endif
#else
inline constexpr bool kBuiltWithAddressSanitizer = false;
#endif
