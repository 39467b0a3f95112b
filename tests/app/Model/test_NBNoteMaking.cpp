/*
 * Drives note making from end to end: files, links, pasteboard data and archives go in, and the
 * tests look at the notes that come out on the pages of a notebook. A fixture starts the engine,
 * makes a notebook and attaches a window that records which notes it is asked to install, so a
 * test finds the new note through that record or by filtering the page by note type. The import
 * preferences are plain fields that a test changes before it drops or opens something. Tests of
 * saving close the notebook, open it again and look its elements up by GUID, because the old
 * objects belong to the closed one.
 */
#include "HostileFiles.h"
#include "bwWholeFile.h"
#include "LogCapture.h"
#include "ManagerFixture.h"
#include "NotebookFixture.h"
#include "TestFiles.h"
#include "ZipTools.h"

#include "BWImage.h"
#include "BWPDFPage.h"
#include "LBClipboard.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBEngineHost.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "LumxDocuments.h"
#include "Model/NBFileNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBImageNote.h"
#include "Model/NBLinkNote.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNoteMakingParts.h"
#include "Model/NBPDFNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "import/fileType.h"

#include <QDirIterator>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

namespace {

// The preferences that note making reads, as each test sets them.
class MakingSettings : public TestModelSettings
{
public:
    int32_t pdfImportOption() const override { return pdfOption; }
    int32_t pdfInterval() const override { return interval; }
    bool singlePagePDFAsImage() const override { return singlePageAsImage; }
    bool dropAsIcon() const override { return asIcon; }
    bool preferWebPages() const override { return webPages; }

    // Every test gets a new fixture, so these defaults are back at the start of each one, while a
    // value set within a test holds for the rest of it.
    int32_t pdfOption = 0;
    // Counted in 12700ths of a point: the PDF test divides by 12700.0, so 127000 is a gap of 10
    // points between stacked pages.
    int32_t interval = 12700 * 10;
    bool singlePageAsImage = false;
    bool asIcon = false;
    bool webPages = false;
};

// The window of a notebook as note making sees it: the page it shows, and
// the zidir it is asked to install there.
class ShowingWindow : public TestWindow
{
public:
    QString shownPageGuid() const override { return shown; }
    // The GUIDs pile up over several calls. A test that counts what one drop installed has to
    // clear the list first, or it counts the earlier drops as well.
    void installZidir(const QStringList &guids) override { installed += guids; }
    QString shown;
    QStringList installed;
};

// The sizes of the pages of the PDF the tests drop, in points: one turned
// to landscape, so that stacking by each page's own height shows.
const QSizeF kPdfPages[] = {{200, 300}, {300, 200}, {200, 250}};

// Runs the engine and one notebook around each test, on top of the folders, manager and log of the
// base fixture. The section and page are the notebook's first ones, and the window shows that
// page, so a drop on the current page lands where the tests look. A new notebook has one section
// with one page; the counts of children in the tests build on that.
class NoteMakingTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // The host is in place before the engine starts and is removed after it has quit, so the
        // engine has its host for as long as it runs.
        SetLumaretHost(&host);
        EnsureLumxKeys();
        ASSERT_TRUE(FinitLumaret());
        // The engine reads pasted text as the interface classifies it; here
        // every pasteboard with text is text.
        g_clipboardTypes = LumaretClipboardTypes({});
        // The type is written even when there is no text; the return value alone tells whether
        // something can be pasted. The lambda captures nothing and so depends on no fixture
        // object.
        g_pasteboardClassifier = [](const QMimeData *data, const QStringList &, QString *type) {
            *type = QStringLiteral("text/plain");
            return data->hasText() ? int32_t(kPasteText) : int32_t(kPasteNothing);
        };
        notebook = makeNotebook(notebookPath(QStringLiteral("Drops")));
        ASSERT_TRUE(notebook);
        section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
        page = std::dynamic_pointer_cast<NBPage>(section->children().front());
        ASSERT_TRUE(page);
        // A drop on the current page asks the window for this GUID, so it has to name a page of
        // this notebook before the first drop.
        window.shown = page->guid();
        notebook->setWindowController(&window);
    }
    void TearDown() override
    {
        // The notebook holds a plain pointer to the window, which is a member of this fixture, and
        // others may still share the notebook when that member is destroyed. The pointer is
        // therefore taken back first; the rest is undone in the reverse order of SetUp, the base
        // fixture last.
        notebook->setWindowController(nullptr);
        QuitLumaret();
        ResetEngineStateForTests();
        SetLumaretHost(nullptr);
        ManagerTest::TearDown();
    }

    // Writes the bytes under the test's home folder and returns the path. A failed write is
    // recorded with EXPECT, since ASSERT cannot be used in a function that returns a value, so the
    // path comes back in that case too.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = folders.home.filePath(name);
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }
    // A PDF of the three pages of kPdfPages, each filled with a grey.
    QString threePagePdf()
    {
        const QString path = folders.home.filePath(QStringLiteral("Report.pdf"));
        QPdfWriter writer(path);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 72 dots per inch one painter unit is one point, so the sizes of kPdfPages serve for
        // drawing without conversion. With the margins at zero the painter's origin is the corner
        // of the sheet.
        writer.setResolution(72);
        // The first page takes the size that is set when painting begins, so this has to come
        // before the painter is made.
        writer.setPageSize(QPageSize(kPdfPages[0], QPageSize::Point));
        QPainter painter(&writer);
        for (size_t index = 0; index < std::size(kPdfPages); ++index) {
            if (index > 0) {
                // A new size takes effect with the next page that is started. Set after newPage,
                // it would come one page late, and the landscape page would not be the second.
                writer.setPageSize(QPageSize(kPdfPages[index], QPageSize::Point));
                writer.newPage();
            }
            // The grey leaves a margin of 10 points on each side: on the first page, 200 by 300,
            // it covers 180 by 280 from the point (10, 10).
            painter.fillRect(QRectF(QPointF(10, 10), kPdfPages[index] - QSizeF(20, 20)), QColor(90, 90, 90));
        }
        painter.end();
        return path;
    }
    QString png()
    {
        // The size of 40 by 30 is what the copy and paste test expects to find again in the TIFF,
        // the PNG and the pasted picture.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = folders.home.filePath(QStringLiteral("Red.png"));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Filters the page's notes by type and keeps their order, on which tests rely when they match
    // results to inputs by index. The result is a list of its own with shared ownership, so a test
    // can delete the notes from the page while it walks the list.
    std::vector<std::shared_ptr<NBNote>> zidirOf(const NBPage &onPage, int32_t type) const
    {
        std::vector<std::shared_ptr<NBNote>> found;
        for (const std::shared_ptr<NBNote> &note : onPage.notes()) {
            if (note->noteType() == type)
                found.push_back(note);
        }
        return found;
    }
    // Neither the pointer nor the cast is checked: the note must have a file reference. Tests that
    // are unsure check fileRef() first.
    NBFileRef &fileRefOf(const NBNote &note) const { return static_cast<NBFileRef &>(*note.fileRef()); }
    // Closes the notebook, which saves it, and opens its file again; section
    // and page become the reopened first ones.
    void reopenNotebook()
    {
        // The path is read while the old notebook is still open, and the window is detached before
        // the close. Pages and notes a test holds from before belong to the closed notebook; it
        // has to find them again by GUID or through the new section and page. The window still
        // shows the GUID it was given in SetUp.
        const QString path = notebook->notebookPath();
        notebook->setWindowController(nullptr);
        manager.closeNotebookCore(notebook.get());
        notebook = manager.openNotebook(path, kNotebookTypeUser, true);
        ASSERT_TRUE(notebook);
        notebook->setWindowController(&window);
        section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
        page = std::dynamic_pointer_cast<NBPage>(section->children().front());
    }

    NBEngineHost host;
    MakingSettings making;
    ShowingWindow window;
    std::shared_ptr<NBNotebook> notebook;
    std::shared_ptr<NBSection> section;
    std::shared_ptr<NBPage> page;
};

} // namespace

