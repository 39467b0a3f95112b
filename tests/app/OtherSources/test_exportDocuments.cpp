/*
 * Exports pages, sections and notebooks into single files and examines them from outside. RTF is
 * read as plain text through unrtf and as raw markup through two patterns, a PDF through pdfinfo
 * and pdftotext, an archive through unzip; a test whose tool is missing is skipped. Each test
 * shows a notebook and fills its pages before it exports. The page passed to an export is a
 * starting point, from which the scope reaches its section or notebook.
 */
#include "ExportFixture.h"

#include "OtherSources/exportArchive.h"
#include "OtherSources/exportDocuments.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"

#include <QRegularExpression>

// Pages, sections and notebooks exported as one RTF document, one PDF or a
// zipped archive.

namespace ExportDocumentsTests {

namespace {

class ExportDocumentsTest : public ExportTest
{
protected:
    // The names the RTF's fields link to, and the bookmarks it defines.
    static QStringList fieldTargets(const QString &rtf)
    {
        QStringList targets;
        // After both rounds of escaping the pattern looks for two backslashes and an l, since RTF
        // writes the field's own backslash doubled. HYPERLINK \\l "abc" gives abc; a link with a
        // plain address has no such switch and is passed over.
        static const QRegularExpression field(QStringLiteral("HYPERLINK +\\\\\\\\l +\"([^\"]+)\""));
        for (const QRegularExpressionMatch &match : field.globalMatch(rtf))
            targets << match.captured(1);
        return targets;
    }
    static QStringList bookmarks(const QString &rtf)
    {
        QStringList names;
        // Matches where a bookmark starts and not where it ends, so each definition counts once.
        static const QRegularExpression start(QStringLiteral("\\\\bkmkstart ([^}]+)\\}"));
        for (const QRegularExpressionMatch &match : start.globalMatch(rtf))
            names << match.captured(1);
        return names;
    }
    static QString rtfOf(const QString &path)
    {
        // Latin-1 turns every byte into one character, so no byte can fail to decode. An
        // unreadable file gives an empty text, on which a check for something's absence would
        // pass; the tests therefore assert the export's success first.
        return QString::fromLatin1(ReadTestFile(path).value_or(QByteArray()));
    }
};

} // namespace

// A notebook of two sections: both headings and every page in order, page
// breaks between the pages of a section, a link between exported pages as a
// link to a bookmark the file defines, and no bookmark that no link uses.
TEST_F(ExportDocumentsTest, OneRtfOfANotebook)
{
    if (FindTool("unrtf").isEmpty())
        GTEST_SKIP() << "unrtf comes with scripts/install-deps.sh";
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Book"), {2, 1});
    ASSERT_TRUE(notebook);
    show(*notebook);
    std::dynamic_pointer_cast<NBSection>(notebook->children().at(0))->setName(QStringLiteral("Alpha section"));
    std::dynamic_pointer_cast<NBSection>(notebook->children().at(1))->setName(QStringLiteral("Beta section"));
    const std::shared_ptr<NBPage> first = pageAt(*notebook, 0, 0);
    const std::shared_ptr<NBPage> second = pageAt(*notebook, 0, 1);
    const std::shared_ptr<NBPage> third = pageAt(*notebook, 1, 0);
    for (const auto &page : {first, second, third})
        clear(*page);
    // Made before the links, because the second page's link needs this note as its target.
    const std::shared_ptr<NBTextNote> thirdWords = textNote(*third, QRectF(20, 60, 300, 60), QStringLiteral("Third page words"));
    // One link leads to a page and the next to a note in the other section, so both kinds of
    // target are covered, and both lie inside the exported notebook.
    linkingNote(*first, QRectF(20, 60, 300, 60), QStringLiteral("First page words "), *second);
    linkingNote(*second, QRectF(20, 60, 300, 60), QStringLiteral("Second page words "), *thirdWords);

    // The record is given just the folder. The export picks the file's name, here from the
    // notebook's, and leaves the full path in the record.
    ExportRecord record{output.path()};
    ASSERT_TRUE(ExportToWord(record, ExportScope::Notebook, first, false));
    EXPECT_EQ(record.path, output.filePath(QStringLiteral("Book.rtf")));
    const std::optional<QString> text = rtfText(record.path);
    ASSERT_TRUE(text);
    const QStringList order = {QStringLiteral("Alpha section"), QStringLiteral("First page words"),
                               QStringLiteral("Second page words"), QStringLiteral("Beta section"),
                               QStringLiteral("Third page words")};
    qsizetype at = 0;
    // Each search starts where the last piece was found. A missing or misplaced piece gives -1,
    // which is below any position and fails; the maximum then keeps the old position, so the
    // pieces after it are still checked.
    for (const QString &piece : order) {
        const qsizetype found = text->indexOf(piece, at);
        EXPECT_GE(found, at) << piece.toStdString() << " in order in:\n" << text->toStdString();
        at = std::max(at, found);
    }
    const QString rtf = rtfOf(record.path);
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\page"))) << "a page break between the first two pages";
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\sect"))) << "the second section starts a chapter";
    const QStringList targets = fieldTargets(rtf);
    // The order is that of the links in the document: the first page's, then the second's. The
    // extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    ASSERT_EQ(targets, (QStringList{second->guid(), thirdWords->guid()})) << rtf.toStdString();
    EXPECT_EQ(bookmarks(rtf), targets) << "the links' bookmarks are defined, no other";
    // A page's link shows the page's name, a note's its own text.
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\fldrslt P0.1}"))) << rtf.toStdString();
    // linkingNote shows "there" for both links. The link to a note keeps it, while the link to a
    // page has it replaced by the page's name, P0.1 for section 0, page 1.
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\fldrslt there}"))) << rtf.toStdString();
    EXPECT_FALSE(rtf.contains(QStringLiteral("???")));
    // Both targets were exported, so no link may still carry the program's own address.
    EXPECT_FALSE(rtf.contains(QStringLiteral("hfquilo:"), Qt::CaseInsensitive));
}

