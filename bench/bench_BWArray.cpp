// BWArray against std::vector on records of 16 bytes: appending to arrays of
// 1,000 records (the size of most tables, whose blocks the allocator hands
// back warm) and of 1e6 (where growing the block costs page faults), inserting
// in the middle of 1e6, and sorting 1,000 and 1e6 records by a random key.
// The array is reached as its callers reach it, through a call per append and
// a comparison procedure per sort; the vector is also run that way (the
// ...ByCall and ...ByProcedure peers), to show what those calls cost alone.
// The peer of the array's sort is std::stable_sort through the same procedure:
// both are stable and can only call the comparison, while std::sort with an
// inlined comparison (BM_VectorSort) shows what no sort of untyped entries
// through a procedure can reach.
// Run: build/bench/bench_bramwick --benchmark_filter=Array\|Vector
#include "BWArray.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace BWArrayBench {

namespace {

struct Record16 {
    uint64_t key;
    uint64_t payload;
};

constexpr int64_t kRecords = 1000000;
constexpr int64_t kMiddleInserts = 1000;

std::vector<Record16> RandomRecords(int64_t count, uint64_t seed = 42)
{
    std::mt19937_64 random(seed);
    std::vector<Record16> records(count);
    for (int64_t i = 0; i < count; ++i)
        records[i] = {random(), uint64_t(i)};
    return records;
}

// The inputs of a sort benchmark, taken in turn. Sorting the same 1,000
// records in every run lets the processor learn how each of the ten thousand
// comparisons comes out, which no real sort meets and which flatters a sort
// that branches on them; 64 inputs are more than it can learn. One input of
// 1e6 records already is.
class SortInputs
{
public:
    explicit SortInputs(int64_t count)
    {
        const uint64_t inputs = count <= 100000 ? 64 : 1;
        for (uint64_t seed = 0; seed < inputs; ++seed)
            m_inputs.push_back(RandomRecords(count, 42 + seed));
    }
    const std::vector<Record16> &next() { return m_inputs[m_next++ % m_inputs.size()]; }

private:
    std::vector<std::vector<Record16>> m_inputs;
    size_t m_next = 0;
};

std::unique_ptr<BWArray> ArrayOf(const std::vector<Record16> &records)
{
    std::unique_ptr<BWArray> array = BWArray::create(sizeof(Record16), records.size());
    array->copyEntries(records.data(), records.size());
    return array;
}

void BM_BWArrayAdd(benchmark::State &state)
{
    const int64_t records = state.range(0);
    for (auto _ : state) {
        std::unique_ptr<BWArray> array = BWArray::create(sizeof(Record16));
        for (int64_t i = 0; i < records; ++i) {
            const Record16 record{uint64_t(i), 0};
            array->addEntry(&record);
        }
        benchmark::DoNotOptimize(array->lastEntry());
    }
    state.SetItemsProcessed(state.iterations() * records);
}

void BM_VectorAdd(benchmark::State &state)
{
    const int64_t records = state.range(0);
    for (auto _ : state) {
        std::vector<Record16> vector;
        for (int64_t i = 0; i < records; ++i)
            vector.push_back({uint64_t(i), 0});
        benchmark::DoNotOptimize(vector.back());
    }
    state.SetItemsProcessed(state.iterations() * records);
}

// An append the compiler cannot see into, as a virtual addEntry is.
[[gnu::noinline]] void PushBack(std::vector<Record16> &vector, const Record16 &record)
{
    vector.push_back(record);
}

void BM_VectorAddByCall(benchmark::State &state)
{
    const int64_t records = state.range(0);
    auto *append = &PushBack;
    benchmark::DoNotOptimize(append);
    for (auto _ : state) {
        std::vector<Record16> vector;
        for (int64_t i = 0; i < records; ++i)
            append(vector, {uint64_t(i), 0});
        benchmark::DoNotOptimize(vector.back());
    }
    state.SetItemsProcessed(state.iterations() * records);
}

void BM_BWArrayInsertMiddle(benchmark::State &state)
{
    const std::vector<Record16> records = RandomRecords(kRecords);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<BWArray> array = ArrayOf(records);
        state.ResumeTiming();
        for (int64_t i = 0; i < kMiddleInserts; ++i)
            array->insertEntry(&records[i], array->count() / 2);
        benchmark::DoNotOptimize(array->firstEntry());
    }
    state.SetItemsProcessed(state.iterations() * kMiddleInserts);
}

void BM_VectorInsertMiddle(benchmark::State &state)
{
    const std::vector<Record16> records = RandomRecords(kRecords);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Record16> vector = records;
        state.ResumeTiming();
        for (int64_t i = 0; i < kMiddleInserts; ++i)
            vector.insert(vector.begin() + vector.size() / 2, records[i]);
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * kMiddleInserts);
}

bool KeyAfter(const void *a, const void *b, uint64_t)
{
    return static_cast<const Record16 *>(a)->key > static_cast<const Record16 *>(b)->key;
}

// Each run sorts a fresh copy of its input, copied on the clock on both
// sides: stopping the clock around the copy costs more than sorting 1,000
// records and varies more.
void BM_BWArraySort(benchmark::State &state)
{
    SortInputs inputs(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<BWArray> array = ArrayOf(inputs.next());
        SortDynamicArray(array.get(), KeyAfter, 0);
        benchmark::DoNotOptimize(array->firstEntry());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VectorSort(benchmark::State &state)
{
    SortInputs inputs(state.range(0));
    for (auto _ : state) {
        std::vector<Record16> vector = inputs.next();
        std::sort(vector.begin(), vector.end(),
                  [](const Record16 &a, const Record16 &b) { return a.key < b.key; });
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The standard library's stable sort given the array's comparison procedure,
// which it can only call, as the array's sort does.
void BM_VectorStableSortByProcedure(benchmark::State &state)
{
    SortInputs inputs(state.range(0));
    DynamicArrayComparison after = KeyAfter;
    benchmark::DoNotOptimize(after);
    for (auto _ : state) {
        std::vector<Record16> vector = inputs.next();
        std::stable_sort(vector.begin(), vector.end(),
                         [after](const Record16 &a, const Record16 &b) { return after(&b, &a, 0); });
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The standard library's sort given the same procedure: what any sort costs
// that can only call the comparison (a call per comparison, each waiting on
// the last), beside the inlined comparison of BM_VectorSort.
void BM_VectorSortByProcedure(benchmark::State &state)
{
    SortInputs inputs(state.range(0));
    DynamicArrayComparison after = KeyAfter;
    benchmark::DoNotOptimize(after);
    for (auto _ : state) {
        std::vector<Record16> vector = inputs.next();
        std::sort(vector.begin(), vector.end(),
                  [after](const Record16 &a, const Record16 &b) { return after(&b, &a, 0); });
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_BWArrayAdd)->Arg(1000)->Arg(kRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAdd)->Arg(1000)->Arg(kRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAddByCall)->Arg(1000)->Arg(kRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BWArrayInsertMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorInsertMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BWArraySort)->Arg(1000)->Arg(kRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorSort)->Arg(1000)->Arg(kRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorSortByProcedure)->Arg(1000)->Arg(kRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorStableSortByProcedure)->Arg(1000)->Arg(kRecords)->Unit(benchmark::kMillisecond);

} // namespace BWArrayBench
