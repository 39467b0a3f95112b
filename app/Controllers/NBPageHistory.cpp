/*
 * Keeps visited pages in one list with a current position, which visits and steps move together
 * with the entries.
 */
#include "Controllers/NBPageHistory.h"

void NBPageHistory::clear()
{
    m_entries.clear();
    m_position = -1;
}

bool NBPageHistory::recordVisit(const Entry &entry)
{
    if (m_position >= 0 && m_entries[size_t(m_position)].guid == entry.guid)
        return false;
    // With four entries and position 1, two are kept; at position -1 the list becomes empty.
    m_entries.resize(size_t(m_position + 1));
    m_entries.push_back(entry);
    ++m_position;
    return true;
}

std::optional<NBPageHistory::Entry> NBPageHistory::step(bool back, const std::function<bool(const Entry &)> &isLive)
{
    if (back ? !canGoBack() : !canGoForward())
        return std::nullopt;
    if (back) {
        for (int64_t index = m_position - 1; index >= 0; --index) {
            if (isLive(m_entries[size_t(index)])) {
                m_position = index;
                return m_entries[size_t(index)];
            }
            m_entries.erase(m_entries.begin() + index);
            // The current entry slid down one place with the erase, so the position follows it.
            --m_position;
        }
        return std::nullopt;
    }
    for (int64_t index = m_position + 1; index < int64_t(m_entries.size());) {
        if (isLive(m_entries[size_t(index)])) {
            m_position = index;
            return m_entries[size_t(index)];
        }
        // The index stays, because the next entry has moved into this place.
        m_entries.erase(m_entries.begin() + index);
    }
    return std::nullopt;
}
