#include "EngineTest.h"
#include "LogCapture.h"
#include "TableDocuments.h"
#include "edit/replaceRangeCore.h"
#include "host/engineState.h"

namespace {

enum class Arming { kNone, kArmed, kArmedByAScopeThatLeftEarly, kArmedThenTakenByARefusedEdit };

// A caller that arms the clear for a deletion and leaves early when there is
// nothing to delete.
bool ClearRange(DocRange *range)
{
    const EphemeralClear clear;
    if (range->limitCp <= range->firstCp)
        return false;
    return ReplaceRangeCore(range, CurrentPane(range->lumaretDoc), nullptr, nullptr, 0, false);
}

} // namespace

using EphemeralClearTest = EngineTest;

// Deleting a whole row of a table empties its cells when the clear is armed
// and takes the row otherwise; the clear never outlives the edit or the scope
// that armed it, so it cannot reach the next edit, of this or another document.
TEST_F(EphemeralClearTest, TheClearReachesOnlyTheEditItWasArmedFor)
{
    struct Case
    {
        const char *name;
        Arming arming;
        const char *outline;
    };
    const Case cases[] = {
        {"not armed: the row goes", Arming::kNone, "x/{[c/|d/]}y/"},
        {"armed: the cells are emptied", Arming::kArmed, "x/{[/|/][c/|d/]}y/"},
        {"armed by a scope that left early", Arming::kArmedByAScopeThatLeftEarly, "x/{[c/|d/]}y/"},
        {"armed, then taken by a refused edit of another document", Arming::kArmedThenTakenByARefusedEdit,
         "x/{[c/|d/]}y/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int32_t table = 0;
        LumaretDocPtr document = TableBody().text(u"x\n").table({{u"a", u"b"}, {u"c", u"d"}}, &table).text(u"y\n").document();
        LumaretDocPtr other = TableBody().text(u"other\n").document();
        // The first row: its start kink, "a\n", the kink between cells, "b\n", its end kink.
        DocRange row{document.get(), kBodyStart + table + 1, kBodyStart + table + 8};
        LogCapture capture;
        bool deleted = false;
        if (c.arming == Arming::kArmedByAScopeThatLeftEarly) {
            DocRange empty{other.get(), kBodyStart, kBodyStart};
            EXPECT_FALSE(ClearRange(&empty));
            deleted = ReplaceRangeCore(&row, CurrentPane(row.lumaretDoc), nullptr, nullptr, 0, false);
        } else {
            const EphemeralClear clear(c.arming != Arming::kNone);
            if (c.arming == Arming::kArmedThenTakenByARefusedEdit) {
                DocRange destination{other.get(), kBodyStart, kBodyStart + 1};
                const DocRange source{other.get(), kBodyStart + 2, kBodyStart + 3};
                EXPECT_FALSE(ReplaceRangeCore(&destination, CurrentPane(destination.lumaretDoc), &source,
                                              nullptr, 0, false));
            }
            deleted = ReplaceRangeCore(&row, CurrentPane(row.lumaretDoc), nullptr, nullptr, 0, false);
            EXPECT_FALSE(g_ephemeralClearFlag);
        }
        EXPECT_TRUE(deleted);
        EXPECT_EQ(TableOutline(document.get()), c.outline);
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
        EXPECT_EQ(capture.assertions().size(), c.arming == Arming::kArmedThenTakenByARefusedEdit ? 1 : 0);
    }
}
