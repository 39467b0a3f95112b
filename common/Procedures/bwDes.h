#pragma once

#include <cstdint>

// The DES block cipher of FIPS 46-3 on 64-bit values: the first byte of a block
// or key is its most significant byte. Nothing is kept between calls: every call
// takes its key schedule, so threads may encipher under different keys at once.

inline constexpr int kDesRounds = 16;

// The 48-bit subkey of each round, kept as two 24-bit halves that face the two
// halves of the expanded right block (the crypt salt swaps bits between them).
struct DesKeySchedule {
    uint32_t left[kDesRounds] = {};
    uint32_t right[kDesRounds] = {};
};

// The schedule of a 64-bit key; the last bit of each byte is a parity bit and
// does not take part.
DesKeySchedule DesKeyScheduleFromKey(uint64_t key);

// Enciphers a block, repeated iterations times on its own output. Each set bit i
// of saltSwap (0...23) exchanges bit i of the two 24-bit halves of every
// expanded block, counted from their most significant end: the salt of crypt().
// Plain DES is saltSwap 0 and one iteration.
uint64_t DesEncipher(const DesKeySchedule &schedule, uint64_t block, uint32_t saltSwap = 0,
                     uint32_t iterations = 1);
uint64_t DesDecipher(const DesKeySchedule &schedule, uint64_t block);
