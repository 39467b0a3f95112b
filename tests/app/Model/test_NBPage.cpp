/*
 * Checks how a page is written to its XML record and read back, and how it behaves when it is
 * edited, copied, pasted, moved or locked. The tests start from a page with fixed times, change
 * it, then compare the exact record text or the state that results. Records come back through a
 * helper that hangs the new page under the section made with the first page, so that page has to
 * be built first. The page starts out not ready, and edits do not mark it dirty until a test makes
 * it ready.
 */
#include "SectionFixture.h"
#include "ScopedCoreApplication.h"

#include "Model/NBPlaceholderNotes.h"
#include "NotificationCenter.h"
#include "bwMeasure.h"

#include <cstdint>

namespace NBPageTests {

namespace {

const QString kSection = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-00000000001A");
const QString kPage = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000001A1");
const QString kLaterSection = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-00000000001B");

class PageTest : public SectionTest
{
protected:
    // Sets the section as well as making the page. The fixed times and modifier appear word for
    // word in the expected records, so changing 300, 400 or "Ann" here breaks those lists too.
    std::shared_ptr<NBPage> plainPage()
    {
        section = addSection(kSection, QStringLiteral("S"));
        std::shared_ptr<NBPage> page = section->createPage(kPage, QString(), true);
        page->setPageTime(300);
        page->setCreationTime(300);
        page->setModificationTime(400);
        page->setModifier(QStringLiteral("Ann"));
        return page;
    }

    // Parses a record into a fresh page, not the one that wrote it, so nothing can pass by being
    // left over. The parent is set before loading. A failed load is reported without stopping the
    // test, and the page is still returned for the caller's own checks.
    std::shared_ptr<NBPage> reread(const QString &record)
    {
        const std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(record);
        auto page = std::make_shared<NBPage>();
        page->setParent(section);
        OpenInfo openInfo;
        openInfo.notebook = notebook.get();
        // A null decoder ends the condition early, so it counts as a failed load and is not
        // dereferenced.
        EXPECT_TRUE(decoder && page->loadFromXml(*decoder, openInfo));
        return page;
    }

