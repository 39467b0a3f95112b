// Making a document's whole allowance of styles, one by one, with names in
// random order and of mixed case: the engine's CreateStyle (entries, records
// and the sorted style order) beside a std::map kept in the same order
// (kind, then name regardless of case, then index) taking the same names.
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "properties/property.h"
#include "styles/style.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace LumaretStylesBench {

namespace {

// "Normal" is entry 0: the rest of the allowance.
constexpr uint32_t kStyles = kMaxStyles - 1;

struct NamedStyle
{
    QString name;
    int32_t kind;
};

// Each call starts the generator from the same seed, so both benchmarks take the same names and
// kinds in the same order.
std::vector<NamedStyle> Styles()
{
    std::mt19937 random(29);
    std::vector<NamedStyle> styles;
    for (uint32_t i = 0; i < kStyles; ++i) {
        QString name;
        // Four to eleven letters: a remainder of 0 gives 4, one of 7 gives 11.
        const int letters = 4 + int(random() % 8);
        for (int l = 0; l < letters; ++l)
            name += QChar((random() % 4 == 0 ? u'A' : u'a') + int(random() % 26));
        // An odd draw makes a paragraph style, an even one a character style. Names are not
        // checked for repeats.
        styles.push_back({name, random() % 2 ? kPropPara : kPropChar});
    }
    return styles;
}

void BM_LumaretCreateStyles(benchmark::State &state)
{
    const std::vector<NamedStyle> styles = Styles();
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh document for each pass, since one pass uses up the whole allowance. Making it
        // and its default records stays off the clock.
        LumaretDocPtr document = NewLumaretDoc(kDocClip);
        PropertyRecord paragraph;
        PropertyRecord characters;
        SetDefaultProperties(document.get(), kPropPara, &paragraph);
        SetDefaultProperties(document.get(), kPropChar, &characters);
        state.ResumeTiming();
        for (const NamedStyle &style : styles) {
            const bool isParagraph = style.kind == kPropPara;
            // A paragraph style is given both records, the paragraph one first; a character style
            // gets the character record first and an empty second one. A result of kNoIndex means
            // refusal.
            if (CreateStyle(document.get(), style.name, kUserStyleId, 0, kNoStyle,
                            isParagraph ? paragraph : characters, isParagraph ? characters : PropertyRecord())
                == kNoIndex) {
                state.SkipWithError("a style was refused");
                break;
            }
        }
        state.PauseTiming();
        // Freed while the clock is stopped, so that the time covers the creations alone.
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStyles);
}

struct ListedBefore
{
    bool operator()(const std::tuple<int32_t, QString, uint32_t> &left,
                    const std::tuple<int32_t, QString, uint32_t> &right) const
    {
        if (std::get<0>(left) != std::get<0>(right))
            return std::get<0>(left) < std::get<0>(right);
        // "Abcd" and "abCD" compare as 0 here, so within one kind their indexes decide: 3 goes
        // before 7. Without that last step the map would take the two as one key and drop the
        // second.
        const int byName = QString::compare(std::get<1>(left), std::get<1>(right), Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : std::get<2>(left) < std::get<2>(right);
    }
};

void BM_StdMapInsertStyles(benchmark::State &state)
{
    const std::vector<NamedStyle> styles = Styles();
    for (auto _ : state) {
        std::map<std::tuple<int32_t, QString, uint32_t>, uint32_t, ListedBefore> order;
        // Numbered from 1, as the engine's entry 0 is already taken. The index is part of the key,
        // so no two keys are equal and each emplace inserts.
        uint32_t index = 1;
        for (const NamedStyle &style : styles) {
            order.emplace(std::tuple(style.kind, style.name, index), index);
            ++index;
        }
        benchmark::DoNotOptimize(order);
    }
    state.SetItemsProcessed(state.iterations() * kStyles);
}

} // namespace

BENCHMARK(BM_LumaretCreateStyles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapInsertStyles)->Unit(benchmark::kMillisecond);

} // namespace LumaretStylesBench
