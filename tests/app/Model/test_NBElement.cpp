#include "LogCapture.h"
#include "ModelTestElements.h"
#include "OneOpenNotebook.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A new element starts with the current time, so the tests set both times explicitly to place it
// before, at or after a chosen sync. Its GUID is a fresh one each time.
std::shared_ptr<NBElement> ElementOfType(int32_t type, uint64_t created, uint64_t modified)
{
    auto element = std::make_shared<NBElement>();
    element->setElementType(type);
    element->setCreationTime(created);
    element->setModificationTime(modified);
    return element;
}

// A note that answers a fixed action code and remembers how it was asked.
class ResolvingNote : public NBElement
{
public:
    explicit ResolvingNote(int32_t answer) : m_answer(answer) { setElementType(kElementNote); }
    int32_t resolveConflict(NBSyncRecord &local, NBSyncRecord &, NBSyncRecord &copyFrom, int32_t type) override
    {
        askedType = type;
        // Compares addresses, not contents: copyFrom refers to one of the caller's two records,
        // and the test needs to know which.
        copiedFromLocal = &copyFrom == &local;
        return m_answer;
    }
    // Stays 0 when the note is never asked, which is what the "neither" row expects.
    int32_t askedType = 0;
    bool copiedFromLocal = false;

private:
    int32_t m_answer;
};

} // namespace

TEST(NBElement, NewElementsTakeTheirGuidOrAFreshOne)
{
    const std::shared_ptr<NBElement> fresh = std::make_shared<NBElement>();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(fresh->guid())
                    .hasMatch())
        << fresh->guid().toStdString();
    // The temporary gets its own GUID, so two elements made without one must differ.
    EXPECT_NE(std::make_shared<NBElement>()->guid(), fresh->guid());
    EXPECT_EQ(std::make_shared<NBElement>(QStringLiteral("given"))->guid(), QStringLiteral("given"));
    EXPECT_EQ(fresh->creationTime(), fresh->modificationTime());
    // The clock is read again here and may have moved on since the element was made, hence at most
    // rather than equal.
    EXPECT_LE(fresh->creationTime(), CurrentElementTime());
    // Times left at zero would pass both checks above; this floor catches them.
    EXPECT_GT(fresh->creationTime(), 1700000000u);
}

// The comparison that decides, element by element, which copy wins; equal
// times with the last sync are not conflicts.
TEST(NBElement, CompareAnswersWhichCopyWins)
{
    constexpr uint64_t L = 1000;  // the last sync
    // With no other copy, creation decides first: made at 1000 with L = 1000 already counts as
    // new, even if changed at 1005. Made at 999, the element counts as deleted on the other side
    // unless it changed strictly after the sync: 1000 gives kSyncDeletedThere, 1001 gives
    // kSyncConflict.
    const struct {
        const char *title;
        int32_t type;
        uint64_t created, modified;
        // With both copies present, equal times give kSyncSame even after the sync, as 1500 and
        // 1500 show. Two different times conflict only for a note, and only if both are later than
        // L: 1001 against 1002 conflicts, 1000 against 1002 does not. Pages and sections simply
        // take the newer copy.
        std::optional<uint64_t> other;  // the other copy's modification time
        int32_t expected;
    } cases[] = {
        {"only here, made after the sync", kElementNote, 1001, 1001, {}, kSyncNewHere},
        {"only here, made at the sync", kElementNote, 1000, 1005, {}, kSyncNewHere},
        {"only here, made before, unchanged", kElementNote, 999, 999, {}, kSyncDeletedThere},
        {"only here, made before, changed at the sync", kElementPage, 999, 1000, {}, kSyncDeletedThere},
        {"only here, made before, changed after", kElementNote, 999, 1001, {}, kSyncConflict},
        {"only here, a page changed after", kElementPage, 999, 1001, {}, kSyncConflict},
        {"same time", kElementNote, 10, 1500, 1500, kSyncSame},
        {"note, other newer, changed here after the sync", kElementNote, 10, 1001, 1002, kSyncConflict},
        {"note, other newer, changed here at the sync", kElementNote, 10, 1000, 1002, kSyncOtherNewer},
        {"page, other newer, changed here after the sync", kElementPage, 10, 1001, 1002, kSyncOtherNewer},
        {"note, this newer, other changed after the sync", kElementNote, 10, 1003, 1001, kSyncConflict},
        {"note, this newer, other changed at the sync", kElementNote, 10, 1003, 1000, kSyncThisNewer},
        {"section, this newer, other changed after the sync", kElementSection, 10, 1003, 1001, kSyncThisNewer},
        {"note, both older than the sync", kElementNote, 10, 900, 800, kSyncThisNewer},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        const std::shared_ptr<NBElement> element = ElementOfType(test.type, test.created, test.modified);
        // An absent time becomes a null pointer, the way compare is told that the other side lacks
        // the element. The two elements have different GUIDs, so the answer rests on type and
        // times alone.
        const std::shared_ptr<NBElement> other =
            test.other ? ElementOfType(test.type, test.created, *test.other) : nullptr;
        EXPECT_EQ(element->compare(other.get(), L), test.expected);
    }
}