    // Filled by plainPage(); reread() uses it as the parent, so it is null until then.
    std::shared_ptr<NBSection> section;
};

} // namespace

TEST_F(PageTest, DefaultsAreNotWritten)
{
    const std::shared_ptr<NBPage> page = plainPage();
    // The record in its fixed order, split after the size because the optional lines belong
    // between the size and the zoom. An unnamed page is still written, as "Untitled".
    const QStringList head{QStringLiteral("<page id=\"%1\">").arg(kPage), QStringLiteral("\t<title>Untitled</title>"),
                           QStringLiteral("\t<date>300</date>"), QStringLiteral("\t<created>300</created>"),
                           QStringLiteral("\t<modified>400</modified>"),
                           QStringLiteral("\t<modifiedBy>Ann</modifiedBy>"),
                           QStringLiteral("\t<size>{0, 0}</size>")};
    const QStringList tail{QStringLiteral("\t<zoom>100</zoom>"), QStringLiteral("\t<zidir></zidir>"),
                           QStringLiteral("</page>")};
    EXPECT_EQ(storeRecord(*page), RecordLines(head + tail));

    // Opaque white is the page's own colour: neither taken nor written.
    NewPageOptions().backgroundKolor = Kolor(255, 255, 255, 100);
    page->setDefaultOptions();
    // The options are shared by whatever makes pages later, so they go back to their initial state
    // before the next check.
    NewPageOptions() = {};
    EXPECT_EQ(page->backgroundKolor(), kNoKolor);
    // The head list expects the size {0, 0}, so it is put back after the default options have been
    // applied.
    page->setSize(QSizeF(0, 0));

    // Each setting away from its default adds its own line, and reads back.
    const struct {
        const char *line;  // after the size
        std::function<void(NBPage &)> set;
    } settings[] = {
        {"\t<scroll>{10.5, 20}</scroll>", [](NBPage &p) { p.setScrollPosition(QPointF(10.5, 20)); }},
        {"\t<lastX>12</lastX>", [](NBPage &p) { p.setLastTextX(12.7); }},
        {"\t<indent>2</indent>", [](NBPage &p) { p.setIndent(2); }},
        {"\t<color>{255, 0, 0}</color>", [](NBPage &p) { p.setBackgroundKolor(Kolor(255, 0, 0, 100)); }},
        {"\t<color>{255, 255, 255, 50}</color>", [](NBPage &p) { p.setBackgroundKolor(Kolor(255, 255, 255, 50)); }},
        {"\t<nobkg>1</nobkg>", [](NBPage &p) { p.setSuppressPrintBackground(true); }},
        // Rule-line kinds are kept as stored, known or not.
        {"\t<ruleLine>12</ruleLine>", [](NBPage &p) { p.setRuleLine(12); }},
        {"\t<snapToGrid>1</snapToGrid>", [](NBPage &p) { p.setSnapToGrid(true); }},
        {"\t<txalign>1</txalign>", [](NBPage &p) { p.setAlignTextToGrid(true); }},
        {"\t<lock>1</lock>", [](NBPage &p) { p.setLocked(true); }},
        {"\t<noprint>1</noprint>", [](NBPage &p) { p.setNoPrint(true); }},
        {"\t<background id=\"BG\" file=\"BG.png\"/>\n\t<opacity>500</opacity>\n\t<tile>1</tile>",
         [](NBPage &p) {
             p.setBackground(QStringLiteral("BG"), QStringLiteral("BG.png"));
             p.setBackgroundOpacity(500);
             p.setTileBackground(true);
         }},
    };
    // The rows also fix how values are written: a last X of 12.7 is stored as 12, with the
    // fraction dropped, and a colour at 100 has three parts, while one at 50 gains a fourth. White
    // at 50 is written although opaque white counts as no colour.
    for (const auto &setting : settings) {
        SCOPED_TRACE(setting.line);
        // Each row changes its own copy, so settings do not pile up and the record holds just that
        // row's addition.
        const std::shared_ptr<NBPage> changed = std::dynamic_pointer_cast<NBPage>(page->copy());
        setting.set(*changed);
        const QString expected = RecordLines(head + QStringList{QString::fromUtf8(setting.line)} + tail);
        EXPECT_EQ(storeRecord(*changed), expected);
        // Writing the page read from the expected text must give that text again, which shows that
        // the reader took the setting and did not merely skip the line.
        EXPECT_EQ(storeRecord(*reread(expected)), expected);
    }
    // A zoom of 150 %, the template title, and the help notebook, which keeps no scroll position.
    page->setZoomValue(1.5);
    page->setTemplatePageTitle(QStringLiteral("Plan"));
    // Set so that the missing scroll line in the expected record comes from the help notebook's
    // GUID and not from a position still at its default.
    page->setScrollPosition(QPointF(1, 1));
    SaveInfo help;
    help.storeForm = true;
    help.notebookGuid = QString::fromLatin1(kHelpNotebookGuid);
    BWXmlEncoder encoder;
    page->saveToXml(encoder, help);
    QStringList lines = head;
    // Index 2 puts the template title straight after the title and before the date.
    lines.insert(2, QStringLiteral("\t<t_title>Plan</t_title>"));
    // Dropping the first tail line removes the zoom of 100, which the line for 150 replaces.
    EXPECT_EQ(encoder.xml(), RecordLines(lines + QStringList{QStringLiteral("\t<zoom>150</zoom>")} + tail.mid(1)));
}

TEST_F(PageTest, ZeroZoomIsRefused)
{
    const std::shared_ptr<NBPage> page = plainPage();
    // The refused value leaves the zoom at 1.0 and logs an assertion, so both effects are checked.
    page->setZoomValue(0);
    EXPECT_EQ(page->zoomValue(), 1.0);
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Zero zoom is a hang")));
}

TEST_F(PageTest, DirtyMarksClimbFromShownPagesOnly)
{
    const std::shared_ptr<NBPage> page = plainPage();
    // The qualified call runs the base class version directly, without an override's extra work.
    // Both parents are cleared first, or a mark left from building them would hide whether the
    // page's mark climbed.
    section->NBElement::setDirty(false);
    notebook->NBElement::setDirty(false);
    // The page is not ready yet, so the mark is dropped on the page itself and never reaches the
    // section.
    page->setDirty(true);
    EXPECT_FALSE(page->dirty());
    EXPECT_FALSE(section->dirty());
    page->setReady(true);
    page->setDirty(true);
    EXPECT_TRUE(page->dirty());
    // A mark that is taken also replaces the modifier "Ann" with the current user.
    EXPECT_EQ(page->modifier(), CurrentUserFullName());
    EXPECT_TRUE(section->dirty());
    EXPECT_TRUE(notebook->dirty());
}

// Two quick edits of a page tell the recent-edits history once, when idle.
TEST_F(PageTest, QuickEditsPostOnePageEditWhenIdle)
{
    // The notice is posted when idle, so an application has to exist for processEvents() to
    // deliver it.
    ScopedCoreApplication application;
    const std::shared_ptr<NBPage> page = plainPage();
    page->setReady(true);
    QStringList edited;
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("hfquilo.pageEdit"), notebook.get(),
                       [&](const platform::Notification &note) {
                           edited.append(note.userInfo.value(QStringLiteral("guid")).toString());
                       });
    page->setDirty(true);
    page->setDirty(true);
    // Nothing may arrive while the edits are still being made; the list fills only once events are
    // processed.
    EXPECT_TRUE(edited.isEmpty());
    QCoreApplication::processEvents();
    // The observer's lambda holds a reference to the local list, so it is removed before the test
    // ends and the list goes away.
    center.removeObserver(this);
    EXPECT_EQ(edited, QStringList{page->guid()});
}

