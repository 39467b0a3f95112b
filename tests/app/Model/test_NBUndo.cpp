/*
 * Checks how a notebook records, undoes and redoes changes to sections, pages and notes, using
 * small element classes that write and read their own XML records. A test opens a step with
 * SetUndoSingle or SetUndoMultiple before it changes anything, because the step records the
 * elements as they are at that moment. UndoEdit and RedoEdit then read such records back into the
 * elements through unarchiveFromUndo, and UndoMaker supplies those that no longer exist. The
 * fixture also acts as the list of open notebooks, through which a step finds the notebook that
 * owns a GUID. Results are compared by GUID, by record text and by what the storage saved or
 * deleted.
 */
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/xmlFileKeys.h"
#include "LogCapture.h"
#include "Model/NBUndo.h"
#include "NotebookFixture.h"

#include <gtest/gtest.h>

namespace {

// Sections and pages as undo needs them: a name, a modification time and
// their children by GUID.
class UndoContainer : public NBContainerElement
{
public:
    UndoContainer(int32_t type, const QString &guid = QString()) : NBContainerElement(guid)
    {
        setElementType(type);
    }
    // Any type other than kElementSection gives "page", so the class suits only these two types.
    QString tag() const { return elementType() == kElementSection ? QStringLiteral("section") : QStringLiteral("page"); }

    // Only the GUIDs of the children are written, not their contents. A record therefore restores
    // the membership and order of one level, and each child needs a record of its own to be
    // rebuilt.
    std::optional<QString> saveToXml(BWXmlEncoder &encoder, SaveInfo &) override
    {
        // An attribute goes to the tag opened after it, so the id has to be added before openTag.
        encoder.addAttribute(QStringLiteral("id"), guid());
        encoder.openTag(tag());
        encoder.addTag(QStringLiteral("name"), name());
        encoder.addTag(QStringLiteral("modified"), int64_t(modificationTime()));
        encoder.openTag(QStringLiteral("children"));
        for (const std::shared_ptr<NBElement> &child : children())
            encoder.addTag(QStringLiteral("child"), child->guid());
        encoder.closeTag(QStringLiteral("children"));
        encoder.closeTag(tag());
        return guid();
    }

    // Reads back what saveToXml wrote. The registry must be an NBNotebook, since children are
    // connected by looking them up there. If they cannot be connected the result is false, which
    // reports the record as unreadable.
    bool unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *registry) override
    {
        auto *notebook = dynamic_cast<NBNotebook *>(registry);
        // The level is taken before the first tag is read. The loop ends once the decoder climbs
        // above it, so reading stops at the end of this element's own tags.
        const int64_t level = decoder.level();
        while (decoder.getNextTag() && decoder.level() >= level) {
            if (decoder.key() == kNBKeyName)
                setName(decoder.value());
            else if (decoder.key() == kNBKeyModified)
                setModificationTime(uint64_t(decoder.longValue()));
            else if (decoder.key() == kNBKeyChildren && !connectUnarchivedChilden(decoder, *notebook, false))
                return false;
        }
        return true;
    }
};

// A note with a text.
class UndoNote : public NBElement
{
public:
    explicit UndoNote(const QString &guid = QString()) : NBElement(guid) { setElementType(kElementNote); }

    std::optional<QString> saveToXml(BWXmlEncoder &encoder, SaveInfo &) override
    {
        encoder.addAttribute(QStringLiteral("id"), guid());
        // UndoMaker::makeElement looks for this 9 before it makes a note, so the two numbers must
        // change together. FailuresClearTheStack also searches the record for this attribute's
        // text.
        encoder.addAttribute(QStringLiteral("type"), int64_t(9));
        encoder.openTag(QStringLiteral("note"));
        encoder.addTag(QStringLiteral("title"), text);
        encoder.addTag(QStringLiteral("modified"), int64_t(modificationTime()));
        encoder.closeTag(QStringLiteral("note"));
        return guid();
    }
    // A note has no children to connect, so the registry goes unused and reading cannot fail here.
    bool unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *) override
    {
        const int64_t level = decoder.level();
        while (decoder.getNextTag() && decoder.level() >= level) {
            if (decoder.key() == kNBKeyTitle)
                text = decoder.value();
            else if (decoder.key() == kNBKeyModified)
                setModificationTime(uint64_t(decoder.longValue()));
        }
        return true;
    }

    // Tests set the text directly, without opening a step, so they decide themselves what falls
    // before and after a record.
    QString text;
};

