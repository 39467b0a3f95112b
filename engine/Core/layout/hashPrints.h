#pragma once

#include <cstddef>
#include <cstdint>

// The open-address tables of the word measurer find a word by a 32-bit
// print of its hash, in a power of two of slots.

inline uint32_t HashPrint(std::size_t hash)
{
    return static_cast<uint32_t>(hash ^ (uint64_t(hash) >> 32));
}

// 32 less the bits of a slot index, for a table of the size (a power of two).
inline int SlotShift(std::size_t slots)
{
    int shift = 32;
    for (; slots > 1; slots >>= 1)
        --shift;
    return shift;
}

// The print's first slot: Fibonacci hashing spreads prints whose low bits agree.
inline std::size_t FirstSlot(uint32_t print, int shift)
{
    return static_cast<std::size_t>((print * 0x9E3779B9u) >> shift);
}