TEST_F(PageTest, LockedZidirStayBehind)
{
    const std::shared_ptr<NBPage> page = plainPage();
    const bool locks[] = {false, true, false, true, true};
    std::vector<std::shared_ptr<NBNote>> made;
    for (const bool lock : locks) {
        made.push_back(page->createNote(QString(), kNoteTypeText));
        made.back()->setLocked(lock);
    }
    page->enforceBackground();
    // Locked notes come first, and each group keeps its own order: positions 1, 3, 4, then 0, 2.
    // Sorting without keeping that order would shuffle what overlaps what.
    const std::vector<std::shared_ptr<NBNote>> expected{made[1], made[3], made[4], made[0], made[2]};
    EXPECT_EQ(page->notes(), expected);
}

// A page's name is hidden only while a password hides it: the pages of a
// help notebook, a backup or a notebook locked by its user keep their names.
TEST_F(PageTest, OnlyAPasswordHidesAPagesName)
{
    const std::shared_ptr<NBPage> page = plainPage();
    page->setName(QStringLiteral("Plans"));
    for (const int32_t reason : {kLockReasonNone, kLockReasonBackupCopy, kLockReasonFileLocked, kLockReasonHelpNotebook,
                                 kLockReasonUserLocked, kLockReasonMissingFiles, kLockReasonNoPermission}) {
        notebook->setLockReason(reason);
        EXPECT_EQ(page->safeName(), QStringLiteral("Plans")) << reason;
    }
}

TEST_F(PageTest, OneTitleNotePerPage)
{
    const std::shared_ptr<NBPage> page = plainPage();
    const std::shared_ptr<NBNote> title = page->createNote(QString(), kNoteTypeTitle);
    // A second title note can be created and is also written, so the limit of one is applied on
    // reading, where the first in the record stays and the later one is dropped.
    page->createNote(QString(), kNoteTypeTitle);
    SaveInfo whole;
    BWXmlEncoder encoder;
    page->saveToXml(encoder, whole);
    EXPECT_EQ(encoder.xml().count(QStringLiteral("<type>title</type>")), 2);
    const std::shared_ptr<NBPage> read = reread(encoder.xml());
    // An assert, because the next line dereferences the title note.
    ASSERT_EQ(read->notes().size(), 1u);
    EXPECT_EQ(read->titleNote()->guid(), title->guid());
}

