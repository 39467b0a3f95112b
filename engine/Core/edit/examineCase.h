#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Which case change comes next for a range: repeated Change Case cycles lower
// case, upper case, title case, sentence case and lower case again.

// What the examination counted.
struct CaseCounts
{
    int32_t upper = 0;
    int32_t lower = 0;
    int32_t words = 0;
    int32_t titleState = -1;  // -1 not known yet, 1 every word starts with a capital, 0 not
    bool firstWordCapitalised = false;
};

// Counts the letters and words of the text of the range that the pane shows.
CaseCounts _ExamineCase(const DocRange &range, const Pane *pane);

// The case mode (kCaseLower...) that follows what the counts show; -1 when the
// range holds no letters.
int32_t NextCaseMode(const CaseCounts &counts);