TEST(NBElement, AChildOutlivingItsParentKeepsItsGuidAndFindsItsNotebook)
{
    TestNotebook notebook;
    // Registers the notebook as open, so that an element can still find it once its parent is
    // gone.
    const OneOpenNotebook open(notebook);
    auto child = std::make_shared<NBElement>();
    child->setElementType(kElementNote);
    notebook.add(child);
    {
        // This local is the parent's sole owner, so the parent is destroyed at the closing brace
        // although the child still refers to it.
        auto parent = std::make_shared<NBElement>();
        child->setParent(parent);
        EXPECT_EQ(child->parent(), parent);
        EXPECT_EQ(child->parentGuid(), parent->guid());
        parent->children().push_back(child);
    }
    EXPECT_EQ(child->parent(), nullptr);
    // The parent's GUID is remembered apart from the pointer and survives the parent; only setting
    // a null parent, as below, clears it.
    EXPECT_FALSE(child->parentGuid().isEmpty());
    EXPECT_EQ(child->notebook(), &notebook);

    auto stranger = std::make_shared<NBElement>();
    // Never added to the open notebook and without a parent, so there is no route to any notebook.
    EXPECT_EQ(stranger->notebook(), nullptr);
    child->setParent(nullptr);
    EXPECT_TRUE(child->parentGuid().isEmpty());
}

TEST(NBElement, SavingASectionSavesEveryNoteBeforeItsPageAndEveryPageBeforeTheSection)
{
    auto section = std::make_shared<TestRecordElement>(kElementSection, QStringLiteral("section"), QStringLiteral("s"));
    for (const char *page : {"p1", "p2"}) {
        auto pageElement = std::make_shared<TestRecordElement>(kElementPage, QStringLiteral("page"), QString::fromLatin1(page));
        for (const char *note : {"a", "b"})
            pageElement->children().push_back(std::make_shared<TestRecordElement>(
                kElementNote, QStringLiteral("note"), QString::fromLatin1(page) + QString::fromLatin1(note)));
        section->children().push_back(pageElement);
    }
    RecordingStore store;
    section->saveElement(store);
    // Children go before their container and siblings keep list order, so each page follows its
    // own two notes and the section comes last.
    EXPECT_EQ(store.saved, QStringList({"p1a", "p1b", "p1", "p2a", "p2b", "p2", "s"}));

    // Notebooks and file references are saved otherwise.
    TestNotebook notebook;
    notebook.children().push_back(section);
    notebook.saveElement(store);
    TestFileRef file(QStringLiteral("f"), 2, QByteArray("x"), QStringLiteral("png"));
    file.saveElement(store);
    // Two pages of three records each and the section make 7. Had the notebook saved itself or
    // descended into the section, or had the file been stored this way, the count would have
    // grown.
    EXPECT_EQ(store.saved.size(), 7);
}

TEST(NBElement, AnUndoArchiveIsTheRecordWrittenInUndoForm)
{
    auto notebook = std::make_shared<TestNotebook>();
    auto page = std::make_shared<TestRecordElement>(kElementPage, QStringLiteral("page"), QStringLiteral("P"));
    // No notebook is registered as open in this test, so the archive finds its notebook through
    // this link.
    page->setParent(notebook);

    const std::optional<QString> archive = page->archiveForUndo();
    ASSERT_TRUE(archive.has_value());
    EXPECT_TRUE(archive->contains(QStringLiteral("<page id=\"P\"")));
    EXPECT_EQ(page->seen.mode, kSaveModeUndo);
    EXPECT_TRUE(page->seen.archiveForm);
    EXPECT_TRUE(page->seen.undoForm);
    EXPECT_FALSE(page->seen.guidMap.has_value());
    EXPECT_TRUE(page->seen.files.empty());
    EXPECT_EQ(page->seen.notebook, notebook.get());
    EXPECT_EQ(page->seen.notebookGuid, notebook->guid());

    // An element that fails to write yields no archive at all, rather than an empty string.
    page->writesNothing = true;
    EXPECT_FALSE(page->archiveForUndo().has_value());
}

TEST(NBElement, SyncChildrenComeFromTheNotebookInListOrder)
{
    TestNotebook notebook;
    auto page = std::make_shared<NBElement>(QStringLiteral("page"));
    for (const char *guid : {"n1", "n2", "n3"})
        notebook.add(std::make_shared<NBElement>(QString::fromLatin1(guid)));
    // A GUID the notebook does not hold is skipped without failing the call, and n2, held but not
    // listed, does not become a child.
    EXPECT_TRUE(page->setSyncChildren({"n3", "gone", "n1"}, notebook));
    ASSERT_EQ(page->children().size(), 2u);
    EXPECT_EQ(page->children()[0]->guid(), QStringLiteral("n3"));
    EXPECT_EQ(page->children()[1]->guid(), QStringLiteral("n1"));
    EXPECT_EQ(page->children()[0]->parent(), page);
    // The vault is asked for every listed GUID, including those already held and the one that is
    // not found.
    EXPECT_EQ(notebook.vaultRequests, QStringList({"n3", "gone", "n1"}));
}

