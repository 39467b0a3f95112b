#include "Model/NBNotebookRegistry.h"
#include "Model/NBUndoElements.h"
#include "NotificationCenter.h"
#include "SectionFixture.h"

#include <QSet>

#include <functional>
#include <utility>

namespace {

// The records the notebook file holds: a record saved stays until deleted.
class RecordFile : public TestStorage
{
public:
    void saveElement(const std::shared_ptr<NBElement> &element) override
    {
        TestStorage::saveElement(element);
        held.insert(element->guid());
    }
    void deleteElement(const std::shared_ptr<NBElement> &element) override
    {
        TestStorage::deleteElement(element);
        held.remove(element->guid());
    }
    QSet<QString> held;
};

// Undo over real sections, pages and zidir of a notebook with an undo stack,
// undo re-creating elements through the model's own maker.
class ElementUndoTest : public SectionTest, public NBOpenNotebooks
{
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        SetOpenNotebooks(this);
        SetUndoElementMaker(&UndoElementsMaker());
        notebook->setStorage(&file);
        notebook->makeUndoManager();
        first = filledSection(QStringLiteral("First"), 2);
    }
    void TearDown() override
    {
        SetUndoElementMaker(nullptr);
        SetOpenNotebooks(nullptr);
        SectionTest::TearDown();
    }
    NBNotebookRegistry *notebookForElementGuid(const QString &guid) override
    {
        return notebook->elementForGuid(guid, 0) ? notebook.get() : nullptr;
    }

    // A section of pages, each with a text note placed by its number.
    std::shared_ptr<NBSection> filledSection(const QString &name, int pageCount)
    {
        const std::shared_ptr<NBSection> section = notebook->createSection(QString(), name);
        for (int number = 1; number <= pageCount; ++number) {
            const std::shared_ptr<NBPage> page =
                section->createPage(QString(), QStringLiteral("Page %1").arg(number), true);
            page->createNote(QString(), kNoteTypeText)->setFrame(QRectF(20 * number, 90, 300, 40 + number));
        }
        for (const std::shared_ptr<NBPage> &page : section->pages()) {
            for (const std::shared_ptr<NBNote> &note : page->notes())
                file.saveElement(note);
            file.saveElement(page);
        }
        file.saveElement(section);
        return section;
    }
    // The GUIDs of the section, its pages and their zidir.
    static QStringList TreeGuids(const NBElement &element)
    {
        QStringList guids{element.guid()};
        for (const std::shared_ptr<NBElement> &child : element.children())
            guids += TreeGuids(*child);
        return guids;
    }
    static QStringList PageGuids(const NBSection &section)
    {
        QStringList guids;
        for (const std::shared_ptr<NBPage> &page : section.pages())
            guids.append(page->guid());
        return guids;
    }
    std::shared_ptr<NBSection> sectionAt(size_t index) const
    {
        return index < notebook->children().size()
                   ? std::dynamic_pointer_cast<NBSection>(notebook->children()[index])
                   : nullptr;
    }
    void expectGone(const QStringList &guids)
    {
        for (const QString &guid : guids) {
            EXPECT_FALSE(notebook->elementForGuid(guid, 0)) << guid.toStdString();
            EXPECT_FALSE(file.held.contains(guid)) << guid.toStdString();
        }
    }
    void expectPresent(const QStringList &guids)
    {
        for (const QString &guid : guids) {
            EXPECT_TRUE(notebook->elementForGuid(guid, 0)) << guid.toStdString();
            EXPECT_TRUE(file.held.contains(guid)) << guid.toStdString();
        }
    }

    RecordFile file;
    std::shared_ptr<NBSection> first;
};

} // namespace

// Undoing "Add Section" takes the section, its page and its title note out of
// the notebook and out of the file; redoing brings all three back under their
// GUIDs with the records they had.
TEST_F(ElementUndoTest, AddSectionUndoneAndRedone)
{
    ASSERT_EQ(notebook->makeNewSection(), 1u);
    const std::shared_ptr<NBSection> added = sectionAt(1);
    ASSERT_TRUE(added);
    ASSERT_EQ(added->pages().size(), 1u);
    ASSERT_TRUE(added->pages().front()->titleNote());
    const QStringList guids = TreeGuids(*added);
    ASSERT_EQ(guids.size(), 3);
    const QString archive = added->archive().value();
    expectPresent(guids);

    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(notebook->children().size(), 1u);
    expectGone(guids);
    expectPresent(TreeGuids(*first));

    ASSERT_TRUE(RedoEdit(*notebook));
    const std::shared_ptr<NBSection> again = sectionAt(1);
    ASSERT_TRUE(again);
    EXPECT_EQ(TreeGuids(*again), guids);
    EXPECT_EQ(again->archive().value(), archive);
    expectPresent(guids);
}

