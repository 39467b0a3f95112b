#include "links/proofState.h"

#include "BWArrayCP.h"

#include <cstring>

namespace {

struct ProofStates
{
    uint8_t link;
    uint8_t spelling;
};

ProofStates StatesAt(const BWArrayCP *runs, uint64_t index)
{
    ProofStates states;
    std::memcpy(&states, runs->entryAtIndex(index), sizeof states);
    return states;
}

// Makes a run start at cp, a copy of the run it splits.
void SplitAt(BWArrayCP *runs, int32_t cp)
{
    if (runs->count() == 0 || cp <= runs->cpAtIndex(0) || cp >= runs->maxCp())
        return;
    const uint64_t index = runs->indexOfCp(cp);
    if (runs->cpAtIndex(index) == cp)
        return;
    const ProofStates states = StatesAt(runs, index);
    runs->insertEntry(&states, index + 1, cp);
}

}  // namespace

void UpdateProofRange(const DocRange &range, bool link, uint8_t state)
{
    BWArrayCP *runs = range.lumaretDoc->proofScanStates;
    if (!runs || range.limitCp <= range.firstCp)
        return;
    SplitAt(runs, range.limitCp);
    SplitAt(runs, range.firstCp);
    for (uint64_t i = runs->indexOfCpAfter(range.firstCp); i < runs->count(); ++i) {
        if (runs->cpAtIndex(i) >= range.limitCp)
            break;
        ProofStates states = StatesAt(runs, i);
        (link ? states.link : states.spelling) = state;
        runs->replaceEntryAtIndex(i, &states);
    }
}

void ConsolidateProofState(LumaretDoc *document)
{
    BWArrayCP *runs = document->proofScanStates;
    if (!runs)
        return;
    for (uint64_t i = runs->count(); i-- > 1;) {
        const ProofStates states = StatesAt(runs, i);
        const ProofStates before = StatesAt(runs, i - 1);
        if (states.link == before.link && states.spelling == before.spelling)
            runs->deleteEntryAtIndex(i);
    }
}
