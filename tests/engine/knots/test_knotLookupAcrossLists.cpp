/*
 * Compares the engine's knot look-ups with a simple reference after every step of seeded random
 * edits. Each step picks an edit from a table and applies it to a random selection. AllKnots then
 * pairs the kinks afresh, and Innermost answers from that list what FetchKnot, CpIsWithinKnot and
 * FindOuterKnot are asked. Both sides are reduced to a Span, where the default value stands for no
 * knot, so misses are compared just like hits.
 */
#include "BWArrayCP.h"
#include "UndoEditTest.h"
#include "edit/deleteText.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "lists/listEdit.h"
#include "panes/display.h"

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// Knot look-ups walk the kinks around many small lists. After every edit of a
// random sequence, each look-up at every cp must give what a plain pairing of
// all kinks gives.

namespace KnotLookupAcrossListsTests {

namespace {

struct Span
{
    int32_t first = kNoCp;
    int32_t limit = kNoCp;
    bool operator==(const Span &) const = default;
};

// GoogleTest finds this by argument-dependent lookup when an assertion fails, so it has to stay in
// the namespace of Span.
void PrintTo(const Span &span, std::ostream *out)
{
    *out << "[" << span.first << ", " << span.limit << ")";
}

struct Knot
{
    Span span;
    uint32_t type = kKnotAny;
};

// Every knot of the document, paired by a stack over all its kinks.
std::vector<Knot> AllKnots(const LumaretDoc *document)
{
    std::vector<Knot> knots;
    // Holds the knots whose end has not come yet, innermost last. Middle kinks match no branch,
    // since they change neither nesting nor extent.
    std::vector<Knot> open;
    const BWArrayCP *kinks = document->knots;
    for (uint64_t i = 0; i < kinks->count(); ++i) {
        KinkEntry kink;
        const int32_t cp = kinks->cpGetEntry(&kink, i);
        if (kink.kinkRole == kKinkStart) {
            open.push_back({{cp, kNoCp}, kink.knotType});
        } else if (kink.kinkRole == kKinkSingle) {
            knots.push_back({{cp, cp + 1}, kink.knotType});
        } else if (kink.kinkRole == kKinkEnd && !open.empty()) {
            // An end kink closes the latest open start, whatever its type, and the limit goes one
            // past it: a start at 5 with its end at 8 gives [5, 9). Inner knots thus enter the
            // result before the ones around them.
            open.back().span.limit = cp + 1;
            knots.push_back(open.back());
            open.pop_back();
        }
    }
    return knots;
}

// The innermost knot of the type (any for kKnotAny) holding the range, or
// with outer one that starts before it; an empty span when none does.
Span Innermost(const std::vector<Knot> &knots, Span range, uint32_t type, bool outer = false)
{
    Span found;
    for (const Knot &knot : knots) {
        // The outer search needs a strictly earlier start, or a knot would be found as its own
        // outer one. With knots [2, 12) and [4, 9), the range [4, 9) gives [4, 9) normally and [2,
        // 12) with outer set.
        const bool starts = outer ? knot.span.first < range.first : knot.span.first <= range.first;
        const bool holds = starts && range.limit <= knot.span.limit;
        // Among knots that hold the range the latest start wins, and the shorter one on equal
        // starts. This makes the answer independent of the order of the list.
        const bool inner = found.first == kNoCp || knot.span.first > found.first
                           || (knot.span.first == found.first && knot.span.limit < found.limit);
        if ((type == kKnotAny || knot.type == type) && holds && inner)
            found = knot.span;
    }
    return found;
}

Span Fetched(LumaretDoc *document, int32_t cp)
{
    KnotInfo knot;
    return FetchKnot(document, cp, &knot, kKnotAny) ? Span{knot.firstCp, knot.limitCp} : Span{};
}

// Takes the extent of a knot already found, not a cp, because the look-up seeks what lies around
// that whole extent.
Span OuterOf(const Span &inner, LumaretDoc *document)
{
    KnotInfo outer;
    return FindOuterKnot(DocRange{document, inner.first, inner.limit}, &outer) ? Span{outer.firstCp, outer.limitCp}
                                                                             : Span{};
}

Span ListAt(LumaretDoc *document, int32_t cp)
{
    DocRange range;
    return CpIsWithinKnot(document, cp, kKnotList, &range, false) ? Span{range.firstCp, range.limitCp} : Span{};
}

class KnotLookupAcrossListsTest : public UndoEditTest
{
public:
    int32_t RandomCp(std::mt19937 &random) const
    {
        // Leaves out the last cp of the document, so results run from kBodyStart to documentLength
        // - 2.
        const int32_t length = document->documentLength - 1 - kBodyStart;
        return kBodyStart + int32_t(random() % uint32_t(length));
    }
    // Short ranges, so that lists stay many and small.
    void SelectRandom(std::mt19937 &random, bool range)
    {
        const int32_t first = RandomCp(random);
        // Adds 0 to 4 cps and cuts off at documentLength - 1. A range of length 0 can come out
        // too, which makes it an insertion point.
        const int32_t limit = range ? std::min(first + int32_t(random() % 5), document->documentLength - 1) : first;
        Select(first, limit);
    }
    Pane *pane() const { return CurrentPane(document.get()); }
};

} // namespace

TEST_F(KnotLookupAcrossListsTest, LookUpsMatchAWalkOverAllKinksAfterEachEdit)
{
    struct Edit
    {
        const char *name;
        // Lambdas without captures convert to plain function pointers, so the fixture and the
        // generator have to come in as arguments.
        void (*apply)(KnotLookupAcrossListsTest &, std::mt19937 &);
    };
    // Refused edits are part of the run: they must leave the answers right too.
    const Edit edits[] = {
        {"list over paragraphs",
         [](KnotLookupAcrossListsTest &t, std::mt19937 &r) {
             t.SelectRandom(r, true);
             InsertList(t.document.get(), t.pane(), nullptr, true, true, false);
         }},
        // More kink changes between two look-ups than the knots table keeps.
        {"lists over many places", [](KnotLookupAcrossListsTest &t, std::mt19937 &r) {
             for (int list = 0; list < 12; ++list) {
                 t.SelectRandom(r, true);
                 InsertList(t.document.get(), t.pane(), nullptr, true, true, false);
             }
         }},
        {"empty list", [](KnotLookupAcrossListsTest &t, std::mt19937 &r) {
             t.SelectRandom(r, false);
             InsertList(t.document.get(), t.pane(), nullptr, true, true, false);
         }},
        {"level deeper or shallower", [](KnotLookupAcrossListsTest &t, std::mt19937 &r) {
             t.SelectRandom(r, true);
             ChangeListIndent(t.document.get(), t.pane(), r() % 2 == 0);
         }},
        {"list removed", [](KnotLookupAcrossListsTest &t, std::mt19937 &r) {
             t.SelectRandom(r, false);
             DeleteList(t.document.get(), t.pane());
         }},
        {"deletion across boundaries", [](KnotLookupAcrossListsTest &t, std::mt19937 &r) {
             t.SelectRandom(r, true);
             DeleteText(t.document.get(), t.pane(), true, false, kUndoNameDeleteForward);
         }},
        {"paragraph typed", [](KnotLookupAcrossListsTest &t, std::mt19937 &r) {
             t.SelectRandom(r, false);
             t.Type(u"\n");
         }},
        {"undo", [](KnotLookupAcrossListsTest &t, std::mt19937 &) {
             // Early in a run there may be nothing to undo; the step then changes nothing, but the
             // look-ups are still compared.
             if (t.undoHost.manager.isUndoAvailable())
                 t.undoHost.manager.undo();
         }},
    };
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        // The standard fixes the numbers mt19937 gives for a seed, so a failing seed replays the
        // same choices.
        std::mt19937 random(seed);
        // Drops the steps of the previous seed, whose document is about to be replaced, so that
        // the undo edit does not reach back to them.
        undoHost.manager.clearUndo();
        MakeDocument(u"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no\np\n");
        std::string steps;
        for (int step = 0; step < 24; ++step) {
            const Edit &edit = edits[random() % std::size(edits)];
            // The name is added before the edit runs, so the trace of a failure ends with the edit
            // that led to it.
            steps += std::string(edit.name) + "; ";
            edit.apply(*this, random);
            SCOPED_TRACE(testing::Message() << "seed " << seed << ": " << steps);
            ASSERT_TRUE(DocumentIsConsistent(document.get()));
            const std::vector<Knot> knots = AllKnots(document.get());
            // Starts at 0 rather than kBodyStart, so the cps ahead of the body are compared as
            // well.
            for (int32_t cp = 0; cp < document->documentLength; ++cp) {
                const Span knot = Innermost(knots, {cp, cp + 1}, kKnotAny);
                ASSERT_EQ(Fetched(document.get(), cp), knot) << "cp " << cp;
                ASSERT_EQ(ListAt(document.get(), cp), Innermost(knots, {cp, cp + 1}, kKnotList)) << "cp " << cp;
                // Without a knot at the cp there is no extent to look around, so the outer look-up
                // is left out.
                if (knot.first != kNoCp)
                    ASSERT_EQ(OuterOf(knot, document.get()), Innermost(knots, knot, kKnotAny, true)) << "cp " << cp;
            }
        }
    }
}

} // namespace KnotLookupAcrossListsTests
