/*
 * Replaces ASCII letters and digits by random ones of the same class. ScrambleString passes each
 * code unit to ScrambleASCII, which draws one result from a process-wide ISAAC generator and has
 * ScrambleIndex scale it to the class. The generator is made on the first draw and moves on with
 * every letter or digit, so equal texts need not scramble alike. The on/off switch is only stored
 * here: ScrambleString works whatever its value, and callers have to ask first.
 */
#include "Model/NBScrambler.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

bool g_scrambleEnabled = false;

constexpr uint32_t kGoldenRatio = 0x9e3779b9;

// Each line uses words the lines before it have just changed, so their order is part of the
// algorithm.
void Mix(std::array<uint32_t, 8> &m)
{
    uint32_t &a = m[0], &b = m[1], &c = m[2], &d = m[3], &e = m[4], &f = m[5], &g = m[6], &h = m[7];
    a ^= b << 11; d += a; b += c;
    b ^= c >> 2;  e += b; c += d;
    c ^= d << 8;  f += c; d += e;
    d ^= e >> 16; g += d; e += f;
    e ^= f << 10; h += e; f += g;
    f ^= g >> 4;  a += f; g += h;
    g ^= h << 8;  b += g; h += a;
    h ^= a >> 9;  c += h; a += b;
}

// Whole seconds since 1 January 2001, the reference date the seed counts from.
unsigned SecondsSinceReferenceDate()
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // A clock set before 2001 gives a negative count, which becomes 0.
    return unsigned(std::max<qint64>(0, reference.secsTo(QDateTime::currentDateTimeUtc())));
}

// The process-wide generator, seeded on first use from the C library's
// random(), itself seeded with the time.
IsaacRandom &ScramblerRandom()
{
    static const std::unique_ptr<IsaacRandom> generator = [] {
        // This reseeds random() for the whole process, not just for this generator.
        srandom(SecondsSinceReferenceDate());
        std::array<uint32_t, IsaacRandom::kSize> seed{};
        for (uint32_t &word : seed) {
            // Two statements fix the order of the two draws; within one expression it would be
            // unspecified.
            const uint32_t r1 = uint32_t(random());
            const uint32_t r2 = uint32_t(random());
            // A 20-bit value times a 24-bit one can exceed 32 bits; the unsigned product keeps the
            // low 32.
            word = (r2 & 0xF0FFF) * (r1 & 0xFFFFFF);
        }
        return std::make_unique<IsaacRandom>(seed);
    }();
    return *generator;
}

} // namespace

bool ScrambleEnabled()
{
    return g_scrambleEnabled;
}

void SetScrambleEnabled(bool enabled)
{
    g_scrambleEnabled = enabled;
}

IsaacRandom::IsaacRandom(const std::array<uint32_t, kSize> &seed)
{
    std::array<uint32_t, 8> mix;
    mix.fill(kGoldenRatio);
    for (int round = 0; round < 4; ++round)
        Mix(mix);
    // Two passes: over the seed words, then over the state the first made.
    const auto pass = [&](const std::array<uint32_t, kSize> &source) {
        // Takes the words in 32 blocks of eight; mix carries over, so each block depends on those
        // before it.
        for (int i = 0; i < kSize; i += 8) {
            for (int j = 0; j < 8; ++j)
                mix[j] += source[i + j];
            Mix(mix);
            std::copy(mix.begin(), mix.end(), m_state.begin() + i);
        }
    };
    pass(seed);
    // Source and target are the same array here, which works because a block is added into mix
    // before it is overwritten. This pass lets the early words depend on the late seed words too.
    pass(m_state);
    // Fills the first batch; m_used starts at 0, so next() would otherwise hand out the zeros
    // m_results begins with.
    generate();
}

void IsaacRandom::generate()
{
    m_b += ++m_c;
    for (int i = 0; i < kSize; ++i) {
        const uint32_t x = m_state[i];
        switch (i % 4) {
        case 0: m_a ^= m_a << 13; break;
        case 1: m_a ^= m_a >> 6; break;
        case 2: m_a ^= m_a << 2; break;
        default: m_a ^= m_a >> 16; break;
        }
        m_a += m_state[(i + kSize / 2) % kSize];
        const uint32_t y = m_state[(x >> 2) % kSize] + m_a + m_b;
        // Stored before the next line reads the state, since the index taken from y can be i
        // itself.
        m_state[i] = y;
        m_b = m_state[(y >> 10) % kSize] + x;
        m_results[i] = m_b;
    }
    m_used = 0;
}

uint32_t IsaacRandom::next()
{
    if (m_used == kSize)
        generate();
    return m_results[m_used++];
}

int ScrambleIndex(uint32_t result, int n)
{
    // With n = 10 each character covers about 429496729.5 results: 1000000000 gives 2, and the
    // largest result, 4294967295, gives 10, which the next line lowers to 9.
    const int k = int(double(result) / (4294967295.0 / n));
    return std::min(k, n - 1);
}

char16_t ScrambleASCII(char16_t unit)
{
    char16_t first;
    int n;
    if (unit >= u'0' && unit <= u'9') {
        first = u'0';
        n = 10;
    } else if (unit >= u'A' && unit <= u'Z') {
        first = u'A';
        n = 26;
    } else if (unit >= u'a' && unit <= u'z') {
        first = u'a';
        n = 26;
    } else {
        return unit;
    }
    return char16_t(first + ScrambleIndex(ScramblerRandom().next(), n));
}

QString ScrambleString(const QString &text)
{
    QString scrambled = text;
    bool changed = false;
    for (QChar &unit : scrambled) {
        const char16_t replacement = ScrambleASCII(unit.unicode());
        // A letter can draw itself, so a text with letters may also end up unchanged.
        changed = changed || replacement != unit.unicode();
        unit = QChar(replacement);
    }
    return changed ? scrambled : text;
}