// What a file becomes by its kind. A Mac Word 3-5 document is known by its
// first bytes, whatever its name.
TEST_F(NoteMakingTest, TheKindOfAFileDecidesItsNote)
{
    // The folder has to exist before the loop, which writes a file for each name that is not a
    // folder already.
    ASSERT_TRUE(QDir().mkpath(folders.home.filePath(QStringLiteral("Folder.rtfd"))));
    struct Case {
        const char *name;
        int32_t noteType;
        // Cases that leave this out all hold the same single byte, so only their names can tell
        // them apart.
        QByteArray bytes = "x";
    };
    // "Report.PDF" shows that the case of an extension does not matter. The Word bytes are given
    // with their length because they contain a zero, at which a QByteArray made from a plain C
    // string would stop after two bytes. The last case has the first two bytes exchanged and stays
    // a plain file, so their order counts.
    const Case cases[] = {
        {"Red.png", kNoteTypeImage},   {"Report.PDF", kNoteTypePDF},  {"notes.txt", kNoteTypeText},
        {"main.cpp", kNoteTypeText},   {"letter.rtf", kNoteTypeText}, {"data.xyz", kNoteTypeFile},
        {"mail.eml", kNoteTypeText},   {"page.html", kNoteTypeText},  {"list.opml", kNoteTypeText},
        {"old.doc", kNoteTypeText},    {"db.stickies", kNoteTypeText},
        {"clip.mp4", kNoteTypeVideo},  {"song.mp3", kNoteTypeAudio},  {"Folder.rtfd", kNoteTypeFile},
        {"drawing.svg", kNoteTypeImage}, {"old.pict", kNoteTypeImage},
        {"Word 5 letter", kNoteTypeText, QByteArray("\xFE\x37\0\x1C", 4)},
        {"Word 3 letter.dat", kNoteTypeText, QByteArray("\xFE\x34\0\x1C", 4)},
        {"swapped.dat", kNoteTypeFile, QByteArray("\x37\xFE\0\x1C", 4)},
    };
    for (const Case &c : cases) {
        const QString path = folders.home.filePath(QString::fromLatin1(c.name));
        if (!QFileInfo(path).isDir())
            file(QString::fromLatin1(c.name), c.bytes);
        NoteSourceInfo info;
        EXPECT_EQ(TypeOfFile(path, &info), c.noteType) << c.name;
        EXPECT_EQ(info.path, path) << c.name;
    }
    // A folder is a folder whatever its extension, which is why "Folder.rtfd" makes a file note
    // although "letter.rtf" makes a text note.
    EXPECT_EQ(GetFileType(folders.home.filePath(QStringLiteral("Folder.rtfd"))), kFileTypeFolder);
    EXPECT_EQ(GetFileType(folders.home.filePath(QStringLiteral("Word 5 letter"))), kFileTypeWord5);
    // A file that is not there makes a file note in spite of its picture extension. The info
    // argument may be null when only the type is wanted.
    EXPECT_EQ(TypeOfFile(folders.home.filePath(QStringLiteral("missing.png")), nullptr), kNoteTypeFile);
    // Dropping as an icon goes before the kind of file: the same "Red.png" that was an image in
    // the loop is now a file note.
    making.asIcon = true;
    EXPECT_EQ(TypeOfFile(folders.home.filePath(QStringLiteral("Red.png")), nullptr), kNoteTypeFile);
}

