/*
 * Makes documents from markup or from other engine documents for tests of the editing commands,
 * and takes snapshots to compare the state before and after an undo. Markup is first turned into
 * an engine document, whose body is then copied into a new note document. That document takes its
 * undo IDs from the host's notebook, so SetUp must have installed the host. Beeps are counted
 * through a platform handler that lives as long as the test.
 */
#include "EditCommandTest.h"

#include "BWArrayCP.h"
#include "SystemBeep.h"
#include "TestDocuments.h"
#include "edit/replaceRangeCore.h"
#include "BWUndoManager.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"

#include <cstring>

namespace {

// A document as a text note keeps it: undo IDs come from the notebook, and
// the auto-list preference is the test's.
class NoteDocument : public LBDocument
{
public:
    static std::unique_ptr<LBDocument> create(bool autoList)
    {
        std::unique_ptr<NoteDocument> document(new NoteDocument);
        document->m_autoList = autoList;
        // A document whose init fails is dropped here and the caller gets null.
        if (!document->init())
            return nullptr;
        return document;
    }
    bool autoCreateList() override { return m_autoList; }
    uint32_t newUndoID() override
    {
        LumaretHost *host = CurrentLumaretHost();
        // Goes from the document's bridge context to the notebook that owns it, and from there to
        // that notebook's undo manager.
        return host->UndoManagerForNotebook(host->NotebookForOwner(lumaretDoc()->bridgeContext))->newUndoID();
    }

private:
    bool m_autoList = false;
};

} // namespace

void EditCommandTest::SetUp()
{
    BridgeTest::SetUp();
    platform::SetBeepHandler([this] { ++beeps; });
}

void EditCommandTest::TearDown()
{
    // The handler captures this fixture, so it must not outlive the test.
    platform::SetBeepHandler(nullptr);
    BridgeTest::TearDown();
}

LBDocument *EditCommandTest::MakeMarkupDocument(std::u16string_view markup, bool autoList)
{
    return MakeDocumentFrom(DocumentFromMarkup(markup), autoList);
}

LBDocument *EditCommandTest::MakeDocumentFrom(LumaretDocPtr source, bool autoList)
{
    documentEditor.reset();
    document = NoteDocument::create(autoList);
    LumaretDoc *target = document->lumaretDoc();
    target->window = &window;
    // The body's last paragraph mark is the new document's own.
    const DocRange body{source.get(), kBodyStart, source->userLength - 1};
    // An empty range makes the replacement a pure insertion at the start of the body.
    DocRange place{target, kBodyStart, kBodyStart};
    EXPECT_TRUE(ReplaceRangeCore(&place, CurrentPane(place.lumaretDoc), &body, nullptr, 0, false));
    undoHost.manager.clearUndo();
    Select(kBodyStart, kBodyStart);
    return document.get();
}

KnotInfo EditCommandTest::MakeList(int32_t first, int32_t limit, char16_t listCharacter)
{
    // Offsets count from the start of the body, while selections need cps, hence At. The list is
    // then looked up at the first offset, which lies inside it.
    Select(At(first), At(limit));
    PropertyRecord list;
    document->getDefaultProps(&list, listCharacter);
    editor().insertList(&list);
    return KnotAt(first, kKnotList);
}

KnotInfo EditCommandTest::KnotAt(int32_t offset, uint32_t knotType) const
{
    // Starts from zeros; whether a knot was found is not reported separately.
    KnotInfo knot{};
    FetchKnot(document->lumaretDoc(), At(offset), &knot, knotType);
    return knot;
}

bool FullState::operator==(const FullState &other) const
{
    // Comparing the sizes first keeps memcmp within both arrays.
    return state == other.state && kinks.size() == other.kinks.size()
           && std::memcmp(kinks.data(), other.kinks.data(), kinks.size() * sizeof(KinkEntry)) == 0;
}

FullState FullStateOf(const LumaretDoc *document)
{
    FullState full{StateOf(document), {}};
    const BWArrayCP *knots = document->knots;
    // Entries are copied out, so later edits to the document do not change the snapshot.
    for (uint64_t i = 0; i < knots->count(); ++i)
        full.kinks.push_back(knots->valueAt<KinkEntry>(i));
    return full;
}
