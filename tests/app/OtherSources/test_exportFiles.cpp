/*
 * Exports notebooks, sections and pages as folders and compares mostly whole trees, so a file too
 * many fails like a missing one. ExportFilesTest adds makers for drawings, links and notes with
 * files, and meetingPage, which supplies many of the tests with a notebook "Planning" whose first
 * page is "Meeting". After the names, the tests read contents back: shortcuts byte by byte, RTF
 * through unrtf, pictures through QImage. The last test saves, closes and reopens a notebook to
 * export a page whose children are still pending.
 */
#include "ExportFixture.h"

#include "ElementRecords.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBImageNote.h"
#include "Model/NBLinkNote.h"
#include "Model/NBMediaNote.h"
#include "Model/NBPDFNote.h"
#include "OtherSources/exportFiles.h"
#include "TestFiles.h"
#include "bwFileSupportCore.h"

// Pages, sections and notebooks written as folders of ordinary files.

namespace ExportFilesTests {

namespace {

class ExportFilesTest : public ExportTest
{
protected:
    static void addDrawing(NBPage &page, const QRectF &frame)
    {
        auto drawing = std::static_pointer_cast<NBDrawingNote>(page.createNote(QString(), kNoteTypeDrawing));
        drawing->setDrawingType(kDrawingRectangle);
        // The two points are opposite corners in the drawing's own coordinates, starting at (0,
        // 0); the frame alone places it on the page. A 60 x 40 frame is expected back as a 60 x 40
        // picture.
        drawing->setPoint(QPointF(0, 0), 0);
        drawing->setPoint(QPointF(frame.width(), frame.height()), 1);
        drawing->setNativeSize(frame.size());
        drawing->setRotatedRect(QRectF(QPointF(0, 0), frame.size()));
        drawing->setFrame(frame);
    }
    static void addLink(NBPage &page, const QString &address, const QString &shown)
    {
        auto link = std::static_pointer_cast<NBLinkNote>(page.createNote(QString(), kNoteTypeLink));
        // Address and shown text are set apart from each other, because the exported file's name
        // comes from the shown text when there is one: "Example site" gives "Example site.webloc".
        link->setUrlOnly(address);
        link->setDisplayText(shown);
    }
    // The type and the class must belong together, as kNoteTypePDF with NBPDFNote. The cast is
    // unchecked, and a wrong pair would be undefined behaviour.
    template <class Note>
    static void addFileNote(NBPage &page, int32_t type, const std::shared_ptr<NBFileRef> &file)
    {
        auto note = std::static_pointer_cast<Note>(page.createNote(QString(), type));
        note->setFileRef(file);
    }
    std::shared_ptr<NBFileRef> storedFile(NBNotebook &notebook, const QByteArray &bytes, const QString &extension)
    {
        // No name is given, so such files are exported under the name of their kind, as
        // "Picture.png", with the extension passed here.
        return NBFileRef::fileRefWithData(bytes, notebook, QString(), extension);
    }
    // The page "Meeting" of one section's notebook, holding its title and
    // whatever the test adds.
    std::shared_ptr<NBPage> meetingPage(std::shared_ptr<NBNotebook> &notebook, const std::vector<int> &pages = {1})
    {
        // The notebook goes out through the reference, so the test holds it for as long as it uses
        // the page. The numbers count pages per section: {1, 1} is two sections of one page, {2} a
        // single section of two. When no notebook can be made the result is null, which callers
        // assert against.
        notebook = makeNotebookWithPages(QStringLiteral("Planning"), pages);
        if (!notebook)
            return nullptr;
        show(*notebook);
        std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
        page->setName(QStringLiteral("Meeting"));
        clear(*page);
        return page;
    }
};

} // namespace

// A notebook of two sections, the first page holding a note of every kind
// that writes a file, gives the tree of the notebook with each note's file.
TEST_F(ExportFilesTest, ANotebookBecomesATreeOfNoteFiles)
{
    if (FindTool("unrtf").isEmpty() || FindTool("python3").isEmpty())
        GTEST_SKIP() << "unrtf and python3 come with scripts/install-deps.sh";
    std::shared_ptr<NBNotebook> notebook;
    const std::shared_ptr<NBPage> page = meetingPage(notebook, {1, 1});
    ASSERT_TRUE(page);
    auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().at(0));
    // The colon doesn't reach the folder's name, which is expected as "Work 2026".
    section->setName(QStringLiteral("Work: 2026"));
    // The file is named from the start of the first line, "Quarterly planning meeting", while the
    // text inside must be whole; both are checked below.
    textNote(*page, QRectF(20, 60, 300, 80), QStringLiteral("Quarterly planning meeting with the design team\nAgenda"));
    addFileNote<NBImageNote>(*page, kNoteTypeImage, storedFile(*notebook, png(8, 8), QStringLiteral("png")));
    // A picture referred to by its path and not stored from bytes: it is exported as a link to the
    // original. It lies next to the destination and not in it, so the tree doesn't list it.
    const QString outside = output.filePath(QStringLiteral("elsewhere/holiday.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).path()));
    ASSERT_TRUE(WriteTestFile(outside, png(4, 4)));
    addFileNote<NBImageNote>(*page, kNoteTypeImage, NBFileRef::fileRefWithPath(outside, *notebook, QString(), QString()));
    addDrawing(*page, QRectF(20, 200, 60, 40));
    // A second drawing with the same name to give: the first gets "Drawing.jpg", this one
    // "Drawing-1.jpg".
    addDrawing(*page, QRectF(120, 200, 60, 40));
    addLink(*page, QStringLiteral("https://example.org/a%20b"), QStringLiteral("Example site"));
    addLink(*page, QStringLiteral("mailto:team@example.org"), QString());
    // A link within the notebook writes no shortcut, so "Elsewhere" is missing from the expected
    // tree.
    addLink(*page, NewLinkToElement(*pageAt(*notebook, 1, 0)).value_or(QString()), QStringLiteral("Elsewhere"));
    addFileNote<NBPDFNote>(*page, kNoteTypePDF, storedFile(*notebook, QByteArray("%PDF-1.4\n"), QStringLiteral("pdf")));
    addFileNote<NBAudioNote>(*page, kNoteTypeAudio, storedFile(*notebook, QByteArray("audio"), QStringLiteral("m4a")));

    const QString destination = output.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(destination));
    ExportToFiles(destination, ExportFormat::FilesPicturesInside, ExportScope::Notebook, page, false);

    const QString meeting = QStringLiteral("Planning/Work 2026/Meeting/");
    // The list is in the order tree sorts it. The second section's page P1.0 loses its dot in the
    // folder name P10, and its folder is there although no file is in it.
    EXPECT_EQ(tree(destination),
              (QStringList{QStringLiteral("Planning/"), QStringLiteral("Planning/S1/"),
                           QStringLiteral("Planning/S1/P10/"), QStringLiteral("Planning/Work 2026/"), meeting,
                           meeting + QStringLiteral("Audio.m4a"), meeting + QStringLiteral("Drawing-1.jpg"),
                           meeting + QStringLiteral("Drawing.jpg"), meeting + QStringLiteral("Example site.webloc"),
                           meeting + QStringLiteral("PDF.pdf"), meeting + QStringLiteral("Picture.png"),
                           meeting + QStringLiteral("Quarterly planning meeting.rtf"),
                           meeting + QStringLiteral("holiday.png@"), meeting + QStringLiteral("mailtoteamexampleorg.url")}));
    const QString folder = destination + u'/' + meeting;
    // The link must hold the original's full path, as it was given to the note.
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("holiday.png")).symLinkTarget(), outside);
    EXPECT_EQ(ReadTestFile(folder + QStringLiteral("mailtoteamexampleorg.url")),
              QByteArray("[InternetShortcut]\nURL=mailto:team@example.org\n"));
    // Python's plistlib reads the file independently of the program. The address was given with
    // %20 and is read back with a space; the line end comes from print.
    const std::optional<QByteArray> webloc = RunTool(
        FindTool("python3"), {QStringLiteral("-c"), QStringLiteral("import plistlib,sys; print(plistlib.load(open(sys.argv[1],'rb'))['URL'])"),
                              folder + QStringLiteral("Example site.webloc")});
    EXPECT_EQ(webloc, QByteArray("https://example.org/a b\n"));
    // Naming the format makes Qt decode the file as JPEG whatever its extension. A file that can't
    // be read gives an empty size and fails.
    EXPECT_TRUE(QImage(folder + QStringLiteral("Drawing.jpg"), "JPEG").size() == QSize(60, 40));
    const std::optional<QString> text = rtfText(folder + QStringLiteral("Quarterly planning meeting.rtf"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QStringLiteral("Quarterly planning meeting with the design team"))) << text->toStdString();
    EXPECT_TRUE(text->contains(QStringLiteral("Agenda"))) << text->toStdString();
}