// With the preference off, an https address is a plain link. With it on, http and https addresses
// make web notes, and a file address does so when its extension is html in either case; a text
// file or a mail address stays a link.
TEST_F(NoteMakingTest, WebAddressesMakeWebZidirOnlyWhenPreferred)
{
    struct Case {
        const char *link;
        bool webPages;
        int32_t noteType;
    };
    const Case cases[] = {
        {"https://example.org/", false, kNoteTypeLink}, {"https://example.org/", true, kNoteTypeWeb},
        {"http://example.org/", true, kNoteTypeWeb},    {"file:///tmp/page.HTML", true, kNoteTypeWeb},
        {"file:///tmp/page.txt", true, kNoteTypeLink},  {"mailto:a@example.org", true, kNoteTypeLink},
    };
    for (const Case &c : cases) {
        making.webPages = c.webPages;
        EXPECT_EQ(NoteTypeForLink(QString::fromLatin1(c.link)), c.noteType) << c.link;
    }
}

// Each PDF import option with a three-page PDF dropped on the page shown.
TEST_F(NoteMakingTest, APdfDropMakesZidirAsTheImportOptionSays)
{
    const QString pdf = threePagePdf();
    const double gap = making.interval / 12700.0;

    // Option 0: one PDF note holding the whole file, copied in.
    NoteSourceInfo info;
    // TypeOfFile also fills in the path, and the drops under all the import options below reuse
    // the same info.
    ASSERT_EQ(TypeOfFile(pdf, &info), kNoteTypePDF);
    const std::shared_ptr<NBNote> whole = DropNewNote(notebook.get(), kNoteTypePDF, kDropCurrentPage, info);
    ASSERT_TRUE(whole);
    EXPECT_EQ(zidirOf(*page, kNoteTypePDF).size(), 1u);
    EXPECT_EQ(static_cast<NBPDFNote &>(*whole).pdfDocument()->pageCount(), 3);
    EXPECT_EQ(window.installed, QStringList{whole->guid()});
    // Option 2 makes PDF notes as well, so this one has to go or the count of three further down
    // would come out as four.
    page->deleteNote(whole);

    // Options 1 and 2: a note per page, stacked by each page's height and the gap.
    for (const int32_t option : {1, 2}) {
        making.pdfOption = option;
        window.installed.clear();
        ASSERT_TRUE(DropNewNote(notebook.get(), kNoteTypePDF, kDropCurrentPage, info)) << option;
        // Option 1 turns each page into a JPEG picture, option 2 into a PDF file of a single page.
        const int32_t type = option == 1 ? kNoteTypeImage : kNoteTypePDF;
        const std::vector<std::shared_ptr<NBNote>> made = zidirOf(*page, type);
        ASSERT_EQ(made.size(), 3u) << option;
        EXPECT_EQ(window.installed.size(), 3) << option;
        // The frames have the sizes of their pages. With heights of 300, 200 and 250 and a gap of
        // 10, the second note lies 310 below the first and the third 210 below the second.
        // Stacking by the first page's height would put the third 310 below instead, which is what
        // the landscape page in the middle brings out.
        for (size_t index = 0; index < made.size(); ++index) {
            EXPECT_EQ(made[index]->frame().size(), kPdfPages[index]) << option << " page " << index;
            if (index > 0) {
                EXPECT_DOUBLE_EQ(made[index]->frame().y(),
                                 made[index - 1]->frame().y() + kPdfPages[index - 1].height() + gap)
                    << option << " page " << index;
            }
            NBFileRef &data = fileRefOf(*made[index]);
            if (option == 1) {
                EXPECT_EQ(data.extension(), QStringLiteral("jpg"));
                EXPECT_EQ(data.imageFormat(), kImageFormatJPEG);
                EXPECT_EQ(made[index]->borderSpec().borderType, kBorderSpecSingle);
                EXPECT_EQ(made[index]->borderSpec().lineKolor, Kolor(0x64808080u));
            } else {
                EXPECT_EQ(data.extension(), QStringLiteral("pdf"));
                ASSERT_TRUE(data.pdfDocument()) << index;
                EXPECT_EQ(data.pdfDocument()->pageCount(), 1);
                EXPECT_EQ(static_cast<NBPDFNote &>(*made[index]).displayMode(), 0);
            }
        }
        for (const std::shared_ptr<NBNote> &note : made)
            page->deleteNote(note);
    }

    // Option 3: a new page per PDF page, named after the file and the page,
    // whatever the destination.
    making.pdfOption = 3;
    const size_t pagesBefore = section->children().size();
    ASSERT_TRUE(DropNewNote(notebook.get(), kNoteTypePDF, kDropNewPage, info));
    // Three pages more, not four: the drop asked for a new page, yet no page is added besides
    // those for the PDF's own pages.
    ASSERT_EQ(section->children().size(), pagesBefore + 3);
    for (int index = 0; index < 3; ++index) {
        const auto newPage = std::dynamic_pointer_cast<NBPage>(section->children()[pagesBefore + size_t(index)]);
        // Numbers start at 1 and the file's extension is left out, so "Report.pdf" gives "Report
        // p. 1" to "Report p. 3".
        EXPECT_EQ(newPage->name(), QStringLiteral("Report p. %1").arg(index + 1));
        const std::vector<std::shared_ptr<NBNote>> made = zidirOf(*newPage, kNoteTypePDF);
        ASSERT_EQ(made.size(), 1u);
        // Each note sits at the same place on its own page and is as large as the PDF page;
        // nothing is stacked under this option.
        EXPECT_EQ(made.front()->frame(), QRectF(QPointF(45, 108), kPdfPages[index]));
        EXPECT_TRUE(newPage->titleNote());
    }
}

