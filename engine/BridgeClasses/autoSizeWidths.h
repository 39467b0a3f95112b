#pragma once

#include <cstdint>
#include <vector>

// Column widths of an auto-fitting table are percentages of the table's width:
// 12,700 per percent, 1,270,000 for the whole table.
inline constexpr int32_t kAutoSizePercent = 12700;
inline constexpr int32_t kAutoSizeWhole = 1270000;

// Gives the selected columns [first, limit) the requested width and makes the
// other columns make room or take the rest, so that the widths sum to exactly
// the whole and every unselected column keeps at least one percent. Answers
// the width the selected columns got (the request may be too wide, and a whole
// selection shares the table equally).
int32_t AutoSizeColumnWidths(std::vector<int32_t> *widths, int32_t first, int32_t limit, int32_t requested);