// A page export keeps a link to another page as its address; the page's
// own bookmark goes.
TEST_F(ExportDocumentsTest, APageKeepsLinksToOtherPages)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Book"), {2});
    ASSERT_TRUE(notebook);
    show(*notebook);
    const std::shared_ptr<NBPage> first = pageAt(*notebook, 0, 0);
    clear(*first);
    // The target is the section's second page, which a page export leaves out, so there is no
    // place in the file to link to.
    linkingNote(*first, QRectF(20, 60, 300, 60), QStringLiteral("See "), *pageAt(*notebook, 0, 1));
    ExportRecord record{output.path()};
    ASSERT_TRUE(ExportToWord(record, ExportScope::Page, first, false));
    const QString rtf = rtfOf(record.path);
    // The quote follows HYPERLINK directly, without the switch that fieldTargets looks for: this
    // is an address and not a bookmark.
    EXPECT_TRUE(rtf.contains(QStringLiteral("HYPERLINK \"hfquilo:"), Qt::CaseInsensitive)) << rtf.toStdString();
    EXPECT_TRUE(bookmarks(rtf).isEmpty());
}

// A section of three pages of different sizes as one PDF: three sheets of
// those sizes, their text in order.
TEST_F(ExportDocumentsTest, OnePdfOfASection)
{
    if (FindTool("pdfinfo").isEmpty() || FindTool("pdftotext").isEmpty())
        GTEST_SKIP() << "pdfinfo and pdftotext come with poppler-utils (scripts/install-deps.sh)";
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Sizes"), {3});
    ASSERT_TRUE(notebook);
    show(*notebook);
    const QSizeF extents[] = {{200, 100}, {400, 300}, {150, 600}};
    for (int index = 0; index < 3; ++index) {
        const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, size_t(index));
        clear(*page);
        // clear leaves the title, which would count towards the sheet's size and add its own text.
        if (const std::shared_ptr<NBNote> title = page->titleNote())
            page->deleteNote(title);
        // The note is the page's one item, so it sets the sheet's size. For 200 x 100 it is 174 x
        // 74 at (10, 10) and ends at (184, 84); the sheet reaches 16 further each way.
        textNote(*page, QRectF(QPointF(10, 10), extents[index] - QSizeF(26, 26)), QStringLiteral("Sheet %1").arg(index + 1));
    }
    ExportRecord record{output.path()};
    ExportToOnePdf(record, ExportScope::Section, pageAt(*notebook, 0, 0), true);
    ASSERT_TRUE(record.path.endsWith(QLatin1String(".pdf"))) << record.path.toStdString();
    EXPECT_EQ(opened, QStringList{output.path()}) << "the file is shown in its folder";
    // With a first and last page given, pdfinfo prints a size line for each page in the range.
    const std::optional<QByteArray> info = RunTool(
        FindTool("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("3"), record.path});
    ASSERT_TRUE(info);
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(info->contains(QStringLiteral("Page    %1 size:  %2 x %3 pts")
                                       .arg(index + 1)
                                       .arg(extents[index].width())
                                       .arg(extents[index].height())
                                       .toLatin1()))
            << info->toStdString();
    // The range above ends at 3 and would not show a fourth sheet, so the count is checked by
    // itself.
    EXPECT_EQ(PdfInfoField(record.path, QStringLiteral("Pages")), QStringLiteral("3"));
    const std::optional<QByteArray> text = RunTool(FindTool("pdftotext"), {record.path, QStringLiteral("-")});
    ASSERT_TRUE(text);
    const qsizetype one = text->indexOf("Sheet 1");
    const qsizetype two = text->indexOf("Sheet 2");
    const qsizetype three = text->indexOf("Sheet 3");
    // A missing text has position -1, which breaks the chain wherever it occurs.
    EXPECT_TRUE(one >= 0 && one < two && two < three) << text->toStdString();
}

// A section's archive: one entry holding the section's archive text, made in
// a folder of its own (a file planted where a shared name would go stays);
// a locked section writes nothing.
TEST_F(ExportDocumentsTest, ASectionArchive)
{
    if (FindTool("unzip").isEmpty())
        GTEST_SKIP() << "unzip comes with scripts/install-deps.sh";
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Kept"), {2});
    ASSERT_TRUE(notebook);
    show(*notebook);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().at(0));
    // A slash can't stand in a file name; the expected names below have it dropped.
    section->setName(QStringLiteral("Plans/2026"));
    textNote(*page, QRectF(20, 60, 300, 60), QStringLiteral("Archived words"));

    // A temporary folder of the test's own, where a file waits under the
    // archive's name.
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    ScopedEnvironment environment;
    // Qt takes its temporary folder from TMPDIR on Unix, so the export's own temporary files land
    // beside the planted one.
    environment.set("TMPDIR", temporary.path());
    const QString planted = temporary.filePath(QStringLiteral("Plans2026.zidir_archive"));
    ASSERT_TRUE(WriteTestFile(planted, "not ours"));
    const QString written = ExportToArchive(output.path(), ExportScope::Section, page, false);
    EXPECT_EQ(written, output.filePath(QStringLiteral("Plans2026.zidir_archive")));
    EXPECT_EQ(ReadTestFile(planted), QByteArray("not ours"));
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QFileInfo(planted).fileName()})
        << "nothing is left in the temporary folder";

    // -Z1 lists just the entries' names, one to a line, so the comparison also proves there is a
    // single entry.
    const std::optional<QByteArray> listing = RunTool(FindTool("unzip"), {QStringLiteral("-Z1"), written});
    EXPECT_EQ(listing, QByteArray("Plans2026.zidir_archive\n"));
    // -p writes the entry's content to standard output and extracts nothing to disk.
    const std::optional<QByteArray> content = RunTool(FindTool("unzip"), {QStringLiteral("-p"), written});
    ASSERT_TRUE(content);
    EXPECT_EQ(QString::fromUtf8(*content), section->archive().value_or(QString()));

    // Locked after the first export, with the same output folder: the listing at the end must
    // still hold that one file. The scope is now a page, which is refused because its section is
    // locked.
    section->setPassword(HashPassword(QStringLiteral("secret")).value_or(QString()));
    EXPECT_TRUE(ExportToArchive(output.path(), ExportScope::Page, page, false).isEmpty());
    // An assertion, since the next line indexes the first alert.
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Locked section not exported."));
    EXPECT_EQ(QDir(output.path()).entryList(QDir::Files), QStringList{QStringLiteral("Plans2026.zidir_archive")});
}

} // namespace ExportDocumentsTests
