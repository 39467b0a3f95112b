/*
 * Builds small notebooks in memory, runs ExportToHtml on them at notebook, section or page scope,
 * and compares the files it leaves on disk with exact fragments of HTML and CSS. The exporter gets
 * an ExportRecord holding a target folder and puts the path it really wrote to back into that
 * record, so the tests read their results from there. Helpers in the fixture class build notes,
 * borders, links and bookmarks on one side, and pick style attributes and link targets out of the
 * written pages with regular expressions on the other. Names, frames and links must be set before
 * the export runs, since the expected text is derived from them. Two tests also hand the pages to
 * external checkers, which are skipped when not installed.
 */
#include "ExportFixture.h"

#include "BWImage.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBFileNote.h"
#include "Model/NBImageNote.h"
#include "Model/NBLinkNote.h"
#include "OtherSources/exportHtml.h"
#include "TestFiles.h"
#include "bwImageSaving.h"
#include "edit/replaceRangeCore.h"
#include "knots/knotEdit.h"
#include "knots/variable.h"
#include "links/bookmark.h"
#include "panes/paneRecords.h"

#include <QFont>
#include <QRegularExpression>

// Pages, sections and notebooks written as folders of web pages.

namespace ExportHtmlTests {

namespace {

// Adds to the shared export fixture what these tests need for HTML. The helpers are static, except
// exportHtml, which needs the test's output folder. The ones that use ASSERT or GTEST_SKIP return
// void, as GoogleTest demands, and such a macro leaves the helper alone: the calling test runs on
// after it.
class ExportHtmlTest : public ExportTest
{
protected:
    // Exports around the page into the test's folder; the folder written.
    QString exportHtml(ExportScope scope, const std::shared_ptr<NBPage> &page)
    {
        // The path goes in as the parent folder and comes out as the folder made for the export,
        // for example output/Trip for a notebook named Trip. Reading it before the call would give
        // the parent.
        ExportRecord record{output.path()};
        ExportToHtml(record, scope, page, false);
        return record.path;
    }
    // A missing file reads as an empty string, so a page that was not written shows up as a failed
    // comparison in the caller.
    static QString read(const QString &path) { return QString::fromUtf8(ReadTestFile(path).value_or(QByteArray())); }
    // The style attribute of the note's block on the page.
    static QString blockStyle(const QString &page, const NBNote &note)
    {
        // Matches the opening tag exactly, with id before style and nothing else in it. The GUID
        // goes into the pattern unescaped, so it must hold no characters special to regular
        // expressions. Without a match the result is an empty string, which an expected empty
        // style would not tell apart from a missing block; expected styles should therefore hold
        // at least the position.
        const QRegularExpression block(QStringLiteral("<div id=\"id%1\" style=\"([^\"]*)\">").arg(note.guid()));
        return block.match(page).captured(1);
    }
    // The href of the link that shows the words.
    static QString hrefOf(const QString &page, const QString &words)
    {
        // The words may sit directly in the link or inside one span that carries their formatting.
        // The closing "<" makes them match to their end, so "Mark" does not match a link reading
        // "Marked". The search runs on raw HTML: words with "&" would have to be passed as
        // "&amp;".
        const QRegularExpression link(
            QStringLiteral("<a href=\"([^\"]*)\">(?:<span[^>]*>)?%1<").arg(QRegularExpression::escape(words)));
        // The first link with these words wins, so the words must be unique on a page. No match
        // gives an empty string.
        return link.match(page).captured(1);
    }
    static BorderSpec border(int32_t type, float lineWidth, float thickness, float offset, Kolor line, Kolor back)
    {
        // Zeroes the fields that are not set below, so that a look depends on the arguments alone.
        BorderSpec made{};
        made.borderType = type;
        made.lineWidth = lineWidth;
        made.thickness = thickness;
        made.offset = offset;
        made.lineKolor = line;
        made.innerKolor = kNoKolor;
        made.backKolor = back;
        return made;
    }
    static std::shared_ptr<NBSection> sectionAt(NBNotebook &notebook, size_t index)
    {
        // Gives null when the child at this place is not a section; callers dereference the result
        // without a check.
        return std::dynamic_pointer_cast<NBSection>(notebook.children().at(index));
    }
    // The note's text with an internal link at its end.
    static void appendLink(NBTextNote &note, const QString &address, const QString &words)
    {
        // Comes before the note is opened for editing, here and in addBookmark.
        note.setReady(true);
        NBLumaretDocument *document = openForEditing(note);
        ASSERT_TRUE(document);
        // A selection of length 0 is a caret, so the link is inserted and replaces nothing. It
        // stands one place before the end of the user's text; a second call therefore adds its
        // link after the first.
        document->activeEditor().setSelection(document->userLength() - 1, 0);
        document->activeEditor().insertLink(address, words);
        // The edit was made in the open document; it has to be saved into the note before an
        // export is run.
        note.ensureChangesAreSaved();
    }
    // A bookmark at the start of the note's text; its GUID.
    static QString addBookmark(NBTextNote &note)
    {
        note.setReady(true);
        NBLumaretDocument *document = openForEditing(note);
        // ASSERT_TRUE would not compile here, since it returns without a value and this function
        // returns a string. The expectation records the failure and the check below leaves early.
        EXPECT_TRUE(document);
        if (!document)
            return QString();
        // The second argument is a length: with the text "Mark this" the bookmark covers "Mark".
        // The start is taken from KnotLimitCp and not assumed to be 0. The note needs at least
        // four characters from there on.
        document->activeEditor().setSelection(KnotLimitCp(document->lumaretDoc(), 0), 4);
        document->activeEditor().createBookmark(QStringLiteral("Mark"));
        note.ensureChangesAreSaved();
        // Asks for the bookmark at index 0, so the note must have had none before the call.
        return BookmarkGuid(document->lumaretDoc(), 0);
    }
    // A reference to the note's own bookmark at the end of its text.
    static void addCrossReference(NBTextNote &note, const QString &bookmark)
    {
        // Does not make the note ready itself; it is called after addBookmark, which has done so
        // and has supplied the GUID.
        NBLumaretDocument *document = openForEditing(note);
        ASSERT_TRUE(document);
        LumaretDoc *engine = document->lumaretDoc();
        KinkEntry variable{};
        variable.value = kVarLink;
        // The variable does not hold the GUID but its index in this document's own table, so the
        // bookmark must already exist in the same document.
        variable.extra = FindBookmarkGuidIndex(engine, bookmark);
        // Start and end are equal, so the range is empty and the reference is inserted without
        // overwriting text.
        DocRange end{engine, engine->userLength - 1, engine->userLength - 1};
        ASSERT_TRUE(InsertKnotCore(&end, CurrentPane(engine), kKnotVariable, 0, 0, nullptr, 1, &variable, false));
        note.ensureChangesAreSaved();
    }
    static std::shared_ptr<NBLinkNote> linkNote(NBPage &page, const QRectF &frame, const QString &address,
                                                const QString &shown)
    {
        // The cast is unchecked and holds because the type asked for on the same line is the link
        // type. The other note helpers rely on the same pairing.
        auto link = std::static_pointer_cast<NBLinkNote>(page.createNote(QString(), kNoteTypeLink));
        link->setFrame(frame);
        link->setUrlOnly(address);
        // The shown words are set apart from the address, so a test can give the two different
        // content and find the link by its words.
        link->setDisplayText(shown);
        return link;
    }
    static std::shared_ptr<NBImageNote> imageNote(NBPage &page, const std::shared_ptr<NBFileRef> &file)
    {
        auto note = std::static_pointer_cast<NBImageNote>(page.createNote(QString(), kNoteTypeImage));
        // A fixed frame that the border and picture test repeats in its expected CSS: left 40, top
        // 200, width 30, height 20. Changing it here means changing it there.
        note->setFrame(QRectF(40, 200, 30, 20));
        note->setFileRef(file);
        return note;
    }
    // Runs a checking program on the file or folder; skips when it is missing.
    static void check(const char *tool, const QStringList &arguments)
    {
        // A missing tool marks the test as skipped, yet only this helper returns: expectations
        // after the call are still evaluated.
        const QString program = FindTool(tool);
        if (program.isEmpty())
            GTEST_SKIP() << tool << " comes with scripts/install-deps.sh";
        QProcess process;
        // Error output is merged into standard output, so that the readAll in the failure message
        // below includes what the tool complained about.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // False when the program could not be started or is still running after 60 seconds; the
        // exit code below would mean nothing then.
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << tool << ": " << process.readAll().toStdString();
    }
};

} // namespace

// A notebook of two sections: an index under section headings, every page
// opening with the index link, every note 20 points lower than on the
// canvas, well-formed pages whose links all arrive.
TEST_F(ExportHtmlTest, ANotebookOfTwoSectionsBecomesAnIndexedFolder)
{
    // The list gives the pages of each section: two in the first, one in the second.
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Trip"), {2, 1});
    ASSERT_TRUE(notebook);
    show(*notebook);
    sectionAt(*notebook, 0)->setName(QStringLiteral("Plans"));
    sectionAt(*notebook, 1)->setName(QStringLiteral("Notes & more"));
    const std::shared_ptr<NBPage> first = pageAt(*notebook, 0, 0);
    const std::shared_ptr<NBPage> second = pageAt(*notebook, 0, 1);
    const std::shared_ptr<NBPage> third = pageAt(*notebook, 1, 0);
    first->setName(QStringLiteral("Route"));
    second->setName(QStringLiteral("Budget"));
    third->setName(QStringLiteral("Diary"));
    const std::shared_ptr<NBTextNote> text = textNote(*first, QRectF(30, 60, 200, 40), QStringLiteral("Day one"));
    // Links to a page of the other section, so the export has to know the file names of later
    // pages while it writes this one.
    appendLink(*text, NewLinkToElement(*third).value_or(QString()), QStringLiteral("to the diary"));
    textNote(*second, QRectF(50, 90, 200, 40), QStringLiteral("Costs"));
    linkNote(*third, QRectF(70, 130, 100, 20), NewLinkToElement(*second).value_or(QString()), QStringLiteral("Budget"));

    const QString folder = exportHtml(ExportScope::Notebook, first);
    EXPECT_EQ(folder, output.filePath(QStringLiteral("Trip")));
    // The images folder is expected although no note here has a picture. Folders end in a slash,
    // and capitals sort before small letters, which puts the pages ahead of images/.
    EXPECT_EQ(tree(folder), (QStringList{QStringLiteral("Budget.html"), QStringLiteral("Diary.html"),
                                         QStringLiteral("Route.html"), QStringLiteral("images/"),
                                         QStringLiteral("index.html"), QStringLiteral("styles.css")}));
    const QString index = read(folder + QStringLiteral("/index.html"));
    EXPECT_TRUE(index.contains(QStringLiteral("<title>index</title>")));
    // The entries follow the order of the notebook, not the alphabet: Route comes before Budget.
    // The "&" of the second section's name must arrive as "&amp;". Comparing with endsWith also
    // proves that nothing precedes the first heading in the body and nothing follows the last
    // entry.
    const QString entries = QStringLiteral(
        "<body>\n"
        "\t<p style=\"font-size:16pt;\">Plans</p>\n"
        "\t<p style=\"font-size:14pt;margin-left:22pt;\"><a href=\"Route.html\">Route</a></p>\n"
        "\t<p style=\"font-size:14pt;margin-left:22pt;\"><a href=\"Budget.html\">Budget</a></p>\n"
        "\t<p style=\"font-size:16pt;\">Notes &amp; more</p>\n"
        "\t<p style=\"font-size:14pt;margin-left:22pt;\"><a href=\"Diary.html\">Diary</a></p>\n"
        "</body>\n</html>\n");
    EXPECT_TRUE(index.endsWith(entries)) << index.toStdString();

    // The loop reaches a page's file through its name, which works because these names hold plain
    // letters and need no replacing.
    for (const std::shared_ptr<NBPage> &page : {first, second, third}) {
        const QString written = read(QStringLiteral("%1/%2.html").arg(folder, page->name()));
        EXPECT_TRUE(written.contains(
            QStringLiteral("<body>\n\t<p style=\"font-size:14px;\"><a href=\"index.html\">Index</a></p>\n")))
            << page->name().toStdString();
        EXPECT_TRUE(written.contains(QStringLiteral("<title>%1</title>").arg(page->name())));
        for (const std::shared_ptr<NBNote> &note : page->notes()) {
            const QRectF frame = note->frame();
            // The shift leaves room for the index link at the top of the page. The note at (30,
            // 60) on Route must read left:30pt; top:80pt;. Fractions of the frame are cut off by
            // int.
            EXPECT_TRUE(blockStyle(written, *note)
                            .contains(QStringLiteral("left:%1pt; top:%2pt;").arg(int(frame.x())).arg(int(frame.y()) + 20)))
                << page->name().toStdString() << " " << note->noteType();
        }
    }
    // A link to a whole page also gets an anchor, made of "id" and the page's GUID; the link
    // checker below follows such anchors too.
    EXPECT_EQ(hrefOf(read(folder + QStringLiteral("/Route.html")), QStringLiteral("to the diary")),
              QStringLiteral("Diary.html#id%1").arg(third->guid()));
    EXPECT_EQ(hrefOf(read(folder + QStringLiteral("/Diary.html")), QStringLiteral("Budget")),
              QStringLiteral("Budget.html#id%1").arg(second->guid()));

    // tree gives names relative to the folder, so they are turned into full paths for the checker,
    // which gets all pages in one run.
    QStringList pages;
    for (const QString &item : tree(folder))
        if (item.endsWith(QLatin1String(".html")))
            pages << QDir(folder).filePath(item);
    check("xmllint", QStringList{QStringLiteral("--noout")} + pages);
    check("python3", {QStringLiteral(QUILO_HTML_LINK_CHECK), folder});
    EXPECT_TRUE(alerts.alerts.empty());
}

// Page files are named after the pages: other characters become "_", a
// name taken gets a number, and with more than one page "index.html" is the
// index's; one page alone is the index, titled after its own file name.
TEST_F(ExportHtmlTest, PageFileNames)
{
    // In the first row "Plans & Ideas" gets three underscores, for space, "&" and space, while
    // "Plans/Ideas" gets one, so the two do not clash. The third page repeats the first and
    // becomes "-1". The empty name becomes Untitled, and a page called index has to give way to
    // the real index. The accented letter counts as one character, and parentheses and digits are
    // kept. An empty list of files stands for the case of a single page.
    const struct {
        std::vector<const char *> pageNames;
        QStringList files;
    } cases[] = {
        {{"Plans & Ideas", "Plans/Ideas", "Plans & Ideas", "", "index", "Caf\u00e9 (2)"},
         {QStringLiteral("Plans___Ideas.html"), QStringLiteral("Plans_Ideas.html"), QStringLiteral("Plans___Ideas-1.html"),
          QStringLiteral("Untitled.html"), QStringLiteral("index-1.html"), QStringLiteral("Caf__(2).html")}},
        {{"index"}, {}},
    };
    for (const auto &c : cases) {
        // One section with as many pages as the row has names. The count also goes into the
        // notebook's name, which keeps the two rows apart.
        std::shared_ptr<NBNotebook> notebook =
            makeNotebookWithPages(QStringLiteral("Names%1").arg(c.pageNames.size()), {int(c.pageNames.size())});
        ASSERT_TRUE(notebook);
        sectionAt(*notebook, 0)->setName(QStringLiteral("Ideas"));
        for (size_t i = 0; i < c.pageNames.size(); ++i)
            pageAt(*notebook, 0, i)->setName(QString::fromUtf8(c.pageNames[i]));
        // Each row gets a folder of its own, deleted at the end of the pass, so the files must be
        // read within the loop.
        QTemporaryDir scratch;
        ExportRecord record{scratch.path()};
        ExportToHtml(record, ExportScope::Section, pageAt(*notebook, 0, 0), false);
        QStringList expected = c.files;
        expected << QStringLiteral("images/") << QStringLiteral("index.html") << QStringLiteral("styles.css");
        // The rows list files in page order, but tree is compared in sorted order, so the list is
        // sorted after the fixed entries were added.
        expected.sort();
        EXPECT_EQ(tree(record.path), expected) << c.pageNames.size();
        const QString index = read(record.path + QStringLiteral("/index.html"));
        // A single page is written straight to index.html. There is no list of pages to check,
        // hence the continue.
        if (c.files.isEmpty()) {
            EXPECT_TRUE(index.contains(QStringLiteral("<title>index</title>")));
            EXPECT_FALSE(index.contains(QStringLiteral("Index</a>"))) << "one page has no index link";
            continue;
        }
        for (const QString &file : c.files)
            EXPECT_TRUE(index.contains(QStringLiteral("<a href=\"%1\">").arg(file))) << file.toStdString();
    }
}

// Internal links inside the export point to the page file and the anchor of
// their target; links to anything else keep their address.
TEST_F(ExportHtmlTest, InternalLinksPointIntoTheExport)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Links"), {2, 2});
    ASSERT_TRUE(notebook);
    show(*notebook);
    const std::shared_ptr<NBPage> from = pageAt(*notebook, 0, 0);
    const std::shared_ptr<NBPage> holder = pageAt(*notebook, 0, 1);
    const std::shared_ptr<NBPage> secondFirst = pageAt(*notebook, 1, 0);
    from->setName(QStringLiteral("From"));
    holder->setName(QStringLiteral("Holder"));
    secondFirst->setName(QStringLiteral("Second"));
    pageAt(*notebook, 1, 1)->setName(QStringLiteral("Later"));
    // The text has to begin with at least four characters for addBookmark; its first word is also
    // what the reference to the bookmark shows.
    const std::shared_ptr<NBTextNote> marked = textNote(*holder, QRectF(20, 60, 200, 60), QStringLiteral("Mark this"));
    const QString bookmark = addBookmark(*marked);
    ASSERT_FALSE(bookmark.isEmpty());
    addCrossReference(*marked, bookmark);
    // The address of a bookmark is its note's address, a slash, the bookmark's GUID and a suffix.
    // The expected hrefs below hold just the GUID, so the suffix must be dropped on the way.
    const QString toBookmark = NewLinkToElement(*marked).value_or(QString()) + u'/' + bookmark + QStringLiteral("=%2A");
    const std::shared_ptr<NBTextNote> linking = textNote(*from, QRectF(20, 60, 300, 60), QStringLiteral("See"));
    appendLink(*linking, toBookmark, QStringLiteral("the mark"));
    appendLink(*linking, NewLinkToElement(*sectionAt(*notebook, 1)).value_or(QString()), QStringLiteral("section two"));
    appendLink(*linking, NewLinkToElement(*notebook).value_or(QString()), QStringLiteral("the notebook"));
    // The title is a text note of its own, and links in it have to be rewritten like those in the
    // body.
    const auto title = std::dynamic_pointer_cast<NBTextNote>(from->titleNote());
    ASSERT_TRUE(title);
    appendLink(*title, toBookmark, QStringLiteral("titled mark"));