// A deleted section comes back with its pages and zidir exactly as it was:
// its archive before the deletion and after the undo are the same bytes, as
// often as the step goes back and forth.
TEST_F(ElementUndoTest, DeletedSectionComesBackByteIdentical)
{
    std::shared_ptr<NBSection> doomed = filledSection(QStringLiteral("Doomed"), 2);
    doomed->setColorIndex(3);
    const QStringList guids = TreeGuids(*doomed);
    const QString archive = doomed->archive().value();

    notebook->deleteSection(doomed);
    doomed.reset();
    EXPECT_EQ(notebook->children().size(), 1u);
    expectGone(guids);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(UndoEdit(*notebook));
        const std::shared_ptr<NBSection> back = sectionAt(1);
        ASSERT_TRUE(back);
        EXPECT_EQ(TreeGuids(*back), guids);
        EXPECT_EQ(back->archive().value(), archive);
        expectPresent(guids);

        ASSERT_TRUE(RedoEdit(*notebook));
        EXPECT_EQ(notebook->children().size(), 1u);
        expectGone(guids);
    }
}

// The last section is never deleted, and records no step.
TEST_F(ElementUndoTest, LastSectionStays)
{
    notebook->deleteSection(first);
    EXPECT_EQ(notebook->children().size(), 1u);
    expectPresent(TreeGuids(*first));
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("Attempt to delete last section")));
}

// A page moved to another section goes back on undo and stays in the
// notebook and its file, whichever of the two sections is read back first.
TEST_F(ElementUndoTest, MovedPageGoesBackOnUndo)
{
    const std::shared_ptr<NBSection> second = filledSection(QStringLiteral("Second"), 2);
    for (const auto &[source, target] : {std::pair{first, second}, std::pair{second, first}}) {
        SCOPED_TRACE(source->name().toStdString());
        const std::shared_ptr<NBPage> page = source->pages().front();
        const QStringList sourcePages = PageGuids(*source), targetPages = PageGuids(*target);
        const QStringList guids = TreeGuids(*page);
        ASSERT_EQ(target->copyPage(page, 1, false), page);

        ASSERT_TRUE(UndoEdit(*notebook));
        EXPECT_EQ(PageGuids(*source), sourcePages);
        EXPECT_EQ(PageGuids(*target), targetPages);
        expectPresent(guids);

        ASSERT_TRUE(RedoEdit(*notebook));
        EXPECT_EQ(PageGuids(*target).value(1), page->guid());
        EXPECT_FALSE(PageGuids(*source).contains(page->guid()));
        expectPresent(guids);
        ASSERT_TRUE(UndoEdit(*notebook));
    }
}

// Pages made by copying or as a new blank page leave with their zidir on
// undo and come back under their GUIDs on redo; a deleted page comes back.
TEST_F(ElementUndoTest, AddedAndDeletedPagesUndone)
{
    const std::shared_ptr<NBPage> original = first->pages().front();
    const std::vector<std::function<std::shared_ptr<NBPage>()>> additions{
        [&] { return first->copyPage(original, 0, true); },
        [&] {
            const int64_t index = first->makeNewBlankPage();
            return first->pages().at(size_t(index));
        },
    };
    for (const auto &add : additions) {
        const QStringList pagesBefore = PageGuids(*first);
        const std::shared_ptr<NBPage> added = add();
        ASSERT_TRUE(added);
        const QStringList pagesAfter = PageGuids(*first);
        const QStringList guids = TreeGuids(*added);
        ASSERT_EQ(guids.size(), 2);
        const QString archive = added->archive().value();

        ASSERT_TRUE(UndoEdit(*notebook));
        EXPECT_EQ(PageGuids(*first), pagesBefore);
        expectGone(guids);

        ASSERT_TRUE(RedoEdit(*notebook));
        EXPECT_EQ(PageGuids(*first), pagesAfter);
        const auto again = std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(added->guid(), kElementPage));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->archive().value(), archive);
        expectPresent(guids);

        first->deletePageWithUndo(again);
        expectGone(guids);
        ASSERT_TRUE(UndoEdit(*notebook));
        EXPECT_EQ(PageGuids(*first), pagesAfter);
        const auto back = std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(added->guid(), kElementPage));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->archive().value(), archive);
        expectPresent(guids);
    }
}

