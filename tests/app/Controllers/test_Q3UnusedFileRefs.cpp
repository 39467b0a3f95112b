// The catalogue of unused file references checks at each commit only the
// references whose use or block changed. Differential: after every commit of
// random edits (zidir and pages deleted and brought back, references taken,
// given up, embedded in a text and rewritten) its answer must equal the walk
// of the whole notebook that marks every reference link-only and lets the
// elements clear the marks of the references they use.

#include "WriteFixture.h"

#include <map>
#include <random>

namespace Q3UnusedFileRefsTests {

namespace {

QByteArray Data(std::mt19937_64 &rng)
{
    return QByteArray(int(1 + rng() % 900), char('a' + rng() % 26));
}

class Q3UnusedFileRefsTest : public WriteTestBase, public ::testing::WithParamInterface<uint64_t>
{
protected:
    template <typename T>
    static std::shared_ptr<T> Pick(std::mt19937_64 &rng, const std::vector<std::shared_ptr<T>> &from)
    {
        return from.empty() ? nullptr : from[size_t(rng() % from.size())];
    }

    std::shared_ptr<StoredFileRef> newRef(std::mt19937_64 &rng)
    {
        auto fileRef = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
        m_refs.push_back(fileRef);
        m_controller->saveNoteData(Data(rng), fileRef->guid(), kQ3FormatPdf, QString(), 0);
        return fileRef;
    }
    std::shared_ptr<StoredRecord> newNote(std::mt19937_64 &rng, const std::shared_ptr<StoredRecord> &page)
    {
        auto note = m_notebook->add(kElementNote, QStringLiteral("N"), page.get());
        note->useFileRef(newRef(rng));
        m_controller->saveElement(*note);
        return note;
    }
    // Elements that hang from the notebook now.
    std::vector<std::shared_ptr<StoredRecord>> live(const std::vector<std::shared_ptr<StoredRecord>> &from) const
    {
        std::vector<std::shared_ptr<StoredRecord>> attached;
        for (const auto &element : from)
            if (m_notebook->inTree(*element))
                attached.push_back(element);
        return attached;
    }
    // Deletes the element as the notebook does: its record and those below
    // it go, and the references they use may be freed.
    void remove(const std::shared_ptr<StoredRecord> &element)
    {
        std::vector<std::shared_ptr<NBElement>> used(element->fileRefs().begin(), element->fileRefs().end());
        for (const auto &child : element->children()) {
            const auto &childRefs = std::static_pointer_cast<StoredRecord>(child)->fileRefs();
            used.insert(used.end(), childRefs.begin(), childRefs.end());
            m_controller->deleteElement(*child, std::vector<std::shared_ptr<NBElement>>(childRefs.begin(), childRefs.end()));
        }
        m_controller->deleteElement(*element, used);
        m_removed.emplace_back(element, std::static_pointer_cast<StoredRecord>(element->parent()));
        m_notebook->remove(element->guid());
    }

    void edit(std::mt19937_64 &rng)
    {
        const auto pages = live(m_pages);
        const auto notes = live(m_notes);
        switch (rng() % 10) {
        case 0:
            if (const auto page = Pick(rng, pages))
                m_notes.push_back(newNote(rng, page));
            break;
        case 1:
            if (const auto note = Pick(rng, notes)) {
                note->useFileRef(Pick(rng, m_refs));
                m_controller->saveElement(*note);
            }
            break;
        case 2:
            if (const auto note = Pick(rng, notes); note && !note->fileRefs().empty()) {
                const auto fileRef = note->fileRefs()[size_t(rng() % note->fileRefs().size())];
                fileRef->setPossiblyDeleted(true);
                note->dropFileRef(fileRef);
                m_controller->saveElement(*note);
            }
            break;
        case 3:
            if (const auto note = Pick(rng, notes))
                remove(note);
            break;
        case 4:
            if (pages.size() > 1 && rng() % 3 == 0)
                remove(Pick(rng, pages));
            break;
        case 5: {
            // Undo of a deletion: the element comes back under its parent
            // when that is still there.
            if (m_removed.empty())
                break;
            const size_t index = size_t(rng() % m_removed.size());
            const auto [element, parent] = m_removed[index];
            if (!m_notebook->inTree(*parent))
                break;
            m_removed.erase(m_removed.begin() + qsizetype(index));
            m_notebook->attach(element, parent.get());
            m_controller->saveElement(*element);
            for (const auto &child : element->children())
                m_controller->saveElement(*child);
            break;
        }
        case 6:
            if (const auto page = Pick(rng, pages)) {
                page->useFileRef(Pick(rng, m_refs));
                m_controller->saveElement(*page);
            }
            break;
        case 7: {
            const auto fileRef = Pick(rng, m_refs);
            fileRef->setEmbeddedInText(!fileRef->embeddedInText());
            break;
        }
        default: {
            const auto fileRef = Pick(rng, m_refs);
            m_controller->saveNoteData(Data(rng), fileRef->guid(), kQ3FormatPdf, QString(), 0);
            break;
        }
        }
    }

