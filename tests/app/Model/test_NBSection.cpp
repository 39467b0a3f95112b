/*
 * Builds sections in a test notebook, writes them out as XML records and either compares the text
 * line by line or reads it into another notebook. The stored records lie in storage.records by
 * GUID, so a test can store a section, alter or remove a record and then read it back to see how
 * damage is met. One SaveInfo carries the mode and the current password through a save, and its
 * state afterwards is checked too. Other tests assign colours, move and copy pages between
 * sections with and without passwords, and gather tags.
 */
#include "SectionFixture.h"

#include "Model/NBPlaceholderNotes.h"
#include "Model/NBTagManager.h"
#include "Model/NBTextNote.h"

#include <algorithm>

namespace NBSectionTests {

namespace {

const QString kSection = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-00000000000A");
const QString kOther = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-00000000000B");
const QString kPage = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000000A1");

// Adds to SectionTest a section with fixed values and the text expected for its page. travel() and
// pageLines() belong together: a value changed in one must be changed in the other and in the
// expected section lines.
class SectionRecordTest : public SectionTest
{
protected:
    // A section with its own password holding one page.
    std::shared_ptr<NBSection> travel()
    {
        std::shared_ptr<NBSection> section = addSection(kSection, QStringLiteral("Travel"));
        section->setPassword(hash);
        section->setPasswordUnlocked(true);
        section->setPasswordHint(QStringLiteral("usual"));
        section->setCreationTime(100);
        section->setModificationTime(200);
        section->setRemarks(QStringLiteral("r"));
        // A colour of its own is written as index 9 with its first three components, {10, 20, 30};
        // the fourth, 100, does not appear in the record.
        section->changeColor(Kolor(10, 20, 30, 100), 0);
        section->setClosed(true);
        section->setNoPrint(true);
        section->setConflict(true);
        // The page's times and modifier are set by hand after it is made, so that the expected
        // text can hold fixed values instead of the clock's.
        std::shared_ptr<NBPage> page = section->createPage(kPage, QStringLiteral("Day 1"), true);
        page->setSize(QSizeF(468, 648));
        page->setPageTime(300);
        page->setCreationTime(300);
        page->setModificationTime(400);
        page->setModifier(QStringLiteral("Ann"));
        return section;
    }

    // The lines expected for the page made by travel(). The title is passed in as it should stand
    // in the record, so enciphered when a password applies, and notebookLine tells whether the
    // page names its notebook.
    QStringList pageLines(const QString &indent, const QString &title, bool notebookLine)
    {
        QStringList lines{QStringLiteral("<page id=\"%1\">").arg(kPage)};
        if (notebookLine)
            lines << QStringLiteral("\t<notebook>%1</notebook>").arg(kNotebookGuid);
        lines << QStringLiteral("\t<title>%1</title>").arg(title) << QStringLiteral("\t<date>300</date>")
              << QStringLiteral("\t<created>300</created>") << QStringLiteral("\t<modified>400</modified>")
              << QStringLiteral("\t<modifiedBy>Ann</modifiedBy>") << QStringLiteral("\t<size>{468, 648}</size>")
              << QStringLiteral("\t<zoom>100</zoom>") << QStringLiteral("\t<zidir></zidir>")
              << QStringLiteral("</page>");
        // The indent goes before the tabs the lines already have, so the page's inner structure
        // stays whatever depth it is nested at.
        for (QString &line : lines)
            line.prepend(indent);
        return lines;
    }