    const QString folder = exportHtml(ExportScope::Notebook, from);
    const QString fromPage = read(folder + QStringLiteral("/From.html"));
    const QString holderPage = read(folder + QStringLiteral("/Holder.html"));
    // A bookmark becomes its page's file plus "#id" and the bookmark's GUID, and the file is named
    // even when the link stands on that same page. A section's link goes to its first page, here
    // Second.html, with the section's own GUID as anchor. The page member is a reference, so the
    // strings read above must outlive this table.
    const struct {
        const char *what;
        const QString &page;
        QString words;
        QString href;
    } cases[] = {
        {"a bookmark on another page", fromPage, QStringLiteral("the mark"), QStringLiteral("Holder.html#id") + bookmark},
        {"from a title", fromPage, QStringLiteral("titled mark"), QStringLiteral("Holder.html#id") + bookmark},
        {"a bookmark of the same note", holderPage, QStringLiteral("Mark"), QStringLiteral("Holder.html#id") + bookmark},
        {"the second section", fromPage, QStringLiteral("section two"),
         QStringLiteral("Second.html#id") + sectionAt(*notebook, 1)->guid()},
        {"the notebook", fromPage, QStringLiteral("the notebook"), QStringLiteral("Holder.html#id") + notebook->guid()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hrefOf(c.page, c.words), c.href) << c.what;
    check("python3", {QStringLiteral(QUILO_HTML_LINK_CHECK), folder});

    // The first section alone: the second lies outside it.
    const QString section = exportHtml(ExportScope::Section, from);
    // The same page as before, exported with less around it: the note's link is unchanged, and
    // just the scope decides how it is written.
    const QString alone = read(section + QStringLiteral("/From.html"));
    EXPECT_EQ(hrefOf(alone, QStringLiteral("section two")),
              NewLinkToElement(*sectionAt(*notebook, 1)).value_or(QString()));
    // Holder belongs to the first section, so this link is still resolved within the smaller
    // export.
    EXPECT_EQ(hrefOf(alone, QStringLiteral("the mark")), QStringLiteral("Holder.html#id") + bookmark);
}

// Borders as CSS, by type; pictures copied once per file reference into the
// images folder, TIFF saved again by the image saver.
TEST_F(ExportHtmlTest, BordersAndPictures)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Looks"), {1});
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    page->setName(QStringLiteral("Looks"));
    // Leaves room for the notes made below, whose place in the stack is checked through z-index.
    clear(*page);
    const Kolor red(200, 0, 0, 100);
    const Kolor pale(250, 240, 200, 100);
    // The sizes come out as whole points: an offset of 2.5 gives a padding of 3pt, a serrated
    // thickness of 2.5 a width of 3pt, and a line of 0.2 still gets 1pt. With no border and no
    // background the offset of 6 is dropped, so the style ends after the size. A border line
    // without colour is written as transparent and keeps its width.
    const struct {
        const char *what;
        BorderSpec look;
        const char *styles;  // after the block's size
    } cases[] = {
        {"none without background", border(kBorderSpecNone, 1, 0, 6, red, kNoKolor), ""},
        {"none on a background", border(kBorderSpecNoneGiven, 1, 0, 2.5f, red, pale),
         " border-style:none; padding:3pt; background-color:rgb(250,240,200);"},
        {"double", border(kBorderSpecDouble, 1.2f, 0, 0, red, kNoKolor),
         " border-style:double; border-width:6pt; border-color:rgb(200,0,0);"},
        {"serrated", border(kBorderSpecSerrated, 1, 2.5f, 0, red, kNoKolor),
         " border-style:dashed; border-width:3pt; border-color:rgb(200,0,0);"},
        {"thin and invisible", border(kBorderSpecDots, 0.2f, 0, 0, kNoKolor, kNoKolor),
         " border-style:dotted; border-width:1pt; border-color:transparent;"},
    };
    std::vector<std::shared_ptr<NBTextNote>> notes;
    for (const auto &c : cases) {
        notes.push_back(textNote(*page, QRectF(20, 40, 100, 30), QString::fromLatin1(c.what)));
        notes.back()->setBorderSpec(c.look);
    }
    // Decodes a 6 by 4 PNG and encodes it as TIFF, so the size of the exported picture can be
    // checked further down.
    const std::unique_ptr<BWImage> picture = BWImage::initWithCGImage(QImage::fromData(png(6, 4)), QSizeF());
    ASSERT_TRUE(picture);
    const auto tiff = NBFileRef::fileRefWithData(TiffFromImage(*picture), *notebook, QString(), QStringLiteral("TIF"));
    const auto shared = NBFileRef::fileRefWithData(png(6, 4), *notebook, QString(), QStringLiteral("png"));
    imageNote(*page, tiff);
    // Two notes share one file reference: one file is expected in the images folder, but two img
    // tags that point to it.
    const auto once = imageNote(*page, shared);
    imageNote(*page, shared);
    // A reference whose GUID, read from a damaged record, is a path.
    const QString outside = output.filePath(QStringLiteral("elsewhere/photo.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).path()));
    ASSERT_TRUE(WriteTestFile(outside, png(5, 5)));
    // Taken as a file name inside Looks/images, this GUID would lead two folders up, to escape.png
    // in the output folder; the test checks that no such file appears. This must stay the last
    // picture on the page, because its written name is found below through the last img tag.
    imageNote(*page, NBFileRef::fileRefWithPath(outside, *notebook, QStringLiteral("../../escape"), QString()));

    const QString folder = exportHtml(ExportScope::Page, page);
    const QString written = read(folder + QStringLiteral("/index.html"));
    // The title has z-index 0, so the first of these notes has 1. A page exported alone has no
    // index link, and top stays at the frame's 40. Text blocks have height:auto, whatever the
    // height of the frame.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(blockStyle(written, *notes[i]),
                  QStringLiteral("position:absolute; z-index:%1; left:20pt; top:40pt; width:100pt; height:auto;%2")
                      .arg(i + 1)  // after the title
                      .arg(QLatin1String(cases[i].styles)))
            << cases[i].what;
    EXPECT_FALSE(QFileInfo::exists(output.filePath(QStringLiteral("escape.png"))));
    QStringList images = QDir(folder + QStringLiteral("/images")).entryList(QDir::Files);
    // Three files for four image notes: the saved TIFF, the shared PNG and the picture from
    // outside. The assertion also protects the calls to front below, which need a list that is not
    // empty.
    ASSERT_EQ(images.size(), 3) << images.join(u' ').toStdString();
    // Takes the text after the last img tag up to the closing quote, which is the name given to
    // the outside picture. With that and the shared PNG removed, the entry left over is the saved
    // TIFF.
    images.removeAll(QFileInfo(written.section(QStringLiteral("<img src=\"images/"), -1).section(u'"', 0, 0)).fileName());
    const QString copied = shared->guid() + QStringLiteral(".png");
    EXPECT_TRUE(images.contains(copied));
    images.removeAll(copied);
    EXPECT_TRUE(images.front().startsWith(tiff->guid() + u'.')) << "saved, not copied";
    EXPECT_FALSE(images.front().endsWith(QLatin1String(".TIF")));
    EXPECT_EQ(QImage(folder + QStringLiteral("/images/") + images.front()).size(), QSize(6, 4));
    EXPECT_EQ(written.count(QStringLiteral("<img src=\"images/%1\" alt=\"\" style=\"width:30pt; height:20pt;\" />").arg(copied)),
              2);
    // Title 0, five text notes 1 to 5, the TIFF 6, so this one is 7. Unlike a text block, a
    // picture's block has a fixed height.
    EXPECT_EQ(blockStyle(written, *once), QStringLiteral("position:absolute; z-index:7; left:40pt; top:200pt; "
                                                          "width:30pt; height:20pt;"));
}

// Pictures made for the page: a drawing at its frame's size, a file's icon
// at the icon size with the file's title under it in the same block.
TEST_F(ExportHtmlTest, MadePictures)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Made"), {1});
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    auto drawing = std::static_pointer_cast<NBDrawingNote>(page->createNote(QString(), kNoteTypeDrawing));
    drawing->setDrawingType(kDrawingRectangle);
    // Points 0 and 1 are opposite corners of the rectangle, in the drawing's own coordinates.
    // Native size, rotated rectangle and frame all measure 60 by 40, so no scaling enters into the
    // expected size.
    drawing->setPoint(QPointF(0, 0), 0);
    drawing->setPoint(QPointF(60, 40), 1);
    drawing->setNativeSize(QSizeF(60, 40));
    drawing->setRotatedRect(QRectF(0, 0, 60, 40));
    drawing->setFrame(QRectF(20, 100, 60, 40));
    auto file = std::static_pointer_cast<NBFileNote>(page->createNote(QString(), kNoteTypeFile));
    file->setFileRef(NBFileRef::fileRefWithData(QByteArray("plain"), *notebook, QString(), QStringLiteral("txt")));
    file->setFrame(QRectF(200, 100, 90, 80));
    // Differs from the frame's 90 by 80 on purpose: the block must take its width from the frame
    // and the picture its size from this value.
    file->setFileIconSize(32);
    file->setDisplayText(QStringLiteral("a & b.txt"));