// Numbered names: the page folder's name and a running number, which the
// title does not take.
TEST_F(ExportFilesTest, NumberedNamesSkipTheTitle)
{
    std::shared_ptr<NBNotebook> notebook;
    const std::shared_ptr<NBPage> page = meetingPage(notebook);
    ASSERT_TRUE(page);
    // Without a title on the page, the numbers below would not show that it is skipped.
    ASSERT_TRUE(page->titleNote());
    textNote(*page, QRectF(20, 60, 300, 80), QStringLiteral("Minutes"));
    addFileNote<NBImageNote>(*page, kNoteTypeImage, storedFile(*notebook, png(8, 8), QStringLiteral("png")));
    TestPreferences().setSequenceExportFiles(true);
    ExportToFiles(output.path(), ExportFormat::FilesPicturesInside, ExportScope::Page, page, false);
    // The text takes 1 and the picture 2, in the order they were added; a counted title would have
    // pushed them to 2 and 3.
    EXPECT_EQ(tree(output.path()), (QStringList{QStringLiteral("Meeting/"), QStringLiteral("Meeting/Meeting_1.rtf"),
                                                QStringLiteral("Meeting/Meeting_2.png")}));
}

// An address whose escapes hide a line end stays one line of its shortcut,
// so that it cannot add entries of its own; an address into the home
// folder becomes an absolute one.
TEST_F(ExportFilesTest, ShortcutsHoldOneAddressLine)
{
    std::shared_ptr<NBNotebook> notebook;
    const std::shared_ptr<NBPage> page = meetingPage(notebook);
    ASSERT_TRUE(page);
    // %0D%0A is an escaped line end. Decoded, it would put IconFile=/tmp/evil on a line of its
    // own.
    addLink(*page, QStringLiteral("mailto:a@example.org?body=x%0D%0AIconFile=/tmp/evil"), QStringLiteral("Mail"));
    addLink(*page, QStringLiteral("file:~/notes/plan.txt"), QStringLiteral("Plan"));
    ExportToFiles(output.path(), ExportFormat::FilesPicturesInside, ExportScope::Page, page, false);
    // The whole file is compared, so a further line could not go unnoticed.
    EXPECT_EQ(ReadTestFile(exported(QStringLiteral("Meeting/Mail.url"))),
              QByteArray("[InternetShortcut]\nURL=mailto:a@example.org?body=x%0D%0AIconFile=/tmp/evil\n"));
    // The tilde gives way to the home folder of whoever runs the tests: with /home/me the line
    // reads URL=file:/home/me/notes/plan.txt.
    EXPECT_EQ(ReadTestFile(exported(QStringLiteral("Meeting/Plan.url"))),
              (QStringLiteral("[InternetShortcut]\nURL=file:") + HomeFolderPath() + QStringLiteral("/notes/plan.txt\n")).toUtf8());
}