// Makes the elements that undo or redo needs but the notebook no longer has. It installs itself as
// the maker for as long as it lives; as a fixture member it covers exactly one test.
class UndoMaker : public NBUndoElementMaker
{
public:
    UndoMaker() { SetUndoElementMaker(this); }
    ~UndoMaker() override { SetUndoElementMaker(nullptr); }
    std::shared_ptr<NBElement> makeElement(int32_t type, const QString &guid, BWXmlDecoder &record) override
    {
        // The GUID is noted before the kind is checked, so a refused note is listed as well.
        made.append(guid);
        // The note's kind is read from the record, not passed in. Any number but 9 gives null,
        // which makes the whole undo fail.
        if (type == kElementNote)
            return record.integerAttributeForTag(u"type") == 9 ? std::make_shared<UndoNote>(guid) : nullptr;
        return std::make_shared<UndoContainer>(type, guid);
    }
    QStringList made;
};

// Each test starts with one section, "First", holding one page with one note, and with an empty
// undo stack, because the helpers below add elements without opening a step.
class UndoTest : public ::testing::Test, public NBOpenNotebooks
{
protected:
    void SetUp() override
    {
        SetOpenNotebooks(this);
        notebook->setStorage(&storage);
        notebook->makeUndoManager();
        first = addSection(QStringLiteral("First"));
        addPage(*first, QStringLiteral("Cover"), QStringLiteral("cover note"));
    }
    // The fixture is destroyed after each test, so the global pointer to it must be cleared first.
    void TearDown() override { SetOpenNotebooks(nullptr); }

    // Kind 0 matches sections, pages and notes alike. An unregistered GUID gives null, so no step
    // can be opened for it alone.
    NBNotebookRegistry *notebookForElementGuid(const QString &guid) override
    {
        return notebook->elementForGuid(guid, 0) ? notebook.get() : nullptr;
    }

    // Links both ways and registers the child, since undo walks children but finds elements by
    // GUID. The parent must already be owned by a shared_ptr for shared_from_this to work. Nothing
    // is saved and no step is recorded.
    void adopt(NBElement &parent, const std::shared_ptr<NBElement> &child)
    {
        child->setParent(parent.shared_from_this());
        parent.children().push_back(child);
        notebook->registerElement(child);
    }
    std::shared_ptr<UndoContainer> addSection(const QString &name)
    {
        auto section = std::make_shared<UndoContainer>(kElementSection);
        section->setName(name);
        adopt(*notebook, section);
        return section;
    }
    // The note is the page's first child, which the tests rely on when they call
    // children().front().
    std::shared_ptr<UndoContainer> addPage(NBElement &section, const QString &name, const QString &noteText)
    {
        auto page = std::make_shared<UndoContainer>(kElementPage);
        page->setName(name);
        adopt(section, page);
        auto note = std::make_shared<UndoNote>();
        note->text = noteText;
        adopt(*page, note);
        return page;
    }
    // The records of the element and everything below it.
    static QStringList Archives(NBElement &element)
    {
        // The element's record comes first, then those of its children, depth first. Comparing two
        // lists thus checks the order of the children as well as their contents. An element that
        // cannot be archived contributes an empty string.
        QStringList records{element.archiveForUndo().value_or(QString())};
        for (const std::shared_ptr<NBElement> &child : element.children())
            records += Archives(*child);
        return records;
    }
    QStringList sectionNames() const
    {
        QStringList names;
        for (const std::shared_ptr<NBElement> &section : notebook->children())
            names.append(static_cast<NBContainerElement *>(section.get())->name());
        return names;
    }
    // Needs a step on the stack. The reference points into that step, so a test can inspect or
    // alter its records, but it must not be used once the step is gone.
    NBUndoStepState &topStep() const
    {
        void *data = notebook->undoManager()->dataForCurrentUndoAction(nullptr, nullptr);
        return *static_cast<UndoItem *>(data)->state;
    }