    const QString folder = exportHtml(ExportScope::Page, page);
    const QString written = read(folder + QStringLiteral("/index.html"));
    // The group captures the name of the picture file, which is generated and cannot be known
    // beforehand. The rest fixes the markup down to its tabs and line breaks.
    const QRegularExpression image(QStringLiteral("<div id=\"id%1\" style=\"[^\"]*width:60pt; height:40pt;\">\n"
                                                  "\t\t<p style=\"text-align:center;\">\n"
                                                  "\t\t\t<img src=\"images/([^\"]+)\" alt=\"\" style=\"width:60pt; "
                                                  "height:40pt;\" />\n\t\t</p>\n\t</div>\n")
                                       .arg(drawing->guid()));
    const QRegularExpressionMatch drawn = image.match(written);
    ASSERT_TRUE(drawn.hasMatch()) << written.toStdString();
    // A file that is missing or cannot be decoded loads as a null image of size 0 by 0, so this
    // also proves that the picture exists.
    EXPECT_EQ(QImage(folder + QStringLiteral("/images/") + drawn.captured(1)).size(), QSize(60, 40));
    // The block is as wide as the frame, but its height is auto, since the title is added under
    // the icon.
    const QRegularExpression icon(QStringLiteral("<div id=\"id%1\" style=\"[^\"]*width:90pt; height:auto;\">\n"
                                                 "\t\t<p style=\"text-align:center;\">\n"
                                                 "\t\t\t<img src=\"images/([^\"]+)\" alt=\"\" style=\"width:32pt; "
                                                 "height:32pt;\" />\n\t\t</p>\n"
                                                 "\t\t<p style=\"text-align:center; text-indent:0;\">\n"
                                                 "\t\ta &amp; b.txt\n\t\t</p>\n\t</div>\n")
                                      .arg(file->guid()));
    const QRegularExpressionMatch shown = icon.match(written);
    ASSERT_TRUE(shown.hasMatch()) << written.toStdString();
    EXPECT_EQ(QImage(folder + QStringLiteral("/images/") + shown.captured(1)).size(), QSize(32, 32));
}