// The import option stays at 0, which would make a PDF note; the single-page preference overrides
// it, so the drop gives an image although a PDF note was asked for. A file that has the extension
// but no PDF inside gives a null note and a log line with its path.
TEST_F(NoteMakingTest, AOnePagePdfBecomesAPictureWhenAskedAndABrokenOneNothing)
{
    making.singlePageAsImage = true;
    const QString single = folders.home.filePath(QStringLiteral("One.pdf"));
    {
        // The inner block ends the painter and then the writer, which completes the file before
        // TypeOfFile and the drop read it.
        QPdfWriter writer(single);
        QPainter painter(&writer);
        painter.fillRect(QRectF(0, 0, 100, 100), Qt::blue);
    }
    NoteSourceInfo info;
    TypeOfFile(single, &info);
    const std::shared_ptr<NBNote> picture = DropNewNote(notebook.get(), kNoteTypePDF, kDropCurrentPage, info);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->noteType(), kNoteTypeImage);

    info.path = file(QStringLiteral("Broken.pdf"), "this is no PDF");
    EXPECT_FALSE(DropNewNote(notebook.get(), kNoteTypePDF, kDropCurrentPage, info));
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("PDF document couldn't be loaded: ") + info.path));
}

// Files of every other kind, opened as the application opens them.
TEST_F(NoteMakingTest, OpenedFilesBecomeTheirZidirOnTheShownPage)
{
    struct Case {
        QString path;
        int32_t noteType;
    };
    // The helpers write their files while this array is built, so all six exist before the first
    // is opened.
    const Case cases[] = {
        {png(), kNoteTypeImage},
        {file(QStringLiteral("Plans.txt"), "first paragraph\nsecond paragraph\n"), kNoteTypeText},
        {file(QStringLiteral("data.xyz"), "no known kind"), kNoteTypeFile},
        {file(QStringLiteral("Mail.eml"), "Subject: Lunch\n\nAt noon.\n"), kNoteTypeText},
        {file(QStringLiteral("Page.html"), "<p><b>Bold</b> page</p>"), kNoteTypeText},
        {file(QStringLiteral("Letter.rtf"), "{\\rtf1 Dear reader\\par}"), kNoteTypeText},
    };
    for (const Case &c : cases) {
        window.installed.clear();
        OpenFileOrCreateNote(notebook.get(), c.path, kDropCurrentPage);
        // OpenFileOrCreateNote is called for its effect alone, so the GUID that reached the window
        // is the way to the note it made.
        ASSERT_EQ(window.installed.size(), 1) << c.path.toStdString();
        const auto note = std::dynamic_pointer_cast<NBNote>(notebook->elementForGuid(window.installed.front(), kElementNote));
        ASSERT_TRUE(note);
        EXPECT_EQ(note->noteType(), c.noteType) << c.path.toStdString();
        EXPECT_EQ(note->parent(), page);
        ASSERT_TRUE(note->fileRef()) << c.path.toStdString();
    }
    const std::vector<std::shared_ptr<NBNote>> texts = zidirOf(*page, kNoteTypeText);
    ASSERT_EQ(texts.size(), 4u);
    // In the order the text files were opened. HTML tags and RTF control words are gone from the
    // plain text, while the subject line of the mail is part of it. Only the start is compared, as
    // more text can follow, such as the second paragraph of "Plans.txt".
    const char *const firstLines[] = {"first paragraph", "Subject: Lunch", "Bold page", "Dear reader"};
    for (size_t i = 0; i < texts.size(); ++i) {
        const QString text = std::static_pointer_cast<NBTextNote>(texts[i])->plainTextString();
        EXPECT_TRUE(text.startsWith(QLatin1String(firstLines[i]))) << text.toStdString();
    }
    const auto fileNote = std::static_pointer_cast<NBFileNote>(zidirOf(*page, kNoteTypeFile).front());
    // The label of a file note is the file's name without its extension.
    EXPECT_EQ(fileNote->displayText(), QStringLiteral("data"));
    EXPECT_TRUE(alerts.alerts.empty());
}

// Pasting a page or a section: an archive that cannot be read leaves no
// step behind on the undo stack; one that can lands at the end, with new
// GUIDs, as one step.
TEST_F(NoteMakingTest, PastedPagesAndSectionsAreOneStepOrNone)
{
    // PastePage and PasteSection are not told which notebook to use; this makes the test's
    // notebook the current one for as long as the object lives.
    const CurrentNotebookShell shell(manager, notebook.get());
    ASSERT_TRUE(notebook->undoManager());
    // The undo stack has to be empty here, or the same check after the two failed pastes would
    // prove nothing.
    ASSERT_FALSE(notebook->undoManager()->isUndoAvailable());
    PastePage(QStringLiteral("\x01 no archive <"));
    PasteSection(QStringLiteral("\x01 no archive <"));
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
    EXPECT_EQ(section->children().size(), 1u);
    EXPECT_EQ(notebook->children().size(), 1u);

    NoteSourceInfo info;
    info.text = QStringLiteral("kept");
    // The note gives the archive some content, so that the copy can be checked for a new GUID on
    // the note as well as on the page.
    ASSERT_TRUE(MakeNoteFromDataOrFile(*notebook, *page, kNoteTypeText, info, NIL_UNDO_ID, nullptr));
    const std::optional<QString> archive = page->archive();
    ASSERT_TRUE(archive);
    PastePage(*archive);
    ASSERT_EQ(section->children().size(), 2u);
    const auto pasted = std::dynamic_pointer_cast<NBPage>(section->children().back());
    EXPECT_NE(pasted->guid(), page->guid());
    ASSERT_EQ(zidirOf(*pasted, kNoteTypeText).size(), 1u);
    EXPECT_NE(zidirOf(*pasted, kNoteTypeText).front()->guid(), zidirOf(*page, kNoteTypeText).front()->guid());
    int32_t descriptor = -1;
    EXPECT_TRUE(notebook->undoManager()->dataForCurrentUndoAction(nullptr, &descriptor));
    EXPECT_EQ(descriptor, kUndoNameAddPage);
}

