#include "autoSizeWidths.h"

#include "bwMeasure.h"

#include <cstdlib>
#include <numeric>

namespace {

bool IsSelected(int32_t column, int32_t first, int32_t limit)
{
    return column >= first && column < limit;
}

// A request of a whole percent rounds the result to whole percents, one within
// 9 of a whole percent (a percent typed as a decimal) to hundredths; any other
// keeps the widths as they come.
int32_t RoundingStep(int32_t width)
{
    const int32_t remainder = width % kAutoSizePercent;
    if (remainder == 0)
        return kAutoSizePercent;
    if (remainder <= 9 || kAutoSizePercent - remainder <= 9)
        return kAutoSizePercent / 10;
    return 0;
}

// Takes what the selected columns grew by from the unselected ones: one
// neighbour or column that can give it all and keep one percent, else a share from each that can
// spare it while keeping one percent, left to right, raising any column below
// one percent to it.
void TakeFromOthers(std::vector<int32_t> &widths, int32_t first, int32_t limit, int32_t needed)
{
    const int32_t count = int32_t(widths.size());
    const auto canGive = [&](int32_t column) { return widths[column] - needed >= kAutoSizePercent; };
    if (limit < count && canGive(limit)) {
        widths[limit] -= needed;
        return;
    }
    if (first > 0 && canGive(first - 1)) {
        widths[first - 1] -= needed;
        return;
    }
    for (int32_t column = 0; column < count; ++column) {
        if (!IsSelected(column, first, limit) && canGive(column)) {
            widths[column] -= needed;
            return;
        }
    }
    int32_t unvisited = count - (limit - first);
    int32_t share = needed / unvisited;
    for (int32_t column = 0; column < count && needed > 0; ++column) {
        if (IsSelected(column, first, limit))
            continue;
        --unvisited;
        int32_t &width = widths[column];
        if (width >= kAutoSizePercent && width - share >= kAutoSizePercent) {
            width -= share;
            needed -= share;
            continue;
        }
        if (width < kAutoSizePercent) {
            needed += kAutoSizePercent - width;
            width = kAutoSizePercent;
        }
        if (unvisited > 0)
            share = needed / unvisited;
    }
}

// Takes an excess over the whole from the first unselected column that keeps
// one percent after it; what no such column can give comes from the
// unselected columns down to one percent each, and only then from the selected
// ones, so that a request never leaves a selected column narrower than asked
// while others have room.
void TakeExcess(std::vector<int32_t> &widths, int32_t first, int32_t limit, int32_t excess)
{
    const int32_t count = int32_t(widths.size());
    for (int32_t column = 0; column < count; ++column) {
        if (!IsSelected(column, first, limit) && widths[column] - excess >= kAutoSizePercent) {
            widths[column] -= excess;
            return;
        }
    }
    for (int32_t pass = 0; pass < 2 && excess > 0; ++pass) {
        for (int32_t column = 0; column < count && excess > 0; ++column) {
            const bool selected = IsSelected(column, first, limit);
            if (selected != (pass == 1))
                continue;
            const int32_t floor = selected ? 1 : kAutoSizePercent;
            const int32_t given = std::min(excess, std::max(0, widths[column] - floor));
            widths[column] -= given;
            excess -= given;
        }
    }
}

} // namespace

int32_t AutoSizeColumnWidths(std::vector<int32_t> *widthsOut, int32_t first, int32_t limit, int32_t requested)
{
    std::vector<int32_t> &widths = *widthsOut;
    const int32_t count = int32_t(widths.size());
    if (count == 0 || first < 0 || limit > count || first >= limit)
        return requested;
    const int32_t selected = limit - first;
    int32_t width = requested;
    int32_t step = 0;
    if (selected == count) {
        width = kAutoSizeWhole / count;
        for (int32_t &each : widths)
            each = width;
    } else {
        step = RoundingStep(width);
        const int64_t widest = int64_t(selected - count + 100) * kAutoSizePercent;
        if (widest <= int64_t(width) * selected) {
            width = int32_t(widest / selected);
            step = 0;
        }
        int64_t freed = 0;
        for (int32_t column = first; column < limit; ++column) {
            freed += widths[column] - width;
            widths[column] = width;
        }
        if (freed < 0)
            TakeFromOthers(widths, first, limit, int32_t(-freed));
        else if (limit < count)
            widths[limit] += int32_t(freed);
        else
            widths[first - 1] += int32_t(freed);
    }
    if (step != 0) {
        for (int32_t &each : widths)
            each = RoundMeasure(each, step);
    }
    const int64_t sum = std::accumulate(widths.begin(), widths.end(), int64_t(0));
    if (sum > kAutoSizeWhole)
        TakeExcess(widths, first, limit, int32_t(sum - kAutoSizeWhole));
    else if (sum < kAutoSizeWhole) {
        const bool endsAtLast = limit == count && selected != count;
        widths[endsAtLast ? 0 : count - 1] += int32_t(kAutoSizeWhole - sum);
    }
    return width;
}