    std::shared_ptr<NBNotebook> notebook = std::make_shared<NBNotebook>(QStringLiteral("3C4D5E6F-7081-4A2B-9C3D-4E5F6A7B8C9D"));
    TestStorage storage;
    UndoMaker maker;
    LogCapture log;
    std::shared_ptr<UndoContainer> first;
};

} // namespace

// A name's place in the joined text is its descriptor: "Add Note" is 0 and "Lock Notebook" is 87,
// which makes 88 the first value past the end. A name inserted in the middle would shift every
// later one.
TEST(NBUndoNames, TableIsExact)
{
    QStringList names;
    for (int32_t descriptor = 0; descriptor < kUndoNameCount; ++descriptor)
        names.append(UndoName(descriptor));
    EXPECT_EQ(names.join(QLatin1Char('|')),
              QStringLiteral(
                  "Add Note|Delete Zidir|Move Zidir|Resize Note|Lock Note|Send to Back|Send Backward|Bring to Front|"
                  "Bring Forward|Video Recording|Audio Recording|Tag|Edit Link|Align Zidir|Replace|Note Borders|"
                  "File Preview|Ignore Remembered Zidir|Delete Remembered Note|Convert Note|Display Text|"
                  "Freeze Web Page|Merge Text Zidir|Opacity|Insert|Delete|Cut|Paste|Typing|Formatting|"
                  "Insert Bookmark|Sort|Capitalization|Replace|Drag & Drop|Move Text|Renumber|Insert Table|"
                  "Convert Table|Move Column|Resize Column|Insert Columns|Delete Columns|Insert Rows|Delete Rows|"
                  "Table Properties|Column Checkboxes|Drawing Color|Drawing Line|Rotation|Drawing Properties|"
                  "Resume Pencil|Add Page|Delete Page|Page Zoom|Page Background Color|Page Date|Rule Lines|"
                  "Snap to Grid|Align Text|More Writing Space|Apply Page Template|Page Title|Page Title|Copy Page|"
                  "Rearrange Pages|Shrink Page|Bring Zidir Home|Page Indentation|Lock Page|Background Image|"
                  "Convert Conflict Page|Don't Print Page|Add Section|Delete Section|Section Color|"
                  "Rename Section|Copy Section|Rearrange Sections|Default Template|Sort Pages|"
                  "Don't Print Section|Lock Section|Rename Notebook|File Preview|Sort Sections|Sync Style|"
                  "Lock Notebook"));
    for (const int32_t bad : {88, 1000, -1}) {
        // A fresh capture for each value, so that exactly one assertion is expected each time
        // rather than a growing list.
        LogCapture log;
        EXPECT_EQ(UndoName(bad), QStringLiteral(""));
        EXPECT_EQ(log.assertions(), QStringList{QStringLiteral("Bad undo descriptor")}) << bad;
    }
}

