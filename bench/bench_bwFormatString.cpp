// FormatString against the C library's snprintf on the same million numbers:
// decimals, zero-padded decimals, fixed-point floats and hexadecimal. snprintf
// writes bytes; its "QString" runs also make the string a Qt caller needs.
// Run: build/bench/bench_bramwick --benchmark_filter=Format
#include "bwFormatString.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <random>
#include <vector>

namespace BwFormatStringBench {

namespace {

constexpr size_t kNumberCount = 1000000;

// A million numbers of every length, from one digit to ten, of both signs.
const std::vector<int32_t> &Numbers()
{
    static const std::vector<int32_t> numbers = [] {
        std::mt19937 generator(1150);
        std::uniform_int_distribution<int32_t> any;
        std::uniform_int_distribution<int> shift(0, 30);
        std::vector<int32_t> list(kNumberCount);
        for (int32_t &number : list)
            number = any(generator) >> shift(generator);
        return list;
    }();
    return numbers;
}

// Formats every number once per iteration.
template <typename Format>
void OverEveryNumber(benchmark::State &state, Format format)
{
    const std::vector<int32_t> &numbers = Numbers();
    for (auto _ : state) {
        for (const int32_t number : numbers)
            format(number);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(numbers.size()));
}

// How an argument travels: ours reads a float as a float and a number as 64
// bits; snprintf reads a double and, for "%llX", an unsigned long long.
enum class Argument { Integer, Float, Wide };

void FormatStringRun(benchmark::State &state, const char *format, Argument argument)
{
    const QString ours = QString::fromLatin1(format);
    OverEveryNumber(state, [&](int32_t number) {
        QString text = argument == Argument::Float ? FormatString(ours, float(number) / 1000)
                                                   : FormatString(ours, number);
        benchmark::DoNotOptimize(text);
    });
}

int Snprintf(char (&buffer)[64], const char *format, Argument argument, int32_t number)
{
    switch (argument) {
    case Argument::Float: return std::snprintf(buffer, sizeof buffer, format, double(float(number) / 1000));
    case Argument::Wide: return std::snprintf(buffer, sizeof buffer, format, (unsigned long long)(int64_t(number)));
    case Argument::Integer: break;
    }
    return std::snprintf(buffer, sizeof buffer, format, number);
}

void SnprintfRun(benchmark::State &state, const char *format, Argument argument, bool toQString)
{
    OverEveryNumber(state, [&](int32_t number) {
        char buffer[64];
        const int length = Snprintf(buffer, format, argument, number);
        benchmark::DoNotOptimize(buffer);
        if (toQString) {
            QString text = QString::fromLatin1(buffer, length);
            benchmark::DoNotOptimize(text);
        }
    });
}

void BM_FormatString_Decimal(benchmark::State &state) { FormatStringRun(state, "%d", Argument::Integer); }
void BM_Snprintf_Decimal(benchmark::State &state) { SnprintfRun(state, "%d", Argument::Integer, false); }
void BM_SnprintfQString_Decimal(benchmark::State &state) { SnprintfRun(state, "%d", Argument::Integer, true); }

void BM_FormatString_ZeroPadded(benchmark::State &state) { FormatStringRun(state, "%012d", Argument::Integer); }
void BM_Snprintf_ZeroPadded(benchmark::State &state) { SnprintfRun(state, "%012d", Argument::Integer, false); }
void BM_SnprintfQString_ZeroPadded(benchmark::State &state) { SnprintfRun(state, "%012d", Argument::Integer, true); }

void BM_FormatString_Float(benchmark::State &state) { FormatStringRun(state, "%.2f", Argument::Float); }
void BM_Snprintf_Float(benchmark::State &state) { SnprintfRun(state, "%.2f", Argument::Float, false); }
void BM_SnprintfQString_Float(benchmark::State &state) { SnprintfRun(state, "%.2f", Argument::Float, true); }

void BM_FormatString_Hexadecimal(benchmark::State &state) { FormatStringRun(state, "%x", Argument::Wide); }
void BM_Snprintf_Hexadecimal(benchmark::State &state) { SnprintfRun(state, "%llX", Argument::Wide, false); }
void BM_SnprintfQString_Hexadecimal(benchmark::State &state) { SnprintfRun(state, "%llX", Argument::Wide, true); }

// The text around the number, as in "Page %,d of %,d": ours only, snprintf has no grouping in the C locale.
void BM_FormatString_GroupedInText(benchmark::State &state) { FormatStringRun(state, "Page %,d of the notebook", Argument::Integer); }

}  // namespace

BENCHMARK(BM_FormatString_Decimal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snprintf_Decimal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnprintfQString_Decimal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatString_ZeroPadded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snprintf_ZeroPadded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnprintfQString_ZeroPadded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatString_Float)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snprintf_Float)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnprintfQString_Float)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatString_Hexadecimal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snprintf_Hexadecimal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnprintfQString_Hexadecimal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatString_GroupedInText)->Unit(benchmark::kMillisecond);

} // namespace BwFormatStringBench