// resolveConflict asks the element of the right side with the right conflict
// type, whichever record it is given first.
TEST(NBElement, ConflictsAreResolvedByTheSideThatHasTheElement)
{
    const struct {
        const char *title;
        bool local, master;     // which sides have the element
        bool firstIsLocal;
        // The type tells which side has the element and, for a local one, which record came first:
        // 2 for both, 3 and 4 for local only, 5 for master only.
        int32_t askedType;      // 0: nobody is asked
        bool copiedFromLocal;
        int32_t expected;
    } cases[] = {
        {"both sides", true, true, true, 2, false, 41},
        {"master only", false, true, false, 5, false, 42},
        {"local only, local first", true, false, true, 3, true, 41},
        {"local only, master first", true, false, false, 4, true, 41},
        {"neither", false, false, true, 0, false, 0},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        // Different answers show which note replied: 41 is the local one, 42 the master one.
        auto localNote = std::make_shared<ResolvingNote>(41);
        auto masterNote = std::make_shared<ResolvingNote>(42);
        NBSyncRecord local;
        local.isLocal = true;
        local.element = test.local ? localNote : nullptr;
        NBSyncRecord master;
        master.element = test.master ? masterNote : nullptr;
        NBElement base;
        const int32_t answer = test.firstIsLocal ? base.resolveConflict(local, master) : base.resolveConflict(master, local);
        EXPECT_EQ(answer, test.expected);
        // Only type 5 goes to the master's note. When nobody is asked, the local note is inspected
        // and must still hold its initial values.
        const ResolvingNote &asked = test.askedType == 5 ? *masterNote : *localNote;
        EXPECT_EQ(asked.askedType, test.askedType);
        EXPECT_EQ(asked.copiedFromLocal, test.copiedFromLocal);
    }

    LogCapture log;
    NBSyncRecord local;
    local.isLocal = true;
    local.element = ElementOfType(kElementPage, 1, 1);
    NBSyncRecord master;
    master.element = ElementOfType(kElementPage, 1, 1);
    // Two versions of a page are not a conflict to settle here: the call asserts and reports
    // failure instead of choosing one.
    EXPECT_EQ(NBElement().resolveConflict(local, master), kSyncActionFailed);
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Page or section conflict reported when both versions exist")));
}

TEST(NBElement, DirtyForSyncClimbsToTheNotebookAndSyncTakesTheOtherTime)
{
    auto notebook = std::make_shared<TestNotebook>();
    auto above = std::make_shared<NBElement>();
    auto section = ElementOfType(kElementSection, 1, 1);
    auto page = ElementOfType(kElementPage, 1, 1);
    // Gives the notebook a parent of its own, to prove that the climb stops at the notebook and
    // not merely where parents run out.
    notebook->setParent(above);
    section->setParent(notebook);
    page->setParent(section);
    page->setDirtyForSync();
    EXPECT_TRUE(page->dirty());
    EXPECT_TRUE(section->dirty());
    EXPECT_TRUE(notebook->dirty());
    EXPECT_FALSE(above->dirty());

    NBSyncRecord mine;
    NBSyncRecord other;
    other.element = ElementOfType(kElementPage, 1, 777);
    // The page's own record stays empty; the time 777 comes from the other record's element and
    // replaces the page's 1.
    EXPECT_TRUE(page->sync(mine, other));
    EXPECT_EQ(page->modificationTime(), 777u);
}

TEST(NBElement, ACopySharesTheChildrenAndEveryField)
{
    auto parent = std::make_shared<NBElement>();
    auto element = ElementOfType(kElementPage, 5, 6);
    element->setParent(parent);
    element->setDirty(true);
    element->setConflict(true);
    element->setLocked(true);
    element->children().push_back(std::make_shared<NBElement>());

    const std::shared_ptr<NBElement> copy = element->copy();
    EXPECT_EQ(copy->guid(), element->guid());
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->elementType(), kElementPage);
    EXPECT_EQ(copy->creationTime(), 5u);
    EXPECT_EQ(copy->modificationTime(), 6u);
    EXPECT_TRUE(copy->dirty() && copy->conflict() && copy->locked());
    // Compares pointers, so the copy must list the very same child objects and not duplicates of
    // them.
    EXPECT_EQ(copy->children(), element->children());
    copy->setDefaults();
    EXPECT_FALSE(copy->locked());
}

TEST(NBElement, TheBaseAsksSubclassesToWriteTheirOwnRecords)
{
    LogCapture log;
    NBElement element;
    BWXmlEncoder encoder;
    SaveInfo saveInfo;
    NBSyncRecord record;
    EXPECT_FALSE(element.saveToXml(encoder, saveInfo));
    EXPECT_FALSE(element.copySyncElement(record, record));
    EXPECT_EQ(element.resolveConflict(record, record, record, 2), kSyncActionFailed);
    element.markUsedFileRefs();
    // Four refused calls must give exactly four assertions; comparing the whole list also catches
    // an extra or different message.
    EXPECT_EQ(log.assertions(), QStringList(4, QStringLiteral("You must override this method")));
}
