#pragma once

#include "LBBackgroundOperation.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// What a link scan hands to the document: the stretches it read, and at most
// one address (first and limit cps; equal when none) with its display text.
// An address that touches the selection waits, unconverted, until the
// selection has left it.
struct LBLinkResult
{
    std::vector<std::pair<int32_t, int32_t>> scanned;
    int32_t firstCp = 0;
    int32_t limitCp = 0;
    QString display;
    bool wait = false;
    bool addScheme = false;  // a "www." address, which gets "http://"
    uint32_t sequence = 0;

    bool hasAddress() const { return limitCp > firstCp; }
};

// The background scan for web, mail and internal addresses typed as plain
// text, on the worker thread "lumaret.link" in the operation's snapshot. It
// reads the stretches whose link state is still 0, from the start of the word
// each begins in, and steps into lists, notes and tables but over every other
// knot, whose text is never scanned. The first address found that the
// selection has left ends the scan; the first one that touches the selection
// is handed over, waiting, only when nothing else is found.
class LBLinkDetectOperation : public LBBackgroundOperation
{
public:
    LBLinkDetectOperation(const LumaretDoc *document, std::pair<int32_t, int32_t> selection, uint32_t sequence);

    const LBLinkResult &result() const { return m_result; }

    void deliver(LBDocument *document) override;

protected:
    bool scan(const LumaretDoc *copy) override;

private:
    enum class Walk { Done, Found, Cancelled };
    Walk walkStretch(LumaretDoc *document, int32_t first, int32_t limit);
    void record(int32_t first, int32_t limit);

    std::pair<int32_t, int32_t> m_selection;
    LBLinkResult m_result;
    bool m_candidate = false;
};