TEST_F(PageTest, PastedPagesTakeNewGuidsAndToday)
{
    const std::shared_ptr<NBPage> page = plainPage();
    page->setName(QStringLiteral("Copied"));
    const std::shared_ptr<NBNote> note = page->createNote(QString(), kNoteTypeText);
    // A time far in the past, like the page's 300, so the checks below can tell a renewed time
    // from a copied one. The allowance of 5 covers time passing while the test runs.
    note->setCreationTime(5);
    const std::shared_ptr<NBPage> pasted =
        section->loadPageFromArchive(page->archive().value(), kArchiveSourceClipboard);
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted->guid(), page->guid());
    EXPECT_EQ(pasted->name(), QStringLiteral("Copied"));
    ASSERT_EQ(pasted->notes().size(), 1u);
    EXPECT_NE(pasted->notes()[0]->guid(), note->guid());
    EXPECT_GE(pasted->notes()[0]->creationTime(), CurrentElementTime() - 5);
    EXPECT_GE(pasted->pageTime(), CurrentElementTime() - 5);
    // The pasted note must be found under its new GUID through the notebook, not just be present
    // in the page's list.
    EXPECT_EQ(notebook->elementForGuid(pasted->notes()[0]->guid(), kElementNote), pasted->notes()[0]);
    EXPECT_TRUE(storage.saved.contains(pasted->guid()));
}

TEST_F(PageTest, ZidirByGuidOrInFull)
{
    const std::shared_ptr<NBPage> page = plainPage();
    const std::shared_ptr<NBNote> note = page->createNote(QStringLiteral("NOTE"), kNoteTypeText);
    note->setCreationTime(1);
    note->setModificationTime(2);
    // Purged but still among the page's notes, so both records below have to leave it out
    // themselves.
    page->createNote(QStringLiteral("GONE"), kNoteTypeImage)->setPurge(true);
    const QStringList head{QStringLiteral("<page id=\"%1\">").arg(kPage), QStringLiteral("\t<title>Untitled</title>"),
                           QStringLiteral("\t<date>300</date>"), QStringLiteral("\t<created>300</created>"),
                           QStringLiteral("\t<modified>400</modified>"),
                           QStringLiteral("\t<modifiedBy>Ann</modifiedBy>"),
                           QStringLiteral("\t<size>{0, 0}</size>"), QStringLiteral("\t<zoom>100</zoom>")};
    // Undo: "children" by GUID, purged zidir left out.
    EXPECT_EQ(page->archiveForUndo().value(),
              RecordLines(head + QStringList{QStringLiteral("\t<children>"), QStringLiteral("\t\t<child>NOTE</child>"),
                                             QStringLiteral("\t</children>"), QStringLiteral("</page>")}));
    // Whole records nested, as in a whole-file save.
    SaveInfo full;
    // The full mode swaps the list of GUIDs for nested note records, each indented below the page;
    // the page's own lines stay the same in both forms.
    SetupSaveInfo(full, notebook.get(), kSaveModeFull, false);
    BWXmlEncoder encoder;
    ASSERT_TRUE(page->saveToXml(encoder, full));
    EXPECT_EQ(encoder.xml(),
              RecordLines(head + QStringList{QStringLiteral("\t<zidir>"), QStringLiteral("\t\t<note id=\"NOTE\">"),
                                             QStringLiteral("\t\t\t<type>text</type>"),
                                             QStringLiteral("\t\t\t<created>1</created>"),
                                             QStringLiteral("\t\t\t<modified>2</modified>"),
                                             QStringLiteral("\t\t\t<frame>{{0, 0}, {0, 0}}</frame>"),
                                             QStringLiteral("\t\t</note>"), QStringLiteral("\t</zidir>"),
                                             QStringLiteral("</page>")}));
}

