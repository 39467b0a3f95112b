#include "DraftDocuments.h"

#include "host/engineState.h"
#include "layout/draftLayout.h"
#include "panes/display.h"

#include <random>
#include <vector>

namespace {

// One document in two views of different widths, as a note on its page and
// the same note floating: both panes hold every line.
class TwoPaneTest : public DraftTest
{
protected:
    LumaretDoc *ShowTwice(const std::u16string &body)
    {
        host.paneViewRects[&narrowWindow] = QRectF(0, 0, 170, 300);
        LumaretDoc *doc = Show(body, true);
        if (!SetupPane(doc, &narrowWindow))
            return nullptr;
        Pane *narrow = &doc->panes[1];
        narrow->fullHeight = 1;
        narrow->paneReady = 1;
        for (Pane *shown : panes())
            DocumentTotalHeight(doc, shown);
        return doc;
    }

    std::vector<Pane *> panes() { return {&document->panes[0], &document->panes[1]}; }

    int narrowWindow = 0;
};

// After every edit of a random sequence, each pane's table repaired in place
// equals the table a layout of the whole document gives that pane. Tiny text
// chunks and line-table blocks put piece and block edges among the lines
// every edit moves.
TEST_F(TwoPaneTest, BothPanesMatchAFullLayoutAfterRandomEdits)
{
    const DraftSizes sizes[] = {{0, kDefaultLineTableBlockSlots}, {3, 5}};
    for (const auto [chunk, lineBlock] : sizes) {
        SCOPED_TRACE(::testing::Message() << "chunk " << chunk << " line block " << lineBlock);
        const ScopedDraftSizes scoped({chunk, lineBlock});
        LumaretDoc *doc = ShowTwice(LicenceParagraphs(30));
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(DisplayTable(panes()[0]).size(), DisplayTable(panes()[1]).size())
            << "the widths must break the lines apart";
        std::mt19937 random(chunk + lineBlock + 3);
        for (int edit = 0; edit < 300; ++edit) {
            ASSERT_TRUE(RandomDraftEdit(doc, random)) << "edit " << edit;
            for (Pane *shown : panes()) {
                const std::vector<TableLine> incremental = DisplayTable(shown);
                const int32_t end = DisplayTableEnd(shown);
                DocumentTotalHeight(doc, shown);
                ASSERT_EQ(incremental, DisplayTable(shown)) << "edit " << edit << " pane " << shown - doc->panes;
                ASSERT_EQ(end, DisplayTableEnd(shown)) << "edit " << edit << " pane " << shown - doc->panes;
            }
        }
    }
}

}  // namespace