// The body takes the page's background: its picture as it is, or made at
// its scale and opacity; else its colour unless that is plain white.
TEST_F(ExportHtmlTest, PageBackgrounds)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Backs"), {1});
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    const auto picture = NBFileRef::fileRefWithData(png(8, 6), *notebook, QString(), QStringLiteral("png"));
    // Holds parentheses and a dot, so it is escaped before it goes into a pattern.
    const QString copied = QStringLiteral("url(images/%1.png)").arg(picture->guid());
    // Opacity and scaling count in thousandths: 1000 and 1000 leave the picture alone and its file
    // is copied under its own GUID. 500 and 2000 call for a new picture, half opaque and twice as
    // large, whose name the pattern captures. The last row asks for four thousand million times
    // the size; no picture comes of it and the body stays bare.
    const struct {
        const char *what;
        bool withPicture;
        uint64_t opacity;
        uint64_t scaling;
        bool tile;
        Kolor kolor;
        QRegularExpression body;
    } cases[] = {
        {"a picture as it is, tiled", true, 1000, 1000, true, kNoKolor,
         QRegularExpression(QStringLiteral("<body style=\"background-image:%1; background-attachment:scroll; "
                                           "background-position:top left; background-repeat:repeat;\">\n")
                                .arg(QRegularExpression::escape(copied)))},
        {"a faded picture, made", true, 500, 2000, false, kNoKolor,
         QRegularExpression(QStringLiteral("<body style=\"background-image:url\\(images/([-0-9A-F]+\\.png)\\);.*"
                                           "background-repeat:no-repeat;\">\n"))},
        {"a colour", false, 1000, 1000, false, Kolor(250, 240, 200, 100),
         QRegularExpression(QStringLiteral("<body style=\"background-color:rgb\\(250,240,200\\);\">\n"))},
        {"plain white", false, 1000, 1000, false, Kolor(255, 255, 255, 100), QRegularExpression(QStringLiteral("<body>\n"))},
        {"a scale no picture can have", true, 500, 4'000'000'000'000ull, false, kNoKolor,
         QRegularExpression(QStringLiteral("<body>\n"))},
    };
    // The page is used again for every row, so each setting is assigned anew; one left out would
    // carry over from the row before.
    for (const auto &c : cases) {
        page->setBackground(c.withPicture ? picture->guid() : QString(), QString());
        page->setBackgroundOpacity(c.opacity);
        page->setBackgroundScaling(c.scaling);
        page->setTileBackground(c.tile);
        page->setBackgroundKolor(c.kolor);
        QTemporaryDir scratch;
        ExportRecord record{scratch.path()};
        ExportToHtml(record, ExportScope::Page, page, false);
        const QRegularExpressionMatch body = c.body.match(read(record.path + QStringLiteral("/index.html")));
        ASSERT_TRUE(body.hasMatch()) << c.what << "\n" << read(record.path + QStringLiteral("/index.html")).toStdString();
        // Just the pattern for the faded picture has a group. For the others captured(1) is empty
        // and there is no image to open.
        if (!body.captured(1).isEmpty()) {  // a picture made
            const QImage made(record.path + QStringLiteral("/images/") + body.captured(1));
            // 8 by 6 at a scale of 2000 gives 16 by 12.
            EXPECT_EQ(made.size(), QSize(16, 12)) << "twice the picture's size";
            // Half of 255 is 127.5; the tolerance of 2 allows for rounding when the picture is
            // drawn and saved.
            EXPECT_NEAR(qAlpha(made.pixel(4, 4)), 128, 2) << "half opaque";
        }
    }
}

