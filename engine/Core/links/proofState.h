#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// The proofing runs over a document's text (proofScanStates): each entry holds
// the link-scan state of its run, then the spelling state; 1 means looked at,
// 0 still to be looked at.
using ProofRuns = TableOf<ProofStates, BWArrayCP>;

// Sets the link-scan state (link set) or the spelling state of the range's
// runs, splitting the runs at its ends.
void UpdateProofRange(const DocRange &range, bool link, uint8_t state);

// Merges neighbouring runs whose states are equal.
void ConsolidateProofState(LumaretDoc *document);

// Merges the runs from first to limit - 1 into the run before them where their
// states are equal; the first run always stays.
void MergeEqualProofRuns(ProofRuns runs, uint64_t first, uint64_t limit);