    const QString hash = HashPassword(QStringLiteral("secret")).value();
};

} // namespace

TEST_F(SectionRecordTest, RecordInEveryForm)
{
    const std::shared_ptr<NBSection> section = travel();
    // These expected values come from calls separate from the save itself. They match because
    // enciphering the same text under the same hash gives the same result each time.
    const QString stored = EncipherStoredHash(hash).value();
    const QString title = EncipherWithHash(QStringLiteral("Day 1"), hash).value();
    const QString user = CurrentUserFullName();
    // The lines common to the four forms. They differ here in the notebook line alone, which the
    // undo form leaves out.
    const auto head = [&](bool notebookLine) {
        QStringList lines{QStringLiteral("<section version=\"5\" id=\"%1\">").arg(kSection),
                          QStringLiteral("\t<zidir_ver>7.1</zidir_ver>")};
        if (notebookLine)
            lines << QStringLiteral("\t<notebook>%1</notebook>").arg(kNotebookGuid);
        // Its own password leaves the section's name readable.
        lines << QStringLiteral("\t<closed>1</closed>") << QStringLiteral("\t<name>Travel</name>")
              << QStringLiteral("\t<ev>1</ev>") << QStringLiteral("\t<password>%1</password>").arg(stored)
              << QStringLiteral("\t<hint>usual</hint>") << QStringLiteral("\t<created>100</created>")
              << QStringLiteral("\t<modified>200</modified>")
              << QStringLiteral("\t<modifiedBy>%1</modifiedBy>").arg(user) << QStringLiteral("\t<rem>r</rem>")
              << QStringLiteral("\t<color>9</color>") << QStringLiteral("\t<customColor>{10, 20, 30}</customColor>")
              << QStringLiteral("\t<noprint>1</noprint>");
        return lines;
    };
    // Kept out of head() because the clipboard form lacks it; where it is written, it stands
    // between the section's own values and the page list.
    const QString conflict = QStringLiteral("\t<conflict>1</conflict>");

    // The notebook file: pages by GUID.
    EXPECT_EQ(storeRecord(*section),
              RecordLines(head(true) + QStringList{conflict, QStringLiteral("\t<pages>"),
                                                   QStringLiteral("\t\t<child>%1</child>").arg(kPage),
                                                   QStringLiteral("\t</pages>"), QStringLiteral("</section>")}));
    // Undo: no notebook, "children".
    EXPECT_EQ(section->archiveForUndo().value(),
              RecordLines(head(false) + QStringList{conflict, QStringLiteral("\t<children>"),
                                                    QStringLiteral("\t\t<child>%1</child>").arg(kPage),
                                                    QStringLiteral("\t</children>"), QStringLiteral("</section>")}));
    // The clipboard: full pages, no conflict mark.
    EXPECT_EQ(section->archive().value(),
              RecordLines(QStringList{QStringLiteral("<archive version=\"7.1\">"), QStringLiteral("\t<sections>")} +
                          [&] {
                              QStringList lines = head(true) + QStringList{QStringLiteral("\t<pages>")} +
                                                  pageLines(QStringLiteral("\t\t"), title, true) +
                                                  QStringList{QStringLiteral("\t</pages>"),
                                                              QStringLiteral("</section>")};
                              // The section lies two levels deep in the archive. Its page lines
                              // already carry two tabs, so the page tag ends up behind four.
                              for (QString &line : lines)
                                  line.prepend(QStringLiteral("\t\t"));
                              return lines;
                          }() +
                          QStringList{QStringLiteral("\t</sections>"), QStringLiteral("</archive>")}));
    // The whole file in one record: full pages, the conflict mark kept.
    SaveInfo full;
    // In this form the nested page does not name its notebook, while the section still does; in
    // the clipboard form both do.
    SetupSaveInfo(full, notebook.get(), kSaveModeFull, false);
    BWXmlEncoder encoder;
    ASSERT_TRUE(section->saveToXml(encoder, full));
    EXPECT_EQ(encoder.xml(), RecordLines(head(true) + QStringList{conflict, QStringLiteral("\t<pages>")} +
                                         pageLines(QStringLiteral("\t\t"), title, false) +
                                         QStringList{QStringLiteral("\t</pages>"), QStringLiteral("</section>")}));
    // The page title was enciphered with the section's password, yet none may remain in the
    // SaveInfo, since the same object goes on to the next section.
    EXPECT_TRUE(full.password.isEmpty());
}

TEST_F(SectionRecordTest, PasswordsApplyToTheirOwnSubtreeOnly)
{
    // The local variable hides the method of the same name, hence this->.
    const std::shared_ptr<NBSection> travel = this->travel();
    const std::shared_ptr<NBSection> plain = addSection(kOther, QStringLiteral("Plain"));
    plain->createPage(QString(), QStringLiteral("Open page"), true);

    // One whole-file save: the next section starts without the password.
    SaveInfo full;
    // Both sections are saved with this one SaveInfo, the one with a password first, so a password
    // left behind would show in the second record.
    SetupSaveInfo(full, notebook.get(), kSaveModeFull, false);
    BWXmlEncoder first;
    travel->saveToXml(first, full);
    BWXmlEncoder second;
    plain->saveToXml(second, full);
    EXPECT_FALSE(first.xml().contains(QStringLiteral("Day 1")));
    EXPECT_TRUE(second.xml().contains(QStringLiteral("<title>Open page</title>")));
    EXPECT_FALSE(second.xml().contains(QStringLiteral("<password>")));

    // In a notebook with a password, section names are enciphered with it
    // and a section's own password is not written.
    const QString notebookHash = HashPassword(QStringLiteral("other")).value();
    // From here on the notebook has a password, which also covers a section that has none of its
    // own.
    notebook->setPassword(notebookHash);
    const QString record = storeRecord(*plain);
    EXPECT_TRUE(record.contains(
        QStringLiteral("<name>%1</name>").arg(EncipherWithHash(QStringLiteral("Plain"), notebookHash).value())));
    // A whole-file save carries the notebook's password: the section's own is not written.
    SaveInfo underNotebook;
    SetupSaveInfo(underNotebook, notebook.get(), kSaveModeFull, false);
    underNotebook.password = notebookHash;
    BWXmlEncoder encoder;
    travel->saveToXml(encoder, underNotebook);
    EXPECT_FALSE(encoder.xml().contains(QStringLiteral("<password>")));
    // The password that was there before the section must be there after it: the notebook's hash
    // here, an empty one when the notebook has none.
    EXPECT_EQ(underNotebook.password, notebookHash);
}

TEST_F(SectionRecordTest, RecordsReadBack)
{
    const std::shared_ptr<NBSection> section = travel();
    // The lock and the template are set here and not in travel(), because the exact text expected
    // in RecordInEveryForm has no lines for them.
    section->setUserLocked(true);
    section->setDefaultTemplateGuid(QStringLiteral("TEMPLATE"));
    store(*section);
    std::shared_ptr<NBNotebook> other;
    const std::shared_ptr<NBSection> read = readBack(kSection, other);
    ASSERT_TRUE(read);
    // Filling in the values from a record must not count as a change to the section.
    EXPECT_FALSE(read->dirty());
    EXPECT_EQ(read->name(), QStringLiteral("Travel"));
    EXPECT_EQ(read->password(), hash);
    EXPECT_EQ(read->passwordHint(), QStringLiteral("usual"));
    EXPECT_EQ(read->colorIndex(), kSectionColorCustom);
    // The record holds three components, and the fourth comes back as 100.
    EXPECT_EQ(read->kolor(), Kolor(10, 20, 30, 100));
    EXPECT_TRUE(read->isClosed());
    EXPECT_TRUE(read->noPrint());
    EXPECT_TRUE(read->userLocked());
    EXPECT_TRUE(read->conflict());
    EXPECT_EQ(read->defaultTemplateGuid(), QStringLiteral("TEMPLATE"));
    EXPECT_EQ(read->remarks(), QStringLiteral("r"));
    ASSERT_EQ(read->pages().size(), 1u);
    // The page title was enciphered with the section's own password.
    EXPECT_EQ(read->pages()[0]->name(), QStringLiteral("Day 1"));
    EXPECT_EQ(read->pages()[0]->guid(), kPage);
    // Looking up the GUID in the notebook that was read into must give the very object in the
    // section's page list, not a second one.
    EXPECT_EQ(other->elementForGuid(kPage, kElementPage), read->pages()[0]);
}

TEST_F(SectionRecordTest, DamagedRecordsFailOrDropWhatIsMissing)
{
    const std::shared_ptr<NBSection> section = travel();
    section->createPage(QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000000A2"), QStringLiteral("Gone"), true);
    store(*section);
    // The section's record still lists this page, but its own record is gone. Reading then drops
    // the page, logs it and keeps the rest of the section.
    storage.records.remove(QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000000A2"));
    std::shared_ptr<NBNotebook> other;
    std::shared_ptr<NBSection> read = readBack(kSection, other);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pages().size(), 1u);
    EXPECT_TRUE(log.records().join(u'\n').contains(
        QStringLiteral("Page 5E6F7A8B-9C0D-4E1F-8A2B-0000000000A2 can't be loaded in %1").arg(kSection)));

    const QString record = storage.records.value(kSection);
    // Each entry spoils one thing in a copy of the good record, since replace() changes the string
    // it is called on. Unlike a page whose record is merely absent, a page entry that is itself
    // malformed makes the whole section fail.
    const struct {
        const char *what;
        QString record;
    } damaged[] = {
        {"another id", QString(record).replace(QStringLiteral("id=\"%1\"").arg(kSection), QStringLiteral("id=\"X\""))},
        {"a later version", QString(record).replace(QStringLiteral("version=\"5\""), QStringLiteral("version=\"6\""))},
        {"another notebook", QString(record).replace(kNotebookGuid, QStringLiteral("OTHER"))},
        {"cut short", record.left(record.indexOf(QStringLiteral("<pages>")))},
        {"a page that cannot be read",
         QString(record).replace(QStringLiteral("<child>%1</child>").arg(kPage), QStringLiteral("<page/>"))},
    };
    // Every altered text is stored under the same GUID in place of the one before, so the cases do
    // not add up.
    for (const auto &[what, text] : damaged) {
        SCOPED_TRACE(what);
        storage.records.insert(kSection, text);
        EXPECT_FALSE(readBack(kSection, other));
    }
}

TEST_F(SectionRecordTest, Colours)
{
    // Automatic colours: the palette colour used least, the lowest of equals.
    const struct {
        // For {0, 0, 1}, colour 0 is used twice, 1 once and 2 not at all, so 2 is taken. With 0 to
        // 7 used once each, all eight are equal and the lowest, 0, wins. In {9, 1, -1} the 9
        // counts for 0, which leaves 2 as the lowest unused; the -1 does not take it.
        std::vector<int64_t> others;
        int64_t assigned;
    } automatic[] = {
        {{0, 0, 1}, 2},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 0},
        {{}, 0},
        {{9, 1, -1}, 2},  // a custom colour counts as the first
    };
    for (const auto &[others, assigned] : automatic) {
        auto owner = std::make_shared<NBNotebook>(kNotebookGuid);
        for (const int64_t index : others) {
            auto other = std::make_shared<NBSection>();
            other->setColorIndex(index);
            owner->children().push_back(other);
        }
        auto section = std::make_shared<NBSection>();
        // The section knows its notebook but is not in the notebook's children, so its own colour
        // is not among those counted.
        section->setParent(owner);
        section->assignColor();
        EXPECT_EQ(section->colorIndex(), assigned);
    }
    // These options are shared by everything in the process, so they are put back to their
    // defaults as soon as the colour is assigned. With them set, the index and the colour are
    // taken from them, and no notebook is needed.
    SectionColorOptions() = {3, Kolor(1, 2, 3, 100)};
    auto chosen = std::make_shared<NBSection>();
    chosen->assignColor();
    SectionColorOptions() = {};
    EXPECT_EQ(chosen->colorIndex(), 3);
    EXPECT_EQ(chosen->kolor(), Kolor(1, 2, 3, 100));

    // A stored colour out of range reads as 0 with one assertion.
    const std::shared_ptr<NBSection> section = addSection(kSection, QStringLiteral("Colour"));
    section->createPage(QString(), QStringLiteral("p"), true);
    store(*section);
    const QString record = storage.records.value(kSection);
    // The palette ends at 7, and 9 stands for a custom colour, so 8 and -2 are out of range. A 9
    // without a custom colour beside it is accepted and leaves kNoKolor.
    for (const auto &[stored, index, kolor, bad] :
         {std::tuple{"8", 0, kNoKolor, true}, {"-2", 0, kNoKolor, true}, {"9", 9, kNoKolor, false},
          {"7", 7, kNoKolor, false}}) {
        SCOPED_TRACE(stored);
        // The assertions are counted for each reading, so those of the round before must go.
        log.clear();
        // A section that was given no colour is written with -1, which is the text replaced here.
        storage.records.insert(kSection, QString(record).replace(QStringLiteral("<color>-1</color>"),
                                                                 QStringLiteral("<color>%1</color>").arg(stored)));
        std::shared_ptr<NBNotebook> other;
        const std::shared_ptr<NBSection> read = readBack(kSection, other);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->colorIndex(), index);
        EXPECT_EQ(read->kolor(), kolor);
        EXPECT_EQ(log.assertions().count(QStringLiteral("Bad color")), bad ? 1 : 0);
    }
}