// A link note's words and address are text, whatever they hold.
TEST_F(ExportHtmlTest, LinkNoteTextStaysText)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Odd"), {1});
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    page->setName(QStringLiteral("Odd"));
    // The address carries "&" and double quotes, which would break out of the href attribute if
    // written as they are; the words carry a tag that must show as text.
    linkNote(*page, QRectF(20, 40, 100, 20), QStringLiteral("http://example.org/?a=1&b=\"2\""), QStringLiteral("A & <b>"));
    const QString folder = exportHtml(ExportScope::Page, page);
    const QString written = read(folder + QStringLiteral("/index.html"));
    // Each "&" becomes "&amp;", each quote in the address "&quot;", and the angle brackets "&lt;"
    // and "&gt;".
    EXPECT_TRUE(written.contains(QStringLiteral(
        "\t\t<p style=\"font-size:12pt;\">\n\t\t<a href=\"http://example.org/?a=1&amp;b=&quot;2&quot;\">"
        "A &amp; &lt;b&gt;</a>\n\t\t</p>\n\t</div>\n")))
        << written.toStdString();
    check("xmllint", {QStringLiteral("--noout"), folder + QStringLiteral("/index.html")});
}

// A font named in Japanese: the style sheet stays ASCII, the name written
// as CSS escapes.
TEST_F(ExportHtmlTest, TheStyleSheetIsAscii)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Fonts"), {1});
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    const QFont japanese(QStringLiteral("\u30e1\u30a4\u30ea\u30aa"), 14);
    // Made by hand and not with textNote, because the font has to go into the note's text through
    // lumxFromString.
    const auto note = std::static_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
    note->setFrame(QRectF(20, 60, 200, 40));
    note->setLumx(NBTextNote::lumxFromString(QStringLiteral("Kanji"), &japanese).value_or(QString()));

    const QString folder = exportHtml(ExportScope::Page, page);
    const QByteArray css = ReadTestFile(folder + QStringLiteral("/styles.css")).value_or(QByteArray());
    // all_of is true for an empty range, so without this line a missing style sheet would pass the
    // next check.
    ASSERT_FALSE(css.isEmpty());
    // The cast matters where char is signed: a byte such as 0xE3 would be negative there and count
    // as below 0x80.
    EXPECT_TRUE(std::all_of(css.begin(), css.end(), [](char c) { return uchar(c) < 0x80; }));
    // Each of the four characters becomes a backslash and six hex digits, U+30E1 for example
    // \0030e1. Six is the most that a CSS escape can take, so the next character cannot be read as
    // part of it and no space is needed between them.
    EXPECT_TRUE(css.contains("\"\\0030e1\\0030a4\\0030ea\\0030aa\"")) << css.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/index.html")));
}

