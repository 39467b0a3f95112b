#include "EngineTest.h"
#include "TestDocuments.h"
#include "edit/editRange.h"
#include "edit/registeredRange.h"
#include "panes/paneRecords.h"

#include <string>
#include <vector>

namespace test_editRangeTests {

using EditRangeTest = EngineTest;

// A walk that reaches the engine's final paragraph mark ends there: every
// stretch is in order, the range's start never moves back, and the walk stops
// instead of handing out empty stretches for ever.
TEST_F(EditRangeTest, AWalkOverTheFinalMarkEnds)
{
    const std::u16string markups[] = {u"ab\n", u"a[link]u|t[/link]\n", u"a[tag]x[/tag]\n"};
    const KnotEdit modes[] = {kEditClear, kEditCopyOut, kEditDelete, kEditScan,
                              kEditInsert, kEditInsertPara, kEditPaste};
    for (const std::u16string &markup : markups) {
        LumaretDocPtr document = DocumentFromMarkup(markup);
        LumaretDoc *doc = document.get();
        for (const bool showEverything : {false, true}) {
            Pane *pane = CurrentPane(doc);
            pane->displayOptions.showEverything = showEverything;
            for (const int32_t first : {kBodyStart, doc->userLength}) {
                for (const KnotEdit mode : modes) {
                    DocRange walk{doc, first, doc->documentLength};
                    RegisteredRange keep(&walk, 0);
                    DocRange stretch{};
                    int32_t steps = 0;
                    int32_t previous = walk.firstCp;
                    // A walk over a few characters takes a few steps; far more means it stands still.
                    while (steps < 50 && GetNextEditRange(&walk, &stretch, pane, mode, nullptr)) {
                        ++steps;
                        EXPECT_LE(stretch.firstCp, stretch.limitCp);
                        EXPECT_GE(walk.firstCp, previous);
                        previous = walk.firstCp;
                    }
                    EXPECT_LT(steps, 50) << "mode " << mode << " from " << first - kBodyStart
                                         << " showEverything " << showEverything;
                }
            }
        }
    }
}

}  // namespace test_editRangeTests
