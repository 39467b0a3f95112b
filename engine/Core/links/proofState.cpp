#include "links/proofState.h"

#include "BWArrayCP.h"

#include <algorithm>

namespace {

// Makes a run start at cp, a copy of the run it splits.
void SplitAt(ProofRuns runs, int32_t cp)
{
    if (runs->count() == 0 || cp <= runs->cpAtIndex(0) || cp >= runs->maxCp())
        return;
    const uint64_t index = runs->indexOfCp(cp);
    if (runs->cpAtIndex(index) == cp)
        return;
    runs.insertEntry(runs.valueAt(index), index + 1, cp);
}

}  // namespace

void UpdateProofRange(const DocRange &range, bool link, uint8_t state)
{
    const ProofRuns runs = range.lumaretDoc->proofScanStates;
    if (!runs || range.limitCp <= range.firstCp)
        return;
    SplitAt(runs, range.limitCp);
    SplitAt(runs, range.firstCp);
    const uint64_t first = runs->indexOfCpAfter(range.firstCp);
    uint64_t i = first;
    for (; i < runs->count(); ++i) {
        if (runs->cpAtIndex(i) >= range.limitCp)
            break;
        ProofStates states = runs.valueAt(i);
        (link ? states.link : states.spelling) = state;
        runs->setValueAt(i, states);
    }
    // The range's runs and the one after it may now match their neighbours.
    MergeEqualProofRuns(runs, first, i + 1);
}

void MergeEqualProofRuns(ProofRuns runs, uint64_t first, uint64_t limit)
{
    limit = std::min(limit, runs->count());
    // Backwards, so that a merge leaves the indexes still to look at in place.
    for (uint64_t i = limit; i-- > std::max<uint64_t>(first, 1);) {
        const ProofStates states = runs.valueAt(i);
        const ProofStates before = runs.valueAt(i - 1);
        if (states.link == before.link && states.spelling == before.spelling)
            runs->deleteEntryAtIndex(i);
    }
}

void ConsolidateProofState(LumaretDoc *document)
{
    if (document->proofScanStates)
        MergeEqualProofRuns(document->proofScanStates, 1, document->proofScanStates->count());
}