// Pictures inside a text, with pictures apart: each written beside the text,
// its name in its place, where the file's name is taken from.
TEST_F(ExportFilesTest, PicturesApartLeaveTheirNamesInTheText)
{
    if (FindTool("unrtf").isEmpty())
        GTEST_SKIP() << "unrtf comes with scripts/install-deps.sh";
    std::shared_ptr<NBNotebook> notebook;
    const std::shared_ptr<NBPage> page = meetingPage(notebook);
    ASSERT_TRUE(page);
    pictureNote(*page, png(6, 6), QStringLiteral("Sketch"));

    ExportToFiles(output.path(), ExportFormat::FilesPicturesApart, ExportScope::Page, page, false);
    // The picture stands before "Sketch", so its placeholder is part of the text the file's name
    // is taken from, angle brackets included.
    const QString text = QStringLiteral("Meeting/<Embedded Picture>Sketch.rtf");
    EXPECT_EQ(tree(output.path()),
              (QStringList{QStringLiteral("Meeting/"), text, QStringLiteral("Meeting/Embedded Picture.png")}));
    const std::optional<QString> written = rtfText(exported(text));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->contains(QStringLiteral("<Embedded Picture>Sketch"))) << written->toStdString();
    // The size shows that the file beside the text is the picture that was put in.
    EXPECT_EQ(QImage(exported(QStringLiteral("Meeting/Embedded Picture.png"))).size(), QSize(6, 6));
}

