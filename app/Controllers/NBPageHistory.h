#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A back-and-forward history of visited pages: a window keeps one of its own,
// the application one that every window shares. The position names the
// current entry (-1 while empty). A visit drops every entry after the
// position; a step back or forward drops the entries it passes over whose
// notebook can no longer be found. The list has no limit.
class NBPageHistory
{
public:
    struct Entry {
        QString guid;      // the page
        QString notebook;  // the page's notebook
    };

    const std::vector<Entry> &entries() const { return m_entries; }
    int64_t position() const { return m_position; }
    bool canGoBack() const { return m_position >= 1; }
    bool canGoForward() const { return m_position + 1 < int64_t(m_entries.size()); }
    void clear();

    // Records a visit of the page; false (nothing changes) when the current
    // entry is that page already.
    bool recordVisit(const Entry &entry);
    // Moves back or forward to the nearest entry whose notebook isLive
    // accepts, removing the dead ones on the way; the entry moved to, or none
    // when there is none (the position then stays on the current entry).
    std::optional<Entry> step(bool back, const std::function<bool(const Entry &)> &isLive);

private:
    std::vector<Entry> m_entries;
    int64_t m_position = -1;
};
