#include "IndependentQ3Reader.h"
#include "ManagerFixture.h"
#include "Model/NBFileRef.h"
#include "Model/NBNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBUndo.h"
#include "Model/NBUndoElements.h"
#include "TestFiles.h"

#include <initializer_list>
#include <utility>

// A commit of a real notebook frees the data that nothing uses any more and
// keeps what is still used, while it looks only at the references that the
// model's changes reported: deletions, references taken and given up, undo
// and redo.

namespace {

class FileRefCommitTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        SetUndoElementMaker(&UndoElementsMaker());
        notebook = makeNotebook(notebookPath(QStringLiteral("Pictures")));
        ASSERT_TRUE(notebook);
        section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
        ASSERT_TRUE(section);
        page = section->pages().front();
    }
    void TearDown() override
    {
        SetUndoElementMaker(nullptr);
        ManagerTest::TearDown();
    }

    std::shared_ptr<NBFileRef> picture(const QByteArray &bytes)
    {
        return NBFileRef::fileRefWithData(bytes, *notebook, QString(), QStringLiteral("png"));
    }
    std::shared_ptr<NBNote> imageNote(NBPage &on, const std::shared_ptr<NBFileRef> &data)
    {
        const std::shared_ptr<NBNote> note = on.createNote(QString(), kNoteTypeImage);
        note->setFileRef(data);
        notebook->storage()->saveElement(note);
        return note;
    }
    void deleteWithUndo(const std::shared_ptr<NBNote> &note)
    {
        notebook->setUndo(NIL_UNDO_ID, kUndoWithParent, kUndoNameDeleteZidir, {note->guid()});
        std::dynamic_pointer_cast<NBPage>(note->parent())->deleteNote(note);
    }
    void commit()
    {
        runIdle();
        notebook->setDirty(true);
        ASSERT_TRUE(notebook->storage()->commit(*notebook, true));
    }
    // Whether the committed file still holds the reference's data; its
    // directory entry in memory says the same.
    bool kept(const NBFileRef &fileRef)
    {
        const Q3ElementLocator *locator = notebook->fileController()->locatorForGuid(fileRef.guid());
        const std::optional<QByteArray> bytes = ReadTestFile(notebook->notebookPath());
        QString problem;
        const std::optional<independent::Container> file = bytes ? independent::Read(*bytes, &problem) : std::nullopt;
        EXPECT_TRUE(file) << problem.toStdString();
        const bool inFile = file && file->elements.count(fileRef.guid().toLatin1());
        EXPECT_EQ(inFile, locator && !locator->pendingFree) << fileRef.guid().toStdString();
        return inFile;
    }

    // Commits, then checks which references' data the file keeps.
    void commitExpecting(std::initializer_list<std::pair<const NBFileRef *, bool>> expected)
    {
        commit();
        for (const auto &[fileRef, keep] : expected)
            EXPECT_EQ(kept(*fileRef), keep) << fileRef->guid().toStdString();
    }

    std::shared_ptr<NBNotebook> notebook;
    std::shared_ptr<NBSection> section;
    std::shared_ptr<NBPage> page;
};

} // namespace

// Two notes share a picture, a third has its own: deleting one of the two
// keeps the shared picture; deleting the third frees its picture at the next
// commit; undo brings it back into the file and redo frees it again.
TEST_F(FileRefCommitTest, DataStillUsedStaysAndDataNoLongerUsedGoesAlsoAfterUndoAndRedo)
{
    const std::shared_ptr<NBFileRef> shared = picture("shared picture");
    const std::shared_ptr<NBFileRef> own = picture("own picture");
    const std::shared_ptr<NBNote> first = imageNote(*page, shared);
    imageNote(*page, shared);
    const std::shared_ptr<NBNote> third = imageNote(*page, own);
    commitExpecting({{shared.get(), true}, {own.get(), true}});
    deleteWithUndo(first);
    commitExpecting({{shared.get(), true}});
    deleteWithUndo(third);
    commitExpecting({{shared.get(), true}, {own.get(), false}});

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(UndoEdit(*notebook));
        commitExpecting({{own.get(), true}});
        const auto back = std::dynamic_pointer_cast<NBFileRef>(notebook->elementForGuid(own->guid(), kElementFileRef));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->copyFileContents(nullptr), QByteArray("own picture"));

        ASSERT_TRUE(RedoEdit(*notebook));
        commitExpecting({{shared.get(), true}, {own.get(), false}});
    }
}

// A page deleted with its notes frees the pictures only they used, not one
// that a note of another page also uses; undo brings the page's back.
TEST_F(FileRefCommitTest, ADeletedPageFreesOnlyWhatNoOtherPageUses)
{
    const std::shared_ptr<NBFileRef> shared = picture("on both pages");
    const std::shared_ptr<NBFileRef> own = picture("on the doomed page only");
    const std::shared_ptr<NBPage> doomed = section->createPage(QString(), QStringLiteral("Doomed"), true);
    imageNote(*doomed, shared);
    imageNote(*doomed, own);
    imageNote(*page, shared);
    notebook->storage()->saveElement(doomed);
    notebook->storage()->saveElement(section);
    commit();

    section->deletePageWithUndo(doomed);
    commitExpecting({{shared.get(), true}, {own.get(), false}});
    ASSERT_TRUE(UndoEdit(*notebook));
    commitExpecting({{shared.get(), true}, {own.get(), true}});
}

// A note restored by undo that then gives its picture up for another frees
// the first at the next commit; the new one stays.
TEST_F(FileRefCommitTest, APictureGivenUpAfterUndoIsFreed)
{
    const std::shared_ptr<NBFileRef> before = picture("before");
    const std::shared_ptr<NBNote> note = imageNote(*page, before);
    commit();
    deleteWithUndo(note);
    commit();
    ASSERT_FALSE(kept(*before));
    ASSERT_TRUE(UndoEdit(*notebook));
    commit();
    ASSERT_TRUE(kept(*before));

    const auto restored = std::dynamic_pointer_cast<NBNote>(notebook->elementForGuid(note->guid(), kElementNote));
    ASSERT_TRUE(restored);
    const std::shared_ptr<NBFileRef> after = picture("after");
    restored->setFileRef(after);
    notebook->storage()->saveElement(restored);
    commitExpecting({{before.get(), false}, {after.get(), true}});
}
