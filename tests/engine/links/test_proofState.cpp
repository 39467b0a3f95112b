#include "BWArrayCP.h"
#include "EngineTest.h"
#include "TestDocuments.h"
#include "links/proofState.h"

#include <array>

namespace {

using RunList = std::vector<std::array<int32_t, 3>>;

// Each run as {cp, link state, spelling state}.
RunList Runs(const LumaretDoc *document)
{
    RunList runs;
    const BWArrayCP *states = document->proofScanStates;
    for (uint64_t i = 0; i < states->count(); ++i) {
        uint8_t bytes[2];
        const int32_t cp = states->cpGetEntry(bytes, i);
        runs.push_back({cp, bytes[0], bytes[1]});
    }
    return runs;
}

}  // namespace

using ProofStateTest = EngineTest;

TEST_F(ProofStateTest, ProofStatesAreSetPerRangeAndMerged)
{
    LumaretDocPtr document = DocumentWithBody(u"0123456789abcdefghij\n", {});
    LumaretDoc *doc = document.get();
    ASSERT_EQ(Runs(doc), (RunList{{0, 0, 0}}));

    UpdateProofRange({doc, 20, 25}, true, 1);
    EXPECT_EQ(Runs(doc), (RunList{{0, 0, 0}, {20, 1, 0}, {25, 0, 0}}));
    UpdateProofRange({doc, 22, 30}, false, 1);
    EXPECT_EQ(Runs(doc), (RunList{{0, 0, 0}, {20, 1, 0}, {22, 1, 1}, {25, 0, 1}, {30, 0, 0}}));
    UpdateProofRange({doc, 24, 24}, true, 0);
    EXPECT_EQ(Runs(doc).size(), 5u);

    ConsolidateProofState(doc);
    EXPECT_EQ(Runs(doc).size(), 5u);
    UpdateProofRange({doc, 20, 30}, true, 1);
    UpdateProofRange({doc, 20, 30}, false, 1);
    ConsolidateProofState(doc);
    EXPECT_EQ(Runs(doc), (RunList{{0, 0, 0}, {20, 1, 1}, {30, 0, 0}}));
    UpdateProofRange({doc, 0, doc->documentLength}, true, 0);
    UpdateProofRange({doc, 0, doc->documentLength}, false, 0);
    ConsolidateProofState(doc);
    EXPECT_EQ(Runs(doc), (RunList{{0, 0, 0}}));
    EXPECT_TRUE(DocumentIsConsistent(doc));
}
