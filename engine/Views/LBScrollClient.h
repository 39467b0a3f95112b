#pragma once

#include <cstdint>

// What a text scroll view asks of the text view it holds: the engine scrolls
// the view's pane. The text view implements it by handing the requests to its document's display
// group for its own pane.
class LBScrollClient
{
public:
    virtual ~LBScrollClient() = default;

    // Scrolls the pane: unit 0 by a line and 1 by a page in the direction of
    // the position's sign, 2 to the position (a cp vertically, points
    // horizontally).
    virtual void scrollDraft(int32_t position, int32_t unit, bool vertical) = 0;
};