// What the pasteboard holds: text of two paragraphs makes a text note; a
// link of one paragraph a link note.
TEST_F(NoteMakingTest, PastedTextAndLinksBecomeTheirZidir)
{
    struct Case {
        QString text;
        int32_t noteType;
    };
    // The second case starts with the same kind of address as the first, but its second paragraph
    // makes it text. The third has a colon and still is no link.
    const Case cases[] = {
        {QStringLiteral("https://example.org/a?b=1"), kNoteTypeLink},
        {QStringLiteral("https://example.org/\nsecond paragraph"), kNoteTypeText},
        {QStringLiteral("Meeting at 10:30"), kNoteTypeText},
    };
    for (const Case &c : cases) {
        window.installed.clear();
        QMimeData data;
        data.setText(c.text);
        CreateNoteFromPasteboardData(notebook.get(), data, kPasteText, QStringLiteral("text/plain"), kDropCurrentPage);
        ASSERT_EQ(window.installed.size(), 1) << c.text.toStdString();
        const auto note = std::dynamic_pointer_cast<NBNote>(notebook->elementForGuid(window.installed.front(), kElementNote));
        EXPECT_EQ(note->noteType(), c.noteType) << c.text.toStdString();
    }
    const auto link = std::static_pointer_cast<NBLinkNote>(zidirOf(*page, kNoteTypeLink).front());
    EXPECT_EQ(link->url(), QStringLiteral("https://example.org/a?b=1"));
}