// A section whose password was not given: alone it leaves an empty index
// and the style sheet; a page of it writes nothing.
TEST_F(ExportHtmlTest, LockedSections)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Closed"), {1});
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBSection> section = sectionAt(*notebook, 0);
    section->setName(QStringLiteral("Secret"));
    // Set last, once the section has its page and its name; from here on the section counts as
    // locked.
    section->setPassword(HashPassword(QStringLiteral("secret")).value_or(QString()));
    const struct {
        ExportScope scope;
        const char *detail;
        QStringList tree;
    } cases[] = {
        {ExportScope::Section, "It was not exported.",
         {QStringLiteral("Secret/"), QStringLiteral("Secret/images/"), QStringLiteral("Secret/index.html"),
          QStringLiteral("Secret/styles.css")}},
        {ExportScope::Page, "The page was not exported.", {}},
    };
    for (const auto &c : cases) {
        // Alerts pile up in the fixture, so they are cleared for each row to make the count of one
        // below hold.
        alerts.alerts.clear();
        QTemporaryDir scratch;
        ExportRecord record{scratch.path()};
        ExportToHtml(record, c.scope, pageAt(*notebook, 0, 0), false);
        // An assertion and not an expectation, since the next lines read the first alert.
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Locked section not exported."));
        EXPECT_EQ(alerts.alerts[0].moreInfo,
                  QStringLiteral("The section \"Secret\" is password protected and currently locked. %1")
                      .arg(QLatin1String(c.detail)));
        // Lists the parent folder and not record.path, so that the section's folder itself shows
        // up, and so that a refused page is seen to leave nothing at all.
        EXPECT_EQ(tree(scratch.path()), c.tree);
        // For the section, the index must exist without linking to any page. For the page, the
        // record keeps the path it was given, which tells a caller that no folder was made.
        if (c.scope == ExportScope::Section)
            EXPECT_FALSE(read(record.path + QStringLiteral("/index.html")).contains(QStringLiteral("<a ")));
        else
            EXPECT_EQ(record.path, scratch.path());
    }
}

} // namespace ExportHtmlTests
