#include "BWArrayCP.h"
#include "EngineTest.h"
#include "TestDocuments.h"
#include "edit/replaceRange.h"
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

// Neighbouring runs of equal states: boundaries that mean nothing.
int EqualNeighbours(const RunList &runs)
{
    int equal = 0;
    for (size_t i = 1; i < runs.size(); ++i)
        equal += runs[i][1] == runs[i - 1][1] && runs[i][2] == runs[i - 1][2];
    return equal;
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

// Edits mark the paragraphs around them to be looked at again; inside text
// still to be looked at, and beside runs already looked at, they add no
// boundary between two equal states, so the table does not grow with edits.
TEST_F(EngineTest, EditsAddNoBoundaryBetweenEqualProofStates)
{
    LumaretDocPtr document = DocumentWithBody(u"first line of text\nsecond line here\nthird line at last\n", {});
    LumaretDoc *doc = document.get();
    struct Case {
        const char *name;
        int32_t first;  // from the body's start
        int32_t deleted;
        const char16_t *inserted;
    };
    const Case cases[] = {
        {"a unit deleted", 3, 1, u""},
        {"a unit inserted", 5, 0, u"z"},
        {"a range replaced", 8, 4, u"xy"},
        {"across a paragraph end", 16, 4, u""},
        {"a paragraph end typed", 10, 0, u"\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 3; ++round) {
            for (const bool checked : {false, true}) {
                // Once in text all still to be looked at, once beside looked-at runs.
                UpdateProofRange({doc, kBodyStart, doc->userLength}, false, 0);
                if (checked)
                    UpdateProofRange({doc, kBodyStart + 20, kBodyStart + 30}, false, 1);
                ConsolidateProofState(doc);
                const size_t before = Runs(doc).size();
                const int32_t first = kBodyStart + c.first;
                ASSERT_TRUE(ReplaceRangeSimple({doc, first, first + c.deleted}, nullptr, c.inserted,
                                               int32_t(std::char_traits<char16_t>::length(c.inserted))));
                EXPECT_EQ(EqualNeighbours(Runs(doc)), 0) << (checked ? "beside looked-at text" : "");
                if (!checked) {
                    EXPECT_EQ(Runs(doc).size(), before);
                }
                EXPECT_TRUE(DocumentIsConsistent(doc));
            }
        }
    }
}