// Each descriptor the code names is the step its name says.
TEST(NBUndoNames, NamedDescriptorsShowTheirNames)
{
    // Some names occur twice in the table, such as "File Preview" at 16 and 84 or "Page Title" at
    // 62 and 63. For those a match here does not tell which of the two places the constant has.
    const struct {
        int32_t descriptor;
        const char *name;
    } rows[] = {
        {kUndoNameAddNote, "Add Note"}, {kUndoNameDeleteZidir, "Delete Zidir"}, {kUndoNameMoveZidir, "Move Zidir"},
        {kUndoNameResizeNote, "Resize Note"}, {kUndoNameLockNote, "Lock Note"},
        {kUndoNameSendToBack, "Send to Back"}, {kUndoNameSendBackward, "Send Backward"},
        {kUndoNameBringToFront, "Bring to Front"}, {kUndoNameBringForward, "Bring Forward"},
        {kUndoNameTagNotes, "Tag"}, {kUndoNameFilePreview, "File Preview"}, {kUndoNameFormatting, "Formatting"},
        {kUndoNameAddPage, "Add Page"}, {kUndoNameDeletePage, "Delete Page"}, {kUndoNameRuleLines, "Rule Lines"},
        {kUndoNameSnapToGrid, "Snap to Grid"}, {kUndoNameMoreWritingSpace, "More Writing Space"},
        {kUndoNamePageTitle, "Page Title"}, {kUndoNameCopyPage, "Copy Page"},
        {kUndoNameRearrangePages, "Rearrange Pages"}, {kUndoNamePageIndentation, "Page Indentation"},
        {kUndoNameLockPage, "Lock Page"}, {kUndoNameConvertConflictPage, "Convert Conflict Page"},
        {kUndoNameAddSection, "Add Section"}, {kUndoNameDeleteSection, "Delete Section"},
        {kUndoNameRenameSection, "Rename Section"}, {kUndoNameCopySection, "Copy Section"},
        {kUndoNameRearrangeSections, "Rearrange Sections"}, {kUndoNameSortPages, "Sort Pages"},
        {kUndoNameLockSection, "Lock Section"}, {kUndoNameSortSections, "Sort Sections"},
        {kUndoNameLockNotebook, "Lock Notebook"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(UndoName(row.descriptor), QString::fromLatin1(row.name)) << row.descriptor;
}

// Adding a section registers what it made with the open step; undo takes the
// section out of the notebook and its file, redo brings the same GUIDs back.
TEST_F(UndoTest, AddSectionUndoneAndRedone)
{
    // Opened on the notebook before the section exists, so the recorded list of sections holds
    // only "First".
    ASSERT_TRUE(SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameAddSection, notebook->guid()));
    const auto added = addSection(QStringLiteral("Added"));
    const auto page = addPage(*added, QStringLiteral("Untitled"), QStringLiteral("title"));
    const QString noteGuid = page->children().front()->guid();
    // Registered from the innermost outwards. The section comes last, and it is the one
    // registeredUndoGuid is expected to return.
    for (const QString &guid : {noteGuid, page->guid(), added->guid()})
        notebook->registerUndoGuid(guid);
    int32_t descriptor = 0;
    EXPECT_EQ(notebook->registeredUndoGuid(&descriptor), added->guid());
    EXPECT_EQ(descriptor, kUndoNameAddSection);
    // Kept as strings, because the section that redo brings back is compared by its records and
    // GUIDs, not as the same object.
    const QStringList before = Archives(*added);
    const QString sectionGuid = added->guid(), pageGuid = page->guid();

    QString title;
    EXPECT_TRUE(notebook->undoManager()->validateState(true, &title));
    EXPECT_EQ(title, QStringLiteral("Undo Add Section"));
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(sectionNames(), QStringList{QStringLiteral("First")});
    EXPECT_FALSE(notebook->elementForGuid(sectionGuid, 0));
    EXPECT_TRUE(storage.deleted.contains(sectionGuid));

    ASSERT_TRUE(RedoEdit(*notebook));
    EXPECT_EQ(sectionNames(), (QStringList{QStringLiteral("First"), QStringLiteral("Added")}));
    const std::shared_ptr<NBElement> again = notebook->children().back();
    EXPECT_EQ(again->guid(), sectionGuid);
    ASSERT_EQ(again->children().size(), 1u);
    EXPECT_EQ(again->children().front()->guid(), pageGuid);
    EXPECT_EQ(again->children().front()->children().front()->guid(), noteGuid);
    EXPECT_EQ(Archives(*again), before);
    EXPECT_TRUE(storage.saved.contains(sectionGuid));
}

// Undoing a deletion re-creates the section, its pages and their zidir with
// the records they had, and saves them all.
TEST_F(UndoTest, DeletedSectionComesBackByteIdentical)
{
    auto doomed = addSection(QStringLiteral("Doomed"));
    addPage(*doomed, QStringLiteral("One"), QStringLiteral("first note"));
    addPage(*doomed, QStringLiteral("Two"), QStringLiteral("second note"));
    const QStringList before = Archives(*doomed);
    QStringList guids;
    for (const std::shared_ptr<NBElement> &pageElement : doomed->children())
        guids << pageElement->guid() << pageElement->children().front()->guid();

    // The step must hold the notebook's record and those of the section, both pages and both
    // notes, for after the deletion nothing else has their contents.
    ASSERT_TRUE(SetUndoSingle(NIL_UNDO_ID, kUndoWithParentAndTree, kUndoNameDeleteSection, doomed->guid()));
    // Deletes by hand: each GUID leaves the registry, then the section leaves the notebook. It was
    // added last, so pop_back removes the right one.
    for (const QString &guid : guids + QStringList{doomed->guid()})
        notebook->unregisterGuid(guid);
    notebook->children().pop_back();
    const QString doomedGuid = doomed->guid();
    const std::weak_ptr<NBElement> gone = doomed;
    doomed.reset();
    // Proves that nothing, the undo step included, keeps the old section alive. What comes back
    // must have been built from the records.
    ASSERT_TRUE(gone.expired());

    // Clears earlier saves, so that the checks below count only what undo itself saved.
    storage.saved.clear();
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(sectionNames(), (QStringList{QStringLiteral("First"), QStringLiteral("Doomed")}));
    EXPECT_EQ(Archives(*notebook->children().back()), before);
    for (const QString &guid : guids + QStringList{doomedGuid}) {
        EXPECT_TRUE(maker.made.contains(guid));
        EXPECT_TRUE(storage.saved.contains(guid)) << guid.toStdString();
    }

    // A second round shows that redo leaves the step able to rebuild the whole section again.
    ASSERT_TRUE(RedoEdit(*notebook));
    EXPECT_EQ(sectionNames(), QStringList{QStringLiteral("First")});
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(Archives(*notebook->children().back()), before);
}

// One gesture, one step: later changes with the step's undo ID record
// nothing more, and one undo takes the whole gesture back.
TEST_F(UndoTest, OneGestureOneStep)
{
    const std::shared_ptr<NBElement> page = first->children().front();
    auto second = std::make_shared<UndoNote>();
    second->text = QStringLiteral("second");
    adopt(*page, second);
    // A plain pointer is enough, because the note stays registered and undo and redo read their
    // records into the same object.
    auto *cover = static_cast<UndoNote *>(page->children().front().get());

    ASSERT_TRUE(SetUndoMultiple(NIL_UNDO_ID, kUndoElement, kUndoNameMoveZidir, {cover->guid(), second->guid()}));
    const uint32_t gesture = notebook->currentUndoID();
    const NBUndoStepState &step = topStep();
    // Both notes are recorded, and with them the page that holds them, though only the notes were
    // named. The first GUID given becomes the root.
    EXPECT_EQ(step.archives.records.at(kElementNote).size(), 2u);
    EXPECT_EQ(step.archives.records.at(kElementPage).keys(), QStringList{page->guid()});
    EXPECT_EQ(step.archives.undoRoot, cover->guid());
    cover->text = QStringLiteral("moved");
    second->text = QStringLiteral("moved too");

    // A copy, not a reference, so that a record added or replaced by the later calls would show up
    // in the comparison.
    const std::map<int32_t, QMap<QString, QString>> recorded = step.archives.records;
    // By now both texts have changed. Recording again under the same undo ID would store "moved
    // too" as the state to return to, so the first record has to stand.
    ASSERT_TRUE(SetUndoSingle(gesture, kUndoElement, kUndoNameMoveZidir, second->guid()));
    ASSERT_TRUE(SetUndoSingle(gesture, kUndoElement, kUndoNameMoveZidir, page->guid()));
    EXPECT_TRUE(topStep().archives.records == recorded);
    EXPECT_EQ(notebook->undoManager()->inUseCount(), 1u);

    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(cover->text, QStringLiteral("cover note"));
    EXPECT_EQ(second->text, QStringLiteral("second"));
    // The gesture used a single step, so nothing is left for a second undo.
    EXPECT_FALSE(UndoEdit(*notebook));
    ASSERT_TRUE(RedoEdit(*notebook));
    EXPECT_EQ(cover->text, QStringLiteral("moved"));
    EXPECT_EQ(second->text, QStringLiteral("moved too"));
}

// The stack keeps 25 steps: the oldest change can no longer be undone.
TEST_F(UndoTest, TwentyFiveStepsKept)
{
    // Each step records the name before its change: step 1 holds "First", step 2 holds "1" and
    // step 26 holds "25". Keeping 25 drops step 1, so undoing all the rest ends at "1", and 25
    // redos lead back to "26".
    for (int change = 1; change <= 26; ++change) {
        ASSERT_TRUE(SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameRenameSection, first->guid()));
        first->setName(QString::number(change));
    }
    int undone = 0;
    while (UndoEdit(*notebook))
        ++undone;
    EXPECT_EQ(undone, 25);
    EXPECT_EQ(first->name(), QStringLiteral("1"));
    for (int redone = 0; redone < 25; ++redone)
        ASSERT_TRUE(RedoEdit(*notebook));
    EXPECT_EQ(first->name(), QStringLiteral("26"));
    EXPECT_FALSE(RedoEdit(*notebook));
}

