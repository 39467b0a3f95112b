#include "links/proofState.h"

#include "BWArrayCP.h"

namespace {

struct ProofStates
{
    uint8_t link;
    uint8_t spelling;
};

// Makes a run start at cp, a copy of the run it splits.
void SplitAt(BWArrayCP *runs, int32_t cp)
{
    if (runs->count() == 0 || cp <= runs->cpAtIndex(0) || cp >= runs->maxCp())
        return;
    const uint64_t index = runs->indexOfCp(cp);
    if (runs->cpAtIndex(index) == cp)
        return;
    const ProofStates states = runs->valueAt<ProofStates>(index);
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
        ProofStates states = runs->valueAt<ProofStates>(i);
        (link ? states.link : states.spelling) = state;
        runs->setValueAt(i, states);
    }
}

void ConsolidateProofState(LumaretDoc *document)
{
    BWArrayCP *runs = document->proofScanStates;
    if (!runs)
        return;
    for (uint64_t i = runs->count(); i-- > 1;) {
        const ProofStates states = runs->valueAt<ProofStates>(i);
        const ProofStates before = runs->valueAt<ProofStates>(i - 1);
        if (states.link == before.link && states.spelling == before.spelling)
            runs->deleteEntryAtIndex(i);
    }
}
