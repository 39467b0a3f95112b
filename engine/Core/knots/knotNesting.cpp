#include "knots/knotNesting.h"

#include "BWArrayCP.h"

#include <algorithm>
#include <array>

namespace {

// A table's nesting, right for its first validCount kinks as of the stamp.
struct KeptNesting
{
    const BWArrayCP *table = nullptr;
    uint64_t stamp = 0;
    uint64_t lastUse = 0;
    int64_t validCount = 0;
    bool sound = false;
    KnotNesting nesting;
};

// A knot open where the kinks are read: its start, its last kink so far.
struct OpenKnot
{
    int32_t start;
    int32_t last;
    uint32_t knotType;
};

// The knots open before the kink at index, outermost first, from the nesting
// of the kinks before it; their last kinks wait for their next one again.
std::vector<OpenKnot> OpenKnotsBefore(const BWArrayCP *knots, KnotNesting &nesting, int64_t index)
{
    std::vector<OpenKnot> open;
    for (int32_t start = index > 0 ? nesting.enclosing[size_t(index - 1)] : -1; start >= 0;
         start = start > 0 ? nesting.enclosing[size_t(start - 1)] : -1) {
        int32_t last = start;
        while (nesting.nextOwn[size_t(last)] >= 0 && nesting.nextOwn[size_t(last)] < index)
            last = nesting.nextOwn[size_t(last)];
        nesting.nextOwn[size_t(last)] = -1;
        KinkEntry kink;
        knots->cpGetEntry(&kink, uint64_t(start));
        open.push_back({start, last, kink.knotType});
    }
    std::reverse(open.begin(), open.end());
    return open;
}

// Reads the kinks from the first one that changed since the kept stamp; stops
// at the first kink that does not nest soundly.
void UpdateNesting(KeptNesting &kept, const BWArrayCP *knots)
{
    if (kept.table == knots && kept.stamp == knots->stamp())
        return;
    const uint64_t changed = kept.table == knots ? knots->firstIndexChangedSince(kept.stamp) : 0;
    const int64_t count = int64_t(knots->count());
    kept.table = knots;
    kept.stamp = knots->stamp();
    kept.sound = false;
    kept.validCount = std::min({kept.validCount, int64_t(std::min<uint64_t>(changed, uint64_t(count))), count});
    KnotNesting &nesting = kept.nesting;
    nesting.enclosing.resize(size_t(count));
    nesting.nextOwn.resize(size_t(count));
    nesting.lastTableOrChapter.resize(size_t(count));
    for (std::vector<int32_t> &kinks : nesting.kinksOfType) {
        while (!kinks.empty() && kinks.back() >= kept.validCount)
            kinks.pop_back();
    }
    std::vector<OpenKnot> open = OpenKnotsBefore(knots, nesting, kept.validCount);
    for (int64_t i = kept.validCount; i < count; ++i) {
        KinkEntry kink;
        knots->cpGetEntry(&kink, uint64_t(i));
        const int32_t index = int32_t(i);
        nesting.nextOwn[size_t(i)] = -1;
        if (kink.knotType >= kKnotTypeCount) {
            kept.validCount = i;
            return;
        }
        switch (kink.kinkRole) {
        case kKinkStart:
            if (kink.knotType == kKnotChapter && !open.empty()) {
                kept.validCount = i;
                return;
            }
            open.push_back({index, index, kink.knotType});
            break;
        case kKinkSingle:
            break;
        case kKinkMiddle:
        case kKinkEnd:
            if (open.empty() || open.back().knotType != kink.knotType) {
                kept.validCount = i;
                return;
            }
            nesting.nextOwn[size_t(open.back().last)] = index;
            open.back().last = index;
            if (kink.kinkRole == kKinkEnd)
                open.pop_back();
            break;
        default:
            kept.validCount = i;
            return;
        }
        nesting.enclosing[size_t(i)] = open.empty() ? -1 : open.back().start;
        nesting.kinksOfType[kink.knotType].push_back(index);
        const bool stopsTableLookUp =
            kink.knotType == kKnotTable || kink.knotType == kKnotRow || kink.knotType == kKnotChapter;
        nesting.lastTableOrChapter[size_t(i)] =
            stopsTableLookUp ? index : (i > 0 ? nesting.lastTableOrChapter[size_t(i - 1)] : -1);
    }
    kept.validCount = count;
    kept.sound = open.empty();
}

// The nestings of the tables the thread looked at last. Which tables they hold
// changes no answer: a nesting is checked against its table's stamp on every use.
constexpr size_t kKeptTables = 4;
thread_local std::array<KeptNesting, kKeptTables> t_nestings;
thread_local uint64_t t_uses = 0;

} // namespace

int64_t LastKinkOfType(const KnotNesting &nesting, uint32_t knotType, int64_t index)
{
    const std::vector<int32_t> &kinks = nesting.kinksOfType[knotType < kKnotTypeCount ? knotType : kKnotAny];
    const auto after = std::upper_bound(kinks.begin(), kinks.end(), index);
    return after == kinks.begin() ? -1 : *(after - 1);
}

const KnotNesting *SoundKnotNesting(const LumaretDoc *document)
{
    const BWArrayCP *knots = document->knots;
    if (!knots)
        return nullptr;
    auto kept = std::find_if(t_nestings.begin(), t_nestings.end(),
                             [knots](const KeptNesting &nesting) { return nesting.table == knots; });
    if (kept == t_nestings.end()) {
        kept = std::min_element(t_nestings.begin(), t_nestings.end(),
                                [](const KeptNesting &a, const KeptNesting &b) { return a.lastUse < b.lastUse; });
        *kept = KeptNesting{};
    }
    kept->lastUse = ++t_uses;
    UpdateNesting(*kept, knots);
    return kept->sound ? &kept->nesting : nullptr;
}
