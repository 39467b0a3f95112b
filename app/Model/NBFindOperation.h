#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class NBNote;
class NBTextNote;

// Marks every occurrence of a search string in the text and title zidir of
// a page, in the background. Each note's document gets a page find of its
// own, which scans a whole copy of the document on a worker thread (never the
// live text the main thread may be editing) and hands its matches back as the
// document's found-text marks, unless a later page find superseded it. The
// engine's own find state (the find commands') is left alone.
class NBFindOperation
{
public:
    // Keeps the text and title zidir among the notes.
    explicit NBFindOperation(const std::vector<std::shared_ptr<NBNote>> &notes);

    // The string as typed in a find field: caret codes ("^p", "^g") stand for
    // what they name.
    void setString(const QString &string) { m_string = string; }
    // Bit 1 whole words, bit 2 ignore case.
    void setSearchOptions(uint32_t options) { m_options = options; }

    // Starts the finds; the number of documents searched. The page view
    // stops them as it stops all its background work, before the text
    // changes.
    int start();

private:
    std::vector<std::weak_ptr<NBTextNote>> m_notes;
    QString m_string;
    uint32_t m_options = 0;
};
