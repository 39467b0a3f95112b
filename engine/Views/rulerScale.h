#pragma once

#include <cstdint>
#include <vector>

// The measuring scale of the text ruler for a distance unit and a zoom. The
// unit picks one of three scales: eighths of an inch numbered by the inch
// (inches, inches with fractions), millimetres numbered by the centimetre
// (centimetres), and points numbered every ten (every other unit, millimetres
// included).

struct RulerTick
{
    double x;       // the tick's column: x + 0.5 is stroked
    int32_t length; // in tick units
};

struct RulerNumber
{
    double x;       // left of the number's text
    int32_t value;  // shown only when ScaleNumberShown(value, interval)
};

struct RulerScale
{
    std::vector<RulerTick> ticks;
    std::vector<RulerNumber> numbers;
    int32_t interval = 1;
};

// A document position v (EMU) stands at rint(v / 12,700 * zoom + originX);
// positions left of 0 are skipped and the first at or beyond rightEdge ends
// the scale, which holds at most 1,000 ticks. A zoom that is not positive
// gives no scale.
RulerScale MakeRulerScale(int32_t units, double zoom, double originX, double rightEdge);

// The default tab stops of a paragraph (EMU from the paragraph area's left):
// every tabWidth beyond the first line, the left indent and the last tab stop,
// each at least 2 points behind them; none for a width of 0. The stops run
// while stopWhile answers true for a stop.
template <typename Continue>
std::vector<int32_t> DefaultTabStops(int32_t tabWidth, int32_t leftIndent, int32_t firstIndent,
                                     const std::vector<int32_t> &tabs, Continue stopWhile)
{
    std::vector<int32_t> stops;
    if (tabWidth <= 0)
        return stops;
    constexpr int64_t kLead = 25400;  // two points
    int64_t start = int64_t(leftIndent) + (firstIndent > 0 ? firstIndent : 0) + kLead;
    for (int32_t tab : tabs) {
        if (tab + kLead > start)
            start = tab + kLead;
    }
    for (int64_t stop = start - start % tabWidth + tabWidth; stop <= INT32_MAX && stopWhile(int32_t(stop));
         stop += tabWidth)
        stops.push_back(int32_t(stop));
    return stops;
}
