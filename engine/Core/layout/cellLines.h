#pragma once

#include "layout/formatLine.h"

#include <cstdint>
#include <memory>

// The lines of one table cell, formatted one after the other at the cell's
// text width, each below the one before.
class CellLines
{
public:
    // flags are those of the cell's line states; the table-cell flag is added.
    CellLines(LumaretDoc *document, Pane *pane, uint32_t flags, const DocRange &cell, int32_t width);
    ~CellLines();
    CellLines(const CellLines &) = delete;
    CellLines &operator=(const CellLines &) = delete;

    // Formats the next line; false past the cell's end.
    bool next();
    // Formats lines up to the one that holds the cp (a cp on the cell's
    // closing kink belongs to its last line); false when none does.
    bool seek(int32_t cp);
    // Formats lines up to the first that reaches below y (from the top of the
    // cell's text), or the last; false for a cell without lines.
    bool seekY(double y);
    // The line just formatted; its background is the text backdrop to set
    // before next().
    FormatLineState &line() { return *m_state; }
    // Hands over the line just formatted (its segments point into it, so it
    // stays where it is); the next is formatted into a new record with the
    // same flags and background.
    std::unique_ptr<FormatLineState> takeLine();
    // The top of the line just formatted, from the top of the cell's text.
    float top() const { return m_top; }
    float bottom() const { return m_top + m_lineHeight; }
    // Whether the line just formatted is the cell's last.
    bool isLast() const { return m_lineLimit >= m_cell.limitCp; }

private:
    std::unique_ptr<FormatLineState> m_state;
    DocRange m_cell;
    uint32_t m_flags;
    int32_t m_width;
    int32_t m_cp;
    int32_t m_lineLimit = 0;
    float m_lineHeight = 0;
    float m_top = 0;
    bool m_started = false;
};