    // The walk of the whole notebook: which references are unused now.
    std::map<QString, bool> walk()
    {
        for (const auto &fileRef : m_refs)
            fileRef->setLinkOnly(true);
        m_notebook->markUsedFileRefs();
        std::map<QString, bool> unused;
        for (const auto &fileRef : m_refs)
            unused[fileRef->guid()] =
                fileRef->possiblyDeleted() && fileRef->linkOnly() && !fileRef->embeddedInText();
        return unused;
    }

    std::vector<std::shared_ptr<StoredRecord>> m_pages;
    std::vector<std::shared_ptr<StoredRecord>> m_notes;
    std::vector<std::shared_ptr<StoredFileRef>> m_refs;
    std::vector<std::pair<std::shared_ptr<StoredRecord>, std::shared_ptr<StoredRecord>>> m_removed;
};

TEST_P(Q3UnusedFileRefsTest, EveryCommitFreesWhatAWalkOfTheWholeNotebookFindsUnused)
{
    makeNew();
    std::mt19937_64 rng(GetParam());
    for (int section = 0; section < 2; ++section) {
        const auto made = m_notebook->add(kElementSection, QStringLiteral("S"));
        m_controller->saveElement(*made);
        for (int page = 0; page < 3; ++page) {
            m_pages.push_back(m_notebook->add(kElementPage, QStringLiteral("P"), made.get()));
            m_controller->saveElement(*m_pages.back());
            for (int note = 0; note < 2; ++note)
                m_notes.push_back(newNote(rng, m_pages.back()));
        }
    }
    ASSERT_TRUE(commit());

    // Sticky: an entry keeps the embedded flag once its reference was
    // embedded in a text at a commit.
    std::map<QString, bool> embeddedFlag;
    for (int round = 0; round < 80; ++round) {
        const int edits = 1 + int(rng() % 4);
        for (int index = 0; index < edits; ++index)
            edit(rng);
        ++m_notebook->undoId;
        // A commit with nothing to write writes no directory: every round
        // has the notebook's record to write.
        m_notebook->setDirty(true);
        ASSERT_TRUE(commit());

        const std::map<QString, bool> unused = walk();
        const independent::Container file = read();
        for (const auto &fileRef : m_refs) {
            const Q3ElementLocator *locator = m_controller->locatorForGuid(fileRef->guid());
            ASSERT_NE(locator, nullptr);
            const bool expectUnused = unused.at(fileRef->guid());
            bool &flag = embeddedFlag[fileRef->guid()];
            flag = flag || (fileRef->embeddedInText() && !expectUnused);
            SCOPED_TRACE(testing::Message() << "round " << round << ", reference " << fileRef->guid().toStdString());
            EXPECT_EQ(locator->pendingFree, expectUnused);
            EXPECT_EQ(locator->embeddedInText, flag);
            const auto entry = file.elements.find(Key(fileRef));
            ASSERT_EQ(entry != file.elements.end(), !expectUnused);
            if (!expectUnused) {
                EXPECT_EQ(entry->second.embedded, flag);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Q3UnusedFileRefsTest, ::testing::Values(1u, 7u, 42u));

} // namespace

} // namespace Q3UnusedFileRefsTests