// A step that cannot be opened or read back leaves no wrong step behind: the
// stack is emptied and the elements stay as they are.
TEST_F(UndoTest, FailuresClearTheStack)
{
    ASSERT_TRUE(SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameRenameSection, first->guid()));
    // An empty list, or a single unknown GUID, is refused without touching the stack, so the
    // rename step survives both calls.
    EXPECT_FALSE(SetUndoMultiple(NIL_UNDO_ID, kUndoElement, kUndoNameMoveZidir, {}));
    EXPECT_FALSE(SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameMoveZidir, QStringLiteral("not here")));
    EXPECT_TRUE(notebook->undoManager()->isUndoAvailable());
    // Here a known GUID precedes the unknown one. The call fails too, but this time the earlier
    // rename step is lost with the rest of the stack.
    EXPECT_FALSE(SetUndoMultiple(NIL_UNDO_ID, kUndoElement, kUndoNameMoveZidir,
                                 {first->guid(), QStringLiteral("not here")}));
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());

    // A deleted note whose kind cannot be made again.
    const std::shared_ptr<NBElement> page = first->children().front();
    ASSERT_TRUE(SetUndoSingle(NIL_UNDO_ID, kUndoWithParent, kUndoNameDeleteZidir, page->children().front()->guid()));
    // Alters the stored record so that UndoMaker refuses the kind and returns null. The note is
    // then removed below, which forces undo to ask for a new one.
    topStep().archives.records[kElementNote].first().replace(QStringLiteral("type=\"9\""), QStringLiteral("type=\"99\""));
    notebook->unregisterGuid(page->children().front()->guid());
    page->children().clear();
    // Renamed after the step was opened. If the failed undo had restored the section anyway, the
    // name would be "First" again.
    first->setName(QStringLiteral("kept"));
    EXPECT_FALSE(UndoEdit(*notebook));
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
    EXPECT_FALSE(notebook->undoInProgress());
    EXPECT_EQ(first->name(), QStringLiteral("kept"));
}

// A step withdrawn because its change could not be made leaves the one before.
TEST_F(UndoTest, PoppedStepIsGone)
{
    ASSERT_TRUE(SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameRenameSection, first->guid()));
    first->setName(QStringLiteral("Renamed"));
    ASSERT_TRUE(SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameAddSection, notebook->guid()));
    // Drops the step just opened without applying it. The undo that follows therefore reaches the
    // rename step and gives back "First".
    notebook->popUndo();
    EXPECT_EQ(notebook->undoManager()->inUseCount(), 1u);
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(first->name(), QStringLiteral("First"));
}