// Zips from outside: a zipped notebook opens; one that cannot be unpacked
// is reported; one whose entries climb out writes nothing outside.
TEST_F(NoteMakingTest, ZippedFilesOpenOnlyWhenTheyUnpackSafely)
{
    const QString temporary = folders.home.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    // Temporary files now go below the test's home folder, so an entry that climbs out of the
    // folder it is unpacked into still lands where the walk at the end can find it.
    folders.environment.set("TMPDIR", temporary);

    const QString source = folders.home.filePath(QStringLiteral("source"));
    ASSERT_TRUE(QDir().mkpath(source));
    const std::shared_ptr<NBNotebook> made = manager.createNotebookFile(source + QStringLiteral("/Trip.HFquilo3"), kNotebookTypeUser);
    ASSERT_TRUE(made);
    const QString guid = made->guid();
    made->prepareToClose(false);
    const QString zipped = folders.home.filePath(QStringLiteral("Trip.zip"));
    // The tool runs in the source folder, so the entry is named "Trip.HFquilo3" without any
    // folders in front of it.
    ASSERT_EQ(RunToolMerged(QStringLiteral("zip"), {QStringLiteral("-qr"), zipped, QStringLiteral("Trip.HFquilo3")}, source).exitCode, 0);
    OpenFileOrCreateNote(notebook.get(), zipped, kDropCurrentPage);
    EXPECT_TRUE(manager.notebookForGuid(guid));
    EXPECT_TRUE(alerts.alerts.empty());

    // The first four bytes are the signature of a zip entry, so the file passes for a zip by its
    // start as well as its name and fails only on unpacking.
    const QString corrupt = file(QStringLiteral("Broken.zip"), "PK\x03\x04 this is no archive");
    OpenFileOrCreateNote(notebook.get(), corrupt, kDropCurrentPage);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't open file."));
    EXPECT_EQ(alerts.alerts[0].moreInfo, QStringLiteral("I can't uncompress the file \"Broken.zip\"."));

    const QString climbing = folders.home.filePath(QStringLiteral("Climb.zip"));
    // Python's zipfile stores the entry name as it is given, so the archive holds one entry that
    // points above its own folder.
    ASSERT_EQ(RunPython(QStringLiteral("z = zipfile.ZipFile(sys.argv[1], 'w'); z.writestr('../x', 'escaped'); z.close()"),
                        {climbing})
                  .exitCode,
              0);
    const size_t notesBefore = page->notes().size();
    OpenFileOrCreateNote(notebook.get(), climbing, kDropCurrentPage);
    EXPECT_EQ(page->notes().size(), notesBefore);
    // Walks the whole home folder, hidden entries included, and compares the last part of each
    // path, so an "x" is found at any depth.
    QDirIterator walk(folders.home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        EXPECT_NE(walk.next().section(QLatin1Char('/'), -1), QStringLiteral("x"));
}

// A copied picture note carries its archive, its picture and the GUID of
// its file reference: pasted into its own notebook it shares that
// reference, into another it brings a picture of its own.
TEST_F(NoteMakingTest, ACopiedPictureNotePastesWithItsFileReference)
{
    OpenFileOrCreateNote(notebook.get(), png(), kDropCurrentPage);
    const std::shared_ptr<NBNote> picture = zidirOf(*page, kNoteTypeImage).front();
    QMimeData data;
    ASSERT_TRUE(CopyZidir({picture->guid()}, &data, false));
    // The comparison is exact: the note archive comes first, and no format is missing, added or
    // moved.
    EXPECT_EQ(data.formats(), (QStringList{QStringLiteral("hfquilo.clipboard.zidir3"), QStringLiteral("image/tiff"),
                                           QStringLiteral("image/png"), QStringLiteral("lmb.pictureGuid")}));
    EXPECT_TRUE(QString::fromUtf8(data.data(QStringLiteral("hfquilo.clipboard.zidir3"))).contains(picture->guid()));
    EXPECT_EQ(QImage::fromData(data.data(QStringLiteral("image/tiff"))).size(), QSize(40, 30));
    EXPECT_EQ(QImage::fromData(data.data(QStringLiteral("image/png")), "PNG").size(), QSize(40, 30));

    window.installed.clear();
    CreateNoteFromPasteboardData(notebook.get(), data, kPastePicture, QStringLiteral("image/tiff"), kDropCurrentPage);
    ASSERT_EQ(window.installed.size(), 1);
    const auto pasted = std::dynamic_pointer_cast<NBNote>(notebook->elementForGuid(window.installed.front(), kElementNote));
    // Compares the pointers: both notes refer to one and the same object, not to two equal ones.
    EXPECT_EQ(pasted->fileRef(), picture->fileRef());

    const std::shared_ptr<NBNotebook> other = makeNotebook(notebookPath(QStringLiteral("Other")));
    ShowingWindow otherWindow;
    otherWindow.shown = other->firstPageGuid();
    other->setWindowController(&otherWindow);
    CreateNoteFromPasteboardData(other.get(), data, kPastePicture, QStringLiteral("image/tiff"), kDropCurrentPage);
    ASSERT_EQ(otherWindow.installed.size(), 1);
    const auto elsewhere = std::dynamic_pointer_cast<NBNote>(other->elementForGuid(otherWindow.installed.front(), kElementNote));
    ASSERT_TRUE(elsewhere && elsewhere->fileRef());
    EXPECT_NE(elsewhere->fileRef()->guid(), picture->fileRef()->guid());
    EXPECT_EQ(static_cast<NBFileRef &>(*elsewhere->fileRef()).image()->size().toSize(), QSize(40, 30));
    // The window is declared after the notebook and so is destroyed before it; without this the
    // notebook would keep a pointer to a window that is gone.
    other->setWindowController(nullptr);
}

// The text put there beforehand is the witness: an empty selection returns false, leaves the data
// as it was and raises no alert.
TEST_F(NoteMakingTest, CopyingNothingPutsNothingThere)
{
    QMimeData data;
    data.setText(QStringLiteral("kept"));
    EXPECT_FALSE(CopyZidir({}, &data, true));
    EXPECT_EQ(data.text(), QStringLiteral("kept"));
    EXPECT_TRUE(alerts.alerts.empty());
}

namespace test_NBNoteMakingTests {

// A text file opened or dropped is read at once and only when it is a regular
// file of bounded size: the others make no text note, and the log says why.
TEST_F(NoteMakingTest, OpenedTextFilesThatAreNoBoundedRegularFilesMakeNoTextNote)
{
    const HostileFiles hostile(folders.home.filePath(QStringLiteral("hostile")), QStringLiteral("notes.txt"));
    ASSERT_TRUE(hostile.isValid());
    for (const HostileFile &file : hostile.files()) {
        SCOPED_TRACE(file.what);
        // Opening a FIFO for reading normally blocks until a writer comes. The watch tells whether
        // that happened, so each file gets a watch of its own.
        const FifoWatch watch(hostile.fifo());
        // Reads the file directly with the same limit to learn the reason; the log line of the
        // opening below has to carry the same words.
        const QString failure = WholeFileFailureReason(ReadWholeFile(file.path, kMaxTextFileBytes), kMaxTextFileBytes);
        EXPECT_TRUE(failure.startsWith(QStringLiteral("it is "))) << qPrintable(failure);
        // Starts after the direct read, so the records come from opening the file alone.
        LogCapture capture;
        OpenFileOrCreateNote(notebook.get(), file.path, kDropCurrentPage);
        EXPECT_FALSE(watch.released()) << "the read waited for a writer";
        EXPECT_TRUE(zidirOf(*page, kNoteTypeText).empty());
        // A folder is no text file and is never read as one.
        if (!QFileInfo(file.path).isDir())
            EXPECT_TRUE(capture.records().contains(QStringLiteral("Can't open file %1. %2").arg(file.path, failure)));
    }
}

} // namespace test_NBNoteMakingTests

namespace test_NBNoteMakingTests {

// A page made for an opened file gets a title note, and its record lists it:
// the note is still there when the notebook is opened again.
TEST_F(NoteMakingTest, APageMadeForAFileKeepsItsTitleNoteAfterReopening)
{
    // The test rests on new pages having a title by default; this fails at once if that default
    // changes.
    ASSERT_TRUE(NewPageOptions().showTitle);
    const QString path = file(QStringLiteral("hello.txt"), "hello\n");
    OpenFileOrCreateNote(notebook.get(), path, kDropNewPage);
    ASSERT_EQ(section->children().size(), 2u);
    const auto madeOn = std::dynamic_pointer_cast<NBPage>(section->children().back());
    ASSERT_TRUE(madeOn && madeOn->titleNote());
    EXPECT_EQ(zidirOf(*madeOn, kNoteTypeText).size(), 1u);
    // Plain strings outlast the notebook that is about to be closed, unlike the page and the note
    // they name.
    const QString pageGuid = madeOn->guid();
    const QString titleGuid = madeOn->titleNote()->guid();
    runIdle();

    reopenNotebook();
    const auto reopened = std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(pageGuid, kElementPage));
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->titleNote());
    EXPECT_EQ(reopened->titleNote()->guid(), titleGuid);
    EXPECT_EQ(zidirOf(*reopened, kNoteTypeText).size(), 1u);
}

