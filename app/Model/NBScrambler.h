#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The text scrambler: a copy of a notebook can be saved with every letter and
// digit of its names and texts replaced by a random one of its class, so that
// its structure and sizes can be shown without its contents. Everything else
// (punctuation, white space, accented and other non-ASCII characters) passes
// unchanged, and every text keeps its length.

// The process-wide switch the writers of names and texts consult: on for one
// Save As of a scrambled copy; every incremental save turns it off again.
// Main thread only.
bool ScrambleEnabled();
void SetScrambleEnabled(bool enabled);

// A digit becomes a random digit, an upper-case ASCII letter a random
// upper-case letter, a lower-case one a random lower-case letter; any other
// code unit comes back unchanged.
char16_t ScrambleASCII(char16_t unit);
// Every code unit through ScrambleASCII; the text itself when nothing changed.
QString ScrambleString(const QString &text);

// The random generator behind it: ISAAC, the published 32-bit generator with
// a 256-word state, seeded from 256 words and answering its results in index
// order, batch after batch.
class IsaacRandom
{
public:
    static constexpr int kSize = 256;

    explicit IsaacRandom(const std::array<uint32_t, kSize> &seed);
    uint32_t next();

private:
    void generate();

    std::array<uint32_t, kSize> m_state{};
    std::array<uint32_t, kSize> m_results{};
    uint32_t m_a = 0;
    uint32_t m_b = 0;
    uint32_t m_c = 0;
    int m_used = 0;
};

// Where a result r of the generator falls among n characters of a class:
// the whole part of r / (4294967295 / n), at most n - 1.
int ScrambleIndex(uint32_t result, int n);