// One document per page in each per-page format; a page without zidir
// writes no text file.
TEST_F(ExportFilesTest, PerPageFormats)
{
    std::shared_ptr<NBNotebook> notebook;
    const std::shared_ptr<NBPage> page = meetingPage(notebook, {2});
    ASSERT_TRUE(page);
    textNote(*page, QRectF(20, 60, 300, 80), QStringLiteral("Minutes of the day"));
    const std::shared_ptr<NBPage> empty = pageAt(*notebook, 0, 1);
    empty->setName(QStringLiteral("Blank"));
    // The title stays, so this is a page without text notes and not one without any notes.
    clear(*empty);
    // Blank is written as PDF and RTF, but not as RTFD or plain text. An RTFD is a folder, hence
    // its "/" and the TXT.rtf within.
    const struct {
        ExportFormat format;
        QStringList written;
    } cases[] = {
        {ExportFormat::PdfPerPage, {QStringLiteral("S/"), QStringLiteral("S/Blank.pdf"), QStringLiteral("S/Meeting.pdf")}},
        {ExportFormat::RtfdPerPage, {QStringLiteral("S/"), QStringLiteral("S/Meeting.rtfd/"), QStringLiteral("S/Meeting.rtfd/TXT.rtf")}},
        {ExportFormat::TextPerPage, {QStringLiteral("S/"), QStringLiteral("S/Meeting.txt")}},
        {ExportFormat::RtfPerPage, {QStringLiteral("S/"), QStringLiteral("S/Blank.rtf"), QStringLiteral("S/Meeting.rtf")}},
    };
    pageAt(*notebook, 0, 0)->section()->setName(QStringLiteral("S"));
    for (const auto &c : cases) {
        // A new folder for each format, so that one format's files can't show in the next one's
        // tree.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ExportToFiles(folder.path(), c.format, ExportScope::Section, page, false);
        // The format's number tells which case failed.
        EXPECT_EQ(tree(folder.path()), c.written) << int(c.format);
        if (c.format == ExportFormat::TextPerPage)
            EXPECT_TRUE(ReadTestFile(folder.filePath(QStringLiteral("S/Meeting.txt")))
                            .value_or(QByteArray())
                            .contains("Minutes of the day"));
    }
    // Leaving out the blank page's file is not worth an alert.
    EXPECT_TRUE(alerts.alerts.empty());
}

// A notebook whose second section is locked: the user hears of it, the
// third is still written, and the second leaves nothing.
TEST_F(ExportFilesTest, ALockedSectionIsLeftOut)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Three"), {1, 1, 1});
    ASSERT_TRUE(notebook);
    show(*notebook);
    // The middle section is the locked one, which shows that the export goes on after it.
    auto locked = std::dynamic_pointer_cast<NBSection>(notebook->children().at(1));
    locked->setPassword(HashPassword(QStringLiteral("secret")).value_or(QString()));
    ExportToFiles(output.path(), ExportFormat::TextPerPage, ExportScope::Notebook, pageAt(*notebook, 0, 0), false);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Locked section not exported."));
    // Sections are named from zero, so S1 is the second.
    EXPECT_EQ(alerts.alerts[0].moreInfo,
              QStringLiteral("The section \"S1\" is password protected and currently locked. It was not exported."));
    // S2 has a folder with no file in it, whereas the locked S1 hasn't even a folder. The first
    // section and its page come out as "Untitled".
    EXPECT_EQ(tree(output.path()), (QStringList{QStringLiteral("Three/"), QStringLiteral("Three/S2/"),
                                                QStringLiteral("Three/Untitled/"), QStringLiteral("Three/Untitled/Untitled.txt")}));
}

} // namespace ExportFilesTests

namespace ExportFilesTests {

// A notebook opened from its file exports pages not used since it opened
// with their zidir.
TEST_F(ExportFilesTest, PagesNotUsedSinceOpeningAreExportedWhole)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Reopened"), {2});
    ASSERT_TRUE(notebook);
    const auto section = std::static_pointer_cast<NBSection>(notebook->children().front());
    section->setName(QStringLiteral("S"));
    pageAt(*notebook, 0, 1)->setName(QStringLiteral("Later"));
    textNote(*pageAt(*notebook, 0, 1), QRectF(20, 60, 300, 80), QStringLiteral("Words of the later page"));
    // The words have to be in the file before the notebook closes, since the reopened one has
    // nothing else to read them from.
    StoreEveryElement(*notebook);
    runIdle();
    manager.saveNotebook(notebook.get());
    const QString path = notebook->notebookPath();
    manager.closeNotebook(notebook.get(), false);

    // The section and pages fetched earlier belong to the closed notebook, so pages are looked up
    // anew from here on.
    notebook = manager.openNotebook(path, kNotebookTypeUser, true);
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> later = pageAt(*notebook, 0, 1);
    // The condition the test stands on: were the page's children loaded already, the export would
    // have nothing to fetch and the test would prove nothing.
    ASSERT_TRUE(later->childrenPending());
    // Starts from the first page, so the later one is reached through the section and not by being
    // passed in.
    ExportToFiles(output.path(), ExportFormat::TextPerPage, ExportScope::Section, pageAt(*notebook, 0, 0), false);
    // A missing file reads as empty and fails here, and the message then lists what was written
    // instead.
    EXPECT_TRUE(ReadTestFile(output.filePath(QStringLiteral("S/Later.txt")))
                    .value_or(QByteArray())
                    .contains("Words of the later page"))
        << tree(output.path()).join(u',').toStdString();
    manager.closeNotebook(notebook.get(), false);
}

} // namespace ExportFilesTests