// Text that holds control characters, from a file or a paste, makes notes
// that are saved so that they read back: each control but the tab is a space.
TEST_F(NoteMakingTest, TextWithControlCharactersSurvivesReopening)
{
    // Control characters 0, 1 and 0x1F stand between the letters, and a tab before the last word.
    // Each of the three becomes one space and the tab stays, which gives "a b c d", a tab and
    // "end".
    const QString controls = QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(1) + QStringLiteral("c") +
                             QChar(0x1F) + QStringLiteral("d\tend");
    OpenFileOrCreateNote(notebook.get(), file(QStringLiteral("controls.txt"), controls.toUtf8()), kDropNewPage);
    QMimeData data;
    data.setText(QStringLiteral("pasted ") + controls);
    CreateNoteFromPasteboardData(notebook.get(), data, kPasteText, QStringLiteral("text/plain"), kDropNewPage);
    // The first page and one for each of the two drops, so the loop below looks at index i + 1.
    ASSERT_EQ(section->children().size(), 3u);
    runIdle();

    reopenNotebook();
    ASSERT_EQ(section->children().size(), 3u);
    const QString expected[] = {QStringLiteral("a b c d\tend"), QStringLiteral("pasted a b c d\tend")};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto madeOn = std::dynamic_pointer_cast<NBPage>(section->children().at(i + 1));
        ASSERT_TRUE(madeOn);
        const std::vector<std::shared_ptr<NBNote>> texts = zidirOf(*madeOn, kNoteTypeText);
        ASSERT_EQ(texts.size(), 1u) << qPrintable(log.records().join(u'\n'));
        EXPECT_TRUE(std::static_pointer_cast<NBTextNote>(texts.front())->plainTextString().startsWith(expected[i]))
            << std::static_pointer_cast<NBTextNote>(texts.front())->plainTextString().toUtf8().toHex(' ').toStdString();
    }
    EXPECT_TRUE(alerts.alerts.empty());
}

// Files that cannot be read into text make no note, and the page keeps what
// it held; an outline that is no XML is read as the plain text it is.
TEST_F(NoteMakingTest, DamagedTextFilesMakeNoNoteAndLeaveThePageAlone)
{
    OpenFileOrCreateNote(notebook.get(), file(QStringLiteral("Kept.txt"), "kept words"), kDropCurrentPage);
    ASSERT_EQ(zidirOf(*page, kNoteTypeText).size(), 1u);
    const std::shared_ptr<NBNote> kept = zidirOf(*page, kNoteTypeText).front();
    // One is a mail without header lines, the other a text of a single character. Neither makes a
    // note.
    for (const auto &[name, bytes] : {std::pair{"NoHeaders.eml", QByteArray("just words\n\nmore words\n")},
                                      std::pair{"One.txt", QByteArray("a")}}) {
        SCOPED_TRACE(name);
        OpenFileOrCreateNote(notebook.get(), file(QLatin1String(name), bytes), kDropCurrentPage);
        ASSERT_EQ(zidirOf(*page, kNoteTypeText).size(), 1u);
        EXPECT_EQ(std::static_pointer_cast<NBTextNote>(kept)->plainTextString().trimmed(), QStringLiteral("kept words"));
    }
    OpenFileOrCreateNote(notebook.get(), file(QStringLiteral("Broken.opml"), "<opml><body>"), kDropCurrentPage);
    const std::vector<std::shared_ptr<NBNote>> texts = zidirOf(*page, kNoteTypeText);
    // The kept note and the outline. The unclosed tags show up as literal text, so nothing was
    // read as markup.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<NBTextNote>(texts[1])->plainTextString().trimmed(), QStringLiteral("<opml><body>"));
}