TEST_F(SectionRecordTest, AnEmptyPageListGetsOnePage)
{
    const std::shared_ptr<NBSection> section = addSection(kSection, QStringLiteral("Empty"));
    QString record = storeRecord(*section);
    // The section was written without pages. Its empty list is turned into the self-closing form,
    // which must also read as an empty list and not as a damaged record.
    storage.records.insert(kSection, record.replace(QStringLiteral("<pages></pages>"), QStringLiteral("<pages/>")));
    std::shared_ptr<NBNotebook> other;
    const std::shared_ptr<NBSection> read = readBack(kSection, other);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->pages().size(), 1u);
    // The page made on reading is a full one, with a default name, a size and a title note.
    EXPECT_EQ(read->pages()[0]->name(), QStringLiteral("Untitled"));
    EXPECT_EQ(read->pages()[0]->size(), QSizeF(468, 648));
    EXPECT_TRUE(read->pages()[0]->titleNote());
}

namespace {

// Tag records whose lists can be written but, when failing is set, not read:
// a page archive holding tags then fails to load.
class FailingTagRecords : public NBTagRecords
{
public:
    // The object registers itself while it lives and leaves no registration behind, so one must be
    // gone before the next is made. In the loop below, each round's object ends with its round.
    FailingTagRecords() { SetTagRecords(this); }
    ~FailingTagRecords() override { SetTagRecords(nullptr); }
    void saveTags(const QSet<QString> &guids, BWXmlEncoder &encoder) override
    {
        encoder.openTag(QStringLiteral("tags"));
        for (const QString &guid : guids)
            encoder.addTag(QStringLiteral("tag"), guid);
        encoder.closeTag(QStringLiteral("tags"));
    }
    bool readTags(BWXmlDecoder &decoder) override
    {
        // The list is stepped over even when the answer will be a failure, so the failure comes
        // from the result and not from a decoder left in the middle of the list.
        if (!decoder.endTag())
            decoder.skipTag();
        return !failing;
    }
    // Can be changed at any time, so a test may first copy a page successfully and then make
    // reading fail.
    bool failing = false;
};

} // namespace

