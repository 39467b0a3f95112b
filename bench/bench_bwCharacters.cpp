// TypeOfChar and the one-unit case mappings against Qt's own per-character
// answers (QChar::category, QChar::toUpper) on the same mixed text: mostly
// ASCII and Latin-1, with Greek, Cyrillic and CJK. Run: build/bench/bench_bramwick
#include "bwCharacters.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace BwCharactersBench {

namespace {

const QString &MixedText()
{
    static const QString text = [] {
        const QString sample = QString::fromUtf8(
            "The quick brown fox, 12 Ünïcode \"quotes\"\tand Ελληνικά, кириллица, 漢字かな. ");
        QString repeated;
        while (repeated.size() < 100000)
            repeated += sample;
        return repeated;
    }();
    return text;
}

// Runs the per-unit answer over the whole text.
template <typename Answer>
void OverEveryUnit(benchmark::State &state, Answer answer)
{
    const QString &text = MixedText();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const QChar c : text)
            sum += uint32_t(answer(c));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}

void BM_TypeOfChar(benchmark::State &state)
{
    OverEveryUnit(state, [](QChar c) { return TypeOfChar(c.unicode()); });
}

void BM_QCharCategory(benchmark::State &state)
{
    OverEveryUnit(state, [](QChar c) { return c.category(); });
}

void BM_UpperCaseChar(benchmark::State &state)
{
    OverEveryUnit(state, [](QChar c) { return UpperCaseChar(c.unicode()); });
}

void BM_QCharToUpper(benchmark::State &state)
{
    OverEveryUnit(state, [](QChar c) { return c.toUpper().unicode(); });
}

} // namespace

BENCHMARK(BM_TypeOfChar);
BENCHMARK(BM_QCharCategory);
BENCHMARK(BM_UpperCaseChar);
BENCHMARK(BM_QCharToUpper);

} // namespace BwCharactersBench