// A copy of a page that shares its original's zidir gets zidir of its own of
// the same kinds and records; changing them leaves the original's alone.
TEST_F(PageTest, CopiedZidirBelongToTheCopy)
{
    const std::shared_ptr<NBPage> page = plainPage();
    const std::shared_ptr<NBNote> title = page->createNote(QString(), kNoteTypeTitle);
    const std::shared_ptr<NBNote> text = page->createNote(QString(), kNoteTypeText);
    text->setFrame(QRectF(10, 20, 300, 40));
    const auto copy = std::static_pointer_cast<NBPage>(page->copy());
    // After this both pages hold the very same note objects, the state that copyZidir() has to
    // undo.
    copy->children() = page->children();

    copy->copyZidir();
    const std::vector<std::shared_ptr<NBNote>> notes = copy->notes();
    ASSERT_EQ(notes.size(), 2u);
    // The GUIDs stay the same, unlike on pasting, so only the object pointers and parents show
    // that the notes are new.
    EXPECT_EQ(notes[0]->guid(), title->guid());
    EXPECT_EQ(notes[1]->guid(), text->guid());
    ASSERT_TRUE(copy->titleNote());
    // The copy's title note has to be switched over as well; left pointing at the old object,
    // edits to the copy's title would reach the original.
    EXPECT_NE(copy->titleNote(), title);
    for (const std::shared_ptr<NBNote> &note : notes)
        EXPECT_EQ(note->parent(), copy);
    EXPECT_EQ(notes[1]->frame(), text->frame());

    notes[1]->setFrame(QRectF(0, 0, 50, 50));
    EXPECT_EQ(text->frame(), QRectF(10, 20, 300, 40));
    EXPECT_EQ(text->parent(), page);
    EXPECT_EQ(page->notes(), (std::vector<std::shared_ptr<NBNote>>{title, text}));
}

// Only a page moved within the first section, whose first page is the
// cover, asks for the cover to be made again.
TEST_F(PageTest, MovedPagesInTheFirstSectionRenewTheCover)
{
    const struct {
        bool inFirst;
        bool moved;
        bool cover;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    // plainPage() adds its section first, which makes it the notebook's first section; the one
    // added next is the later one.
    const std::shared_ptr<NBPage> firstPage = plainPage();
    const std::shared_ptr<NBSection> later = addSection(kLaterSection, QStringLiteral("Later"));
    const std::shared_ptr<NBPage> laterPage = later->createPage(QString(), QString(), true);
    for (const auto &[inFirst, moved, cover] : cases) {
        SCOPED_TRACE(testing::Message() << inFirst << moved);
        // Cleared for every row, since the flag raised by the first row would otherwise still be
        // set in the others.
        notebook->setNeedCoverPage(false);
        (inFirst ? firstPage : laterPage)->pageMoved(moved);
        EXPECT_EQ(notebook->needCoverPage(), cover);
    }
}

// A page size read from a record is one the page view can show: a side that
// is negative or not a number takes the default page's, one beyond what a
// measure holds is cut to that.
TEST_F(PageTest, RecordedSizesAreReadWithinBounds)
{
    // The longest side a 32-bit measure can hold, in points. At 12,700 EMU to the point that is
    // about 169,093, so both 1e300 and 1e12 are cut to it, and so is infinity, while the 100
    // beside it is kept.
    const double largest = double(INT32_MAX) / kEmuPerPoint;
    const struct {
        const char *recorded;
        QSizeF read;
    } rows[] = {
        {"{500, 700.5}", QSizeF(500, 700.5)},
        {"{0, 0}", QSizeF(0, 0)},
        {"{1e300, 1e12}", QSizeF(largest, largest)},
        {"{inf, 100}", QSizeF(largest, 100)},
        {"{-1e300, -5}", kDefaultPageSize},
        {"{nan, -nan}", kDefaultPageSize},
    };
    const std::shared_ptr<NBPage> page = plainPage();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.recorded);
        const QString record = storeRecord(*page).replace(QStringLiteral("<size>{0, 0}</size>"),
                                                          QStringLiteral("<size>%1</size>").arg(row.recorded));
        // Guards the replacement: if the size line were written differently, nothing would be
        // replaced and the row would test the old size.
        ASSERT_TRUE(record.contains(QString::fromLatin1(row.recorded)));
        EXPECT_EQ(reread(record)->size(), row.read);
    }
}

} // namespace NBPageTests