TEST_F(SectionRecordTest, MovedPagesEndInExactlyOnePlace)
{
    // A page from a section with a password is carried over through an archive that has to be read
    // again. If that fails, the move must not happen, and the page stays in its old section.
    const struct {
        bool sourcePassword;
        bool targetPassword;
        bool loadFails;
        bool moved;
    } cases[] = {
        {false, false, false, true}, {false, false, true, true},  // moved as it is: nothing to read
        {true, false, false, true},  {true, true, false, true},   {false, true, false, true},
        {true, false, true, false},  {true, true, true, false},
    };
    for (const auto &[sourcePassword, targetPassword, loadFails, moved] : cases) {
        SCOPED_TRACE(testing::Message() << sourcePassword << targetPassword << loadFails);
        // The same GUIDs are used in every round, so each starts with a new notebook, which needs
        // the storage attached again.
        notebook = std::make_shared<NBNotebook>(kNotebookGuid);
        notebook->setStorage(&storage);
        FailingTagRecords tags;
        tags.failing = loadFails;
        const std::shared_ptr<NBSection> source = addSection(kSection, QStringLiteral("From"));
        const std::shared_ptr<NBSection> target = addSection(kOther, QStringLiteral("To"));
        if (sourcePassword)
            source->setPassword(hash);
        if (targetPassword)
            target->setPassword(HashPassword(QStringLiteral("other")).value());
        // A second page in the source lets the other one be moved; the only page of a section
        // would be copied instead.
        source->createPage(QString(), QStringLiteral("Stays"), true);
        const std::shared_ptr<NBPage> page = source->createPage(kPage, QStringLiteral("Moves"), true);
        const std::shared_ptr<NBNote> note = page->createNote(QString(), kNoteTypeText);
        // Without a tag the archive would hold no tag list, and setting failing would have no
        // effect.
        note->setTagGuid(QStringLiteral("TAG"));
        target->createPage(QString(), QStringLiteral("There"), true);

        // The 0 places the page at the front of the target, and false asks for a move rather than
        // a copy.
        const std::shared_ptr<NBPage> result = target->copyPage(page, 0, false);
        EXPECT_EQ(result != nullptr, moved);
        // Counts the matches instead of looking for one, so a page entered twice shows as well.
        // The sum over both sections must be 1, neither lost nor doubled.
        const auto holds = [](const NBSection &section) {
            return std::count_if(section.children().cbegin(), section.children().cend(),
                                 [](const auto &child) { return child->guid() == kPage; });
        };
        EXPECT_EQ(holds(*source) + holds(*target), 1);
        EXPECT_EQ(holds(*target), moved ? 1 : 0);
        // The page may arrive as a new object, so it is looked up by GUID and not compared with
        // the old pointer. The notebook must know the one that sits in the section it ended in.
        const auto registered = std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(kPage, kElementPage));
        ASSERT_TRUE(registered);
        EXPECT_EQ(registered->parent(), moved ? target : source);
        if (moved) {
            EXPECT_EQ(target->pages().front()->guid(), kPage);
        }
        // The note goes with its page under its GUID.
        const auto registeredNote = notebook->elementForGuid(note->guid(), kElementNote);
        ASSERT_TRUE(registeredNote);
        EXPECT_EQ(registeredNote->parent(), registered);
        EXPECT_EQ(registered->name(), QStringLiteral("Moves"));
    }
}

