#include "bwDes.h"

#include <array>
#include <bit>
#include <cstddef>
#include <utility>

// The tables number bits from 1, most significant first, as FIPS 46-3 does.
// Everything derived from them is computed at compile time.

namespace {

constexpr std::array<uint8_t, 64> kInitialPermutation = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
};

constexpr std::array<uint8_t, 32> kRoundPermutation = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

constexpr std::array<uint8_t, 56> kKeyChoice1 = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

constexpr std::array<uint8_t, 48> kKeyChoice2 = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

constexpr std::array<uint8_t, kDesRounds> kKeyShifts = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Eight boxes of four rows of sixteen 4-bit values.
using SubstitutionBox = std::array<std::array<uint8_t, 16>, 4>;
constexpr std::array<SubstitutionBox, 8> kSubstitutionBoxes = {{
    {{{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
      {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
      {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
      {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}}},
    {{{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
      {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
      {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
      {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}}},
    {{{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
      {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
      {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
      {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}}},
    {{{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
      {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
      {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
      {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}}},
    {{{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
      {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
      {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
      {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}}},
    {{{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
      {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
      {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
      {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}}},
    {{{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
      {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
      {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
      {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}}},
    {{{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
      {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
      {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
      {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}},
}};

// Each row of a box is a permutation of 0...15: a cheap guard against a typo.
constexpr bool RowsArePermutations()
{
    for (const SubstitutionBox &box : kSubstitutionBoxes) {
        for (const auto &row : box) {
            unsigned seen = 0;
            for (uint8_t value : row)
                seen |= 1u << value;
            if (seen != 0xFFFF)
                return false;
        }
    }
    return true;
}
static_assert(RowsArePermutations());

// Bit `number` (from 1) of a value `width` bits wide.
constexpr uint64_t Bit(uint64_t value, int number, int width)
{
    return (value >> (width - number)) & 1;
}

template <std::size_t N>
constexpr uint64_t Permute(uint64_t value, const std::array<uint8_t, N> &table, int inputWidth)
{
    uint64_t result = 0;
    for (uint8_t source : table)
        result = (result << 1) | Bit(value, source, inputWidth);
    return result;
}

constexpr std::array<uint8_t, 64> Inverse(const std::array<uint8_t, 64> &table)
{
    std::array<uint8_t, 64> inverse{};
    for (int i = 0; i < 64; ++i)
        inverse[table[i] - 1] = uint8_t(i + 1);
    return inverse;
}

// A 64-bit permutation as one lookup per input byte, its results or'ed together.
using ByteTables = std::array<std::array<uint64_t, 256>, 8>;

constexpr ByteTables ByteTablesOf(const std::array<uint8_t, 64> &table)
{
    ByteTables tables{};
    for (int byte = 0; byte < 8; ++byte)
        for (int value = 0; value < 256; ++value)
            tables[byte][value] = Permute(uint64_t(value) << (56 - 8 * byte), table, 64);
    return tables;
}

constexpr ByteTables kInitialTables = ByteTablesOf(kInitialPermutation);
constexpr ByteTables kFinalTables = ByteTablesOf(Inverse(kInitialPermutation));

uint64_t PermuteBytes(const ByteTables &tables, uint64_t value)
{
    uint64_t result = 0;
    for (int byte = 0; byte < 8; ++byte)
        result |= tables[byte][(value >> (56 - 8 * byte)) & 0xFF];
    return result;
}

// Box i's output for each 6-bit input, already moved by the round permutation:
// the outer input bits choose the row, the inner four the column.
using RoundTables = std::array<std::array<uint32_t, 64>, 8>;

constexpr RoundTables MakeRoundTables()
{
    RoundTables tables{};
    for (int box = 0; box < 8; ++box) {
        for (int input = 0; input < 64; ++input) {
            const int row = ((input >> 4) & 2) | (input & 1);
            const int column = (input >> 1) & 0xF;
            const uint64_t boxed = uint64_t(kSubstitutionBoxes[box][row][column]) << (28 - 4 * box);
            tables[box][input] = uint32_t(Permute(boxed, kRoundPermutation, 32));
        }
    }
    return tables;
}

constexpr RoundTables kRoundTables = MakeRoundTables();

// The cipher function: the expansion's six bits for box i are the bits 4i...4i+5
// of the half block, wrapping around, so each is a rotation's top six bits.
uint32_t Scramble(uint32_t half, uint32_t keyLeft, uint32_t keyRight, uint32_t swapMask)
{
    uint32_t left = 0;
    uint32_t right = 0;
    for (int box = 0; box < 4; ++box) {
        left = (left << 6) | (std::rotl(half, (4 * box - 1) & 31) >> 26);
        right = (right << 6) | (std::rotl(half, 4 * box + 15) >> 26);
    }
    const uint32_t swapped = (left ^ right) & swapMask;
    left ^= swapped ^ keyLeft;
    right ^= swapped ^ keyRight;
    return kRoundTables[0][left >> 18] | kRoundTables[1][(left >> 12) & 63] |
           kRoundTables[2][(left >> 6) & 63] | kRoundTables[3][left & 63] |
           kRoundTables[4][right >> 18] | kRoundTables[5][(right >> 12) & 63] |
           kRoundTables[6][(right >> 6) & 63] | kRoundTables[7][right & 63];
}

uint32_t Rotate28(uint32_t value, int count)
{
    return ((value << count) | (value >> (28 - count))) & 0x0FFFFFFF;
}

// Salt bit i faces bit i of a half counted from its top.
uint32_t SwapMaskOf(uint32_t saltSwap)
{
    uint32_t mask = 0;
    for (int bit = 0; bit < 24; ++bit)
        mask |= ((saltSwap >> bit) & 1) << (23 - bit);
    return mask;
}

// The sixteen rounds, iterations times over; the halves leave each pass
// exchanged, as the final permutation followed by the initial one would leave them.
uint64_t RunRounds(const DesKeySchedule &schedule, uint64_t block, uint32_t swapMask,
                   uint32_t iterations, bool decipher)
{
    const uint64_t permuted = PermuteBytes(kInitialTables, block);
    uint32_t left = uint32_t(permuted >> 32);
    uint32_t right = uint32_t(permuted);
    for (uint32_t pass = 0; pass < iterations; ++pass) {
        for (int step = 0; step < kDesRounds; ++step) {
            const int round = decipher ? kDesRounds - 1 - step : step;
            const uint32_t next = left ^ Scramble(right, schedule.left[round], schedule.right[round], swapMask);
            left = right;
            right = next;
        }
        std::swap(left, right);
    }
    return PermuteBytes(kFinalTables, (uint64_t(left) << 32) | right);
}

} // namespace

DesKeySchedule DesKeyScheduleFromKey(uint64_t key)
{
    const uint64_t chosen = Permute(key, kKeyChoice1, 64);
    uint32_t c = uint32_t(chosen >> 28);
    uint32_t d = uint32_t(chosen & 0x0FFFFFFF);
    DesKeySchedule schedule;
    for (int round = 0; round < kDesRounds; ++round) {
        c = Rotate28(c, kKeyShifts[round]);
        d = Rotate28(d, kKeyShifts[round]);
        const uint64_t subkey = Permute((uint64_t(c) << 28) | d, kKeyChoice2, 56);
        schedule.left[round] = uint32_t(subkey >> 24);
        schedule.right[round] = uint32_t(subkey & 0xFFFFFF);
    }
    return schedule;
}

uint64_t DesEncipher(const DesKeySchedule &schedule, uint64_t block, uint32_t saltSwap, uint32_t iterations)
{
    return RunRounds(schedule, block, SwapMaskOf(saltSwap), iterations, false);
}

uint64_t DesDecipher(const DesKeySchedule &schedule, uint64_t block)
{
    return RunRounds(schedule, block, 0, 1, true);
}