// A section moved among the notebook's sections goes back to its place on
// undo; a section copied (here: forced, within the notebook) arrives under
// new GUIDs at the index and leaves again on undo. Moving to or from the
// first place asks for a new cover page.
TEST_F(ElementUndoTest, SectionsRearrangedOrCopiedUndoneAndRedone)
{
    const struct {
        const char *name;
        size_t from;
        size_t index;
        bool forceCopy;
        size_t landsAt;
        bool cover;
    } cases[] = {
        {"moved to the front", 2, 0, false, 0, true},
        {"moved from the front", 0, 1, false, 1, true},
        {"moved past the end", 1, 9, false, 2, false},
        {"not-found index is the front", 1, size_t(-1), false, 0, true},
        {"copied into the middle", 0, 1, true, 1, false},
        {"copied past the end", 2, 9, true, 3, false},
    };
    const std::shared_ptr<NBSection> second = filledSection(QStringLiteral("Second"), 1);
    const std::shared_ptr<NBSection> third = filledSection(QStringLiteral("Third"), 2);
    const QStringList order{first->guid(), second->guid(), third->guid()};
    const auto sectionOrder = [&] {
        QStringList guids;
        for (const std::shared_ptr<NBElement> &section : notebook->children())
            guids.append(section->guid());
        return guids;
    };
    for (const auto &[name, from, index, forceCopy, landsAt, cover] : cases) {
        SCOPED_TRACE(name);
        notebook->setNeedCoverPage(false);
        const std::shared_ptr<NBSection> section = sectionAt(from);
        const QStringList originals = TreeGuids(*section);
        const std::shared_ptr<NBSection> placed = notebook->copySection(section, index, forceCopy);
        ASSERT_TRUE(placed);
        EXPECT_EQ(sectionAt(landsAt), placed);
        EXPECT_EQ(notebook->needCoverPage(), cover);
        EXPECT_EQ(placed->pages().size(), section->pages().size());
        const QStringList placedGuids = TreeGuids(*placed);
        if (forceCopy) {
            EXPECT_EQ(notebook->children().size(), 4u);
            for (const QString &guid : placedGuids)
                EXPECT_FALSE(originals.contains(guid));
        } else {
            EXPECT_EQ(placed, section);
        }
        const QStringList after = sectionOrder();

        ASSERT_TRUE(UndoEdit(*notebook));
        EXPECT_EQ(sectionOrder(), order);
        expectPresent(originals);
        if (forceCopy)
            expectGone(placedGuids);

        ASSERT_TRUE(RedoEdit(*notebook));
        EXPECT_EQ(sectionOrder(), after);
        expectPresent(placedGuids);

        ASSERT_TRUE(UndoEdit(*notebook));
        EXPECT_EQ(sectionOrder(), order);
    }
}

// A section that cannot be archived is not copied and leaves no step.
TEST_F(ElementUndoTest, LockedSectionIsNotCopied)
{
    first->setPassword(HashPassword(QStringLiteral("secret")).value());
    EXPECT_FALSE(notebook->copySection(first, 0, true));
    EXPECT_EQ(notebook->children().size(), 1u);
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
}

// Locking a section or a page from the interface is one undoable step that
// saves the element; locking, not unlocking, tells the windows.
TEST_F(ElementUndoTest, LocksFromTheInterfaceAreUndone)
{
    const std::shared_ptr<NBPage> page = first->pages().front();
    const struct {
        const char *name;
        std::shared_ptr<NBContainerElement> element;
        std::function<bool()> isLocked;
    } rows[] = {
        {"section", first, [this] { return first->userLocked(); }},
        {"page", page, [page] { return page->locked(); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool lock : {true, false}) {
            int posted = 0;
            auto &center = platform::NotificationCenter::defaultCenter();
            center.addObserver(this, QStringLiteral("hfquilo.pageLock"), nullptr,
                               [&posted](const platform::Notification &) { ++posted; });
            const qsizetype saves = file.saved.count(row.element->guid());
            row.element->setLockedForUI(lock);
            center.removeObserver(this);
            EXPECT_EQ(row.isLocked(), lock);
            EXPECT_EQ(posted, lock ? 1 : 0);
            EXPECT_EQ(file.saved.count(row.element->guid()), saves + 1);

            ASSERT_TRUE(UndoEdit(*notebook));
            const auto restored = std::dynamic_pointer_cast<NBContainerElement>(
                notebook->elementForGuid(row.element->guid(), 0));
            ASSERT_EQ(restored, row.element);
            EXPECT_EQ(row.isLocked(), !lock);
            ASSERT_TRUE(RedoEdit(*notebook));
            EXPECT_EQ(row.isLocked(), lock);
        }
    }
}
