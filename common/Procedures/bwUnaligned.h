#pragma once

#include <cstring>
#include <type_traits>

// Reads a value of a trivial type from bytes that may not be aligned for it
// (packed records, molecule entries); a plain cast would be undefined there.
template <typename T>
T ReadUnaligned(const void *bytes)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
