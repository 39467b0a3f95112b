#include "layout/cellLines.h"

CellLines::CellLines(LumaretDoc *document, Pane *pane, uint32_t flags, const DocRange &cell, int32_t width)
    : m_cell(cell), m_width(width), m_cp(cell.firstCp)
{
    InitFormatLine(document, pane, &m_state, flags | kFormatTableCell);
}

CellLines::~CellLines()
{
    _ReleaseLineRuns(&m_state);
}

bool CellLines::next()
{
    if (m_started) {
        // A line that took nothing would hold the walk in place.
        if (m_state.limitCp <= m_cp)
            return false;
        m_top += m_state.height;
        m_cp = m_state.limitCp;
    }
    if (m_cp >= m_cell.limitCp || !m_state.doc || !m_state.pane)
        return false;
    m_started = true;
    FormatLine(m_cp, m_width, &m_state);
    return true;
}

bool CellLines::seek(int32_t cp)
{
    while (next()) {
        if (cp < m_state.limitCp || isLast())
            return cp >= m_state.firstCp;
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
