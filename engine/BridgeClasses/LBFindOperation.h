#pragma once

#include "LBBackgroundOperation.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// The page find of a document: every match of the current find, searched on
// the worker thread "lumaret.find" in the operation's copy of the document.
// The matches become the document's found-text highlights on the main thread,
// unless a newer page find of the document superseded this one; the live
// document and its selection are never touched from the worker.
class LBFindOperation : public LBBackgroundOperation
{
public:
    // Takes the find state as it is now: the main thread may change it meanwhile.
    explicit LBFindOperation(const LumaretDoc *document);
    // Finds the string (caret codes typed, as in the find field) with the
    // options, leaving the find state to the find commands.
    LBFindOperation(const LumaretDoc *document, const QString &findString, uint32_t options);

    // The matches (first cp, limit cp) in text order, once the scan ended.
    const std::vector<std::pair<int32_t, int32_t>> &matches() const { return m_matches; }

    void deliver(LBDocument *document) override;

protected:
    bool scan(const LumaretDoc *copy) override;

private:
    bool findNext(LumaretDoc *copy, bool fromStart);

    int32_t m_findType;
    QString m_pattern;
    uint32_t m_options;
    std::vector<std::pair<int32_t, int32_t>> m_matches;
};