TEST_F(SectionRecordTest, PagesCopiedOrPastedThatCannotBeReadLeaveNothing)
{
    FailingTagRecords tags;
    const std::shared_ptr<NBSection> section = addSection(kSection, QStringLiteral("Only"));
    const std::shared_ptr<NBPage> page = section->createPage(kPage, QStringLiteral("Only page"), true);
    page->createNote(QString(), kNoteTypeText)->setTagGuid(QStringLiteral("TAG"));
    // Taken before any copying, to find elements left registered by an attempt that failed.
    const qsizetype registered = notebook->repository().size();

    // The only page of its section is copied, not moved.
    const std::shared_ptr<NBPage> copy = section->copyPage(page, 0, false);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->guid(), kPage);
    EXPECT_EQ(section->pages().size(), 2u);
    EXPECT_EQ(section->pages().front(), copy);

    // Set only after the copy above has worked. The archive can still be written, since only
    // reading the tags fails.
    tags.failing = true;
    const std::optional<QString> archive = page->archive();
    ASSERT_TRUE(archive);
    EXPECT_FALSE(section->loadPageFromArchive(*archive, kArchiveSourceClipboard));
    EXPECT_FALSE(section->copyPage(page, 0, true));
    EXPECT_EQ(section->pages().size(), 2u);
    // The successful copy added two elements, the page and its note; the two failed attempts must
    // have added none.
    EXPECT_EQ(notebook->repository().size(), registered + 2);
}