// The RTF texts of a Stickies database: each group found by counting braces as
// they stand, before the file's last 6 bytes.
TEST(StickiesDatabase, RtfTextsAreFoundByTheirBraces)
{
    const QByteArray pad(200, '.');
    // In the second case the escaped brace closes the group, so the text ends right after it and
    // the stray braces behind it begin no other. A group with bytes outside ASCII is passed over,
    // and the search goes on to the next one. In the fourth the data is 200 + 9 + 5 = 214 bytes
    // long and the closing brace stands at 208, the first of the last 6, so it does not count. The
    // last has 113 bytes and gives nothing.
    const struct {
        const char *what;
        QByteArray data;
        QStringList texts;
    } cases[] = {
        {"two stickies", pad + "{\\rtf1 one}xx{\\rtf1 {\\b two}}" + pad,
         {QStringLiteral("{\\rtf1 one}"), QStringLiteral("{\\rtf1 {\\b two}}")}},
        {"escaped braces count too", pad + "{\\rtf1 a\\} b}} c}" + pad, {QStringLiteral("{\\rtf1 a\\}")}},
        {"not ASCII", pad + "{\\rtf1 caf\xC3\xA9}{\\rtf1 ok}" + pad, {QStringLiteral("{\\rtf1 ok}")}},
        {"closing within the last 6 bytes", pad + "{\\rtf1 x}12345", {}},
        {"under 200 bytes", "{\\rtf1 small}" + QByteArray(100, '.'), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StickiesRtfTexts(c.data), c.texts) << c.what;
}

// Calls the maker directly to get the GUIDs of all notes it made. One file gives two notes, in the
// order of the database, each 144 below the one before and equally wide.
TEST_F(NoteMakingTest, AStickiesDatabaseMakesATextNotePerSticky)
{
    const QByteArray pad(200, '\0');
    const QString path = file(QStringLiteral("Notes.stickies"), pad + "{\\rtf1 First sticky}" + pad +
                                                                   "{\\rtf1 {\\i Second} sticky}" + pad);
    NoteSourceInfo info;
    ASSERT_EQ(TypeOfFile(path, &info), kNoteTypeText);
    QStringList guids;
    ASSERT_TRUE(MakeNoteFromDataOrFile(*notebook, *page, kNoteTypeText, info, NIL_UNDO_ID, &guids));
    ASSERT_EQ(guids.size(), 2);
    const std::vector<std::shared_ptr<NBNote>> texts = zidirOf(*page, kNoteTypeText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<NBTextNote>(texts[0])->plainTextString().trimmed(), QStringLiteral("First sticky"));
    EXPECT_EQ(std::static_pointer_cast<NBTextNote>(texts[1])->plainTextString().trimmed(), QStringLiteral("Second sticky"));
    EXPECT_EQ(texts[1]->frame().y() - texts[0]->frame().y(), 144);
    EXPECT_EQ(texts[0]->frame().width(), texts[1]->frame().width());
}

// An SVG file becomes a picture, converted through Qt's SVG plug-in.
TEST_F(NoteMakingTest, AnSvgFileBecomesAPictureNote)
{
    const QString path = file(QStringLiteral("drawing.svg"),
                              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
                              "<rect width=\"40\" height=\"30\" fill=\"red\"/></svg>");
    OpenFileOrCreateNote(notebook.get(), path, kDropCurrentPage);
    ASSERT_EQ(zidirOf(*page, kNoteTypeImage).size(), 1u) << qPrintable(log.records().join(u'\n'));
    NBFileRef &picture = fileRefOf(*zidirOf(*page, kNoteTypeImage).front());
    ASSERT_TRUE(picture.image());
    EXPECT_EQ(picture.image()->size().toSize(), QSize(40, 30));
}

// A QuickDraw picture file becomes a picture of the page it draws; a damaged
// one makes no note and leaves the page's other zidir alone.
TEST_F(NoteMakingTest, AQuickDrawPictureFileBecomesAPictureNote)
{
    // Behind the file header: a version-1 picture of 40 x 30 points painted
    // all over.
    const QByteArray picture = QByteArray(512, '\0') +
                               QByteArray::fromHex("0000 0000 0000 001E 0028 1101 31 0000 0000 001E 0028 FF");
    OpenFileOrCreateNote(notebook.get(), file(QStringLiteral("picture.pict"), picture), kDropCurrentPage);
    ASSERT_EQ(zidirOf(*page, kNoteTypeImage).size(), 1u) << qPrintable(log.records().join(u'\n'));
    NBFileRef &made = fileRefOf(*zidirOf(*page, kNoteTypeImage).front());
    ASSERT_TRUE(made.image());
    EXPECT_EQ(made.image()->size().toSize(), QSize(40, 30));
    // The converted picture is what the note keeps, as a PDF, not the file that was opened.
    EXPECT_EQ(made.extension(), QStringLiteral("pdf"));

    // Keeps 19 of the 22 bytes behind the header, so the picture breaks off before its end.
    const QByteArray damaged = picture.left(picture.size() - 3);
    OpenFileOrCreateNote(notebook.get(), file(QStringLiteral("damaged.pict"), damaged), kDropCurrentPage);
    EXPECT_EQ(zidirOf(*page, kNoteTypeImage).size(), 1u);
    EXPECT_TRUE(log.records().join(u'\n').contains(QLatin1String("Can't convert the QuickDraw picture \"damaged\"")));
}

// A copied drawing gives other programs its picture at its frame size, as
// TIFF and as PNG: a red rectangle filled blue on clear.
TEST_F(NoteMakingTest, ACopiedDrawingOffersItsPicture)
{
    auto drawing = std::static_pointer_cast<NBDrawingNote>(page->createNote(QString(), kNoteTypeDrawing));
    drawing->setDrawingType(kDrawingRectangle);
    const QList<QPointF> corners{{0, 0}, {30, 0}, {30, 20}, {0, 20}};
    for (int index = 0; index < corners.size(); ++index)
        drawing->setPoint(corners[index], uint64_t(index));
    drawing->setNativeSize(QSizeF(30, 20));
    drawing->setRotatedRect(QRectF(0, 0, 30, 20));
    // The frame is twice the native size of 30 by 20. The picture has to come out at 60 by 40,
    // which shows that the frame decides; where the frame lies on the page has no effect on it.
    drawing->setFrame(QRectF(50, 60, 60, 40));
    // The last argument is the opacity, with 100 for opaque: the pixels read below equal colours
    // of full alpha.
    drawing->setLineKolor(Kolor(255, 0, 0, 100));
    drawing->setLineWidth(2);
    drawing->setFillKolor(Kolor(0, 0, 255, 100));
    QMimeData data;
    ASSERT_TRUE(CopyZidir({drawing->guid()}, &data, false));
    for (const char *type : {"image/tiff", "image/png"}) {
        SCOPED_TRACE(type);
        const QImage picture = QImage::fromData(data.data(QLatin1String(type)));
        ASSERT_EQ(picture.size(), QSize(60, 40));
        // The middle of the picture shows the fill; the two pixels after it, in the middle of the
        // top row and of the left column, show the stroke.
        EXPECT_EQ(picture.pixelColor(30, 20), QColor(0, 0, 255));
        EXPECT_EQ(picture.pixelColor(30, 0), QColor(255, 0, 0)) << "the stroke stays inside the frame";
        EXPECT_EQ(picture.pixelColor(0, 20), QColor(255, 0, 0));
    }
}

} // namespace test_NBNoteMakingTests
