#include "layout/cellLines.h"

CellLines::CellLines(LumaretDoc *document, Pane *pane, uint32_t flags, const DocRange &cell, int32_t width)
    : m_state(std::make_unique<FormatLineState>()), m_cell(cell), m_flags(flags | kFormatTableCell), m_width(width),
      m_cp(cell.firstCp)
{
    InitFormatLine(document, pane, m_state.get(), m_flags);
}

CellLines::~CellLines() = default;

bool CellLines::next()
{
    if (m_started) {
        // A line that took nothing would hold the walk in place.
        if (m_lineLimit <= m_cp)
            return false;
        m_top += m_lineHeight;
        m_cp = m_lineLimit;
    }
    if (m_cp >= m_cell.limitCp || !m_state->doc || !m_state->pane)
        return false;
    m_started = true;
    FormatLine(m_cp, m_width, m_state.get());
    m_lineLimit = m_state->limitCp;
    m_lineHeight = m_state->height;
    return true;
}

std::unique_ptr<FormatLineState> CellLines::takeLine()
{
    auto fresh = std::make_unique<FormatLineState>();
    InitFormatLine(m_state->doc, m_state->pane, fresh.get(), m_flags);
    fresh->background = m_state->background;
    m_state.swap(fresh);
    return fresh;
}

bool CellLines::seek(int32_t cp)
{
    while (next()) {
        if (cp < m_state->limitCp || isLast())
            return cp >= m_state->firstCp;
    }
    return false;
}

bool CellLines::seekY(double y)
{
    bool any = false;
    while (next()) {
        any = true;
        if (bottom() > y)
            break;
    }
    return any;
}