TEST_F(SectionRecordTest, UnreadableZidirAreKeptAsTheyWere)
{
    const std::shared_ptr<NBSection> section = addSection(kSection, QStringLiteral("Kept"));
    const std::shared_ptr<NBPage> first = section->createPage(kPage, QStringLiteral("First"), true);
    const std::shared_ptr<NBPage> second = section->createPage(QString(), QStringLiteral("Second"), true);
    const std::shared_ptr<NBNote> text = first->createNote(QString(), kNoteTypeText);
    text->setFrame(QRectF(45, 80, 300, 120));
    const QString unknown = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000000C1");
    const QString damaged = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000000C2");
    const QString unknownOnSecond = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000000C3");
    // A placeholder in the page's children makes the page's record list its GUID, though no real
    // note of such a kind can be made here.
    for (const auto &[page, guid] : {std::pair{first, unknown}, {first, damaged}, {second, unknownOnSecond}}) {
        auto placeholder = std::make_shared<NBNotePlaceholder>(guid);
        placeholder->setParent(page);
        page->children().push_back(placeholder);
    }
    store(*section);
    const QString unknownRecord = RecordLines({QStringLiteral("<note id=\"%1\">").arg(unknown),
                                               QStringLiteral("\t<type>hologram</type>"),
                                               QStringLiteral("\t<frame>{{1, 2}, {3, 4}}</frame>"),
                                               QStringLiteral("\t<data id=\"D1\" file=\"D1.holo\"/>"),
                                               QStringLiteral("</note>")});
    // No "id", an odd frame, and the record cut off inside its data.
    const QString damagedRecord = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<note>\n"
                                                 "\t<type>image</type>\n\t<frame>{{x}}</frame>\n\t<data id=\"D2\">");
    // Put in after store(), so that nothing written there can replace these texts.
    storage.records.insert(unknown, unknownRecord);
    storage.records.insert(damaged, damagedRecord);
    storage.records.insert(unknownOnSecond, QString(unknownRecord).replace(unknown, unknownOnSecond));
    // A copy of its own, which later changes to the storage do not reach.
    const QMap<QString, QString> before = storage.records;

    std::shared_ptr<NBNotebook> other;
    const std::shared_ptr<NBSection> read = readBack(kSection, other);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->pages().size(), 2u);
    const std::shared_ptr<NBPage> page = read->pages()[0];
    ASSERT_EQ(page->children().size(), 3u);
    EXPECT_TRUE(dynamic_cast<NBTextNote *>(page->children()[0].get()));
    EXPECT_TRUE(dynamic_cast<NBOpaqueNote *>(page->children()[1].get()));
    EXPECT_TRUE(dynamic_cast<NBOpaqueNote *>(page->children()[2].get()));
    // The user hears of it once.
    EXPECT_EQ(alerts.alerts.size(), 1u);

    // A whole-file save writes every record back byte for byte.
    SaveInfo full;
    SetupSaveInfo(full, other.get(), kSaveModeFull, false);
    // With this set, a whole-file save writes elements in the form they have in storage, with
    // children listed by GUID, so the text can be compared with the stored records. Without it,
    // pages are nested in their section, as RecordInEveryForm expects.
    full.storeForm = true;
    const std::shared_ptr<NBElement> records[] = {read, page, read->pages()[1]};
    for (const std::shared_ptr<NBElement> &element : records) {
        BWXmlEncoder encoder;
        element->saveToXml(encoder, full);
        EXPECT_EQ(encoder.xml(), before.value(element->guid()));
    }
    for (const auto &note : page->children()) {
        SCOPED_TRACE(note->guid().toStdString());
        BWXmlEncoder encoder;
        ASSERT_TRUE(note->saveToXml(encoder, full));
        // A GUID absent from the map gives an empty string, which an empty record would equal;
        // this check keeps the comparison below from passing that way.
        EXPECT_FALSE(encoder.isEmpty());
        EXPECT_EQ(encoder.xml(), before.value(note->guid()));
    }
}

// Records carry the custom tags used below them; built-in tags are every
// installation's own and never listed.
TEST_F(SectionRecordTest, BuiltInTagsAreNotListedWithTheCustomOnes)
{
    const std::shared_ptr<NBSection> section = addSection(kSection, QStringLiteral("Tagged"));
    const std::shared_ptr<NBPage> first = section->createPage(kPage, QStringLiteral("First"), true);
    const std::shared_ptr<NBPage> second = section->createPage(QString(), QStringLiteral("Second"), true);
    const QString tags[] = {QStringLiteral("CUSTOM-A"), NBTagManager::defaultTagForIndex(0).value(), QString(),
                            NBTagManager::defaultTagForIndex(8).value(), QStringLiteral("CUSTOM-B")};
    // Even positions go to the first page and odd ones to the second: the first gets both custom
    // tags and the empty one, the second gets built-in tags alone.
    for (size_t index = 0; index < std::size(tags); ++index)
        (index % 2 ? second : first)->createNote(QString(), kNoteTypeText)->setTagGuid(tags[index]);

    QSet<QString> guids;
    section->updateCustomTagGuids(guids);
    EXPECT_EQ(guids, (QSet<QString>{QStringLiteral("CUSTOM-A"), QStringLiteral("CUSTOM-B")}));
    // Emptied so that the custom tags gathered from the whole section are not mistaken for the
    // second page's.
    guids.clear();
    second->updateCustomTagGuids(guids);
    EXPECT_TRUE(guids.isEmpty());
}

} // namespace NBSectionTests
