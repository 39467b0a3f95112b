/*
 * Draws pages to PDF, to the cover picture and to one joined document, and checks the results
 * mostly by means apart from the drawing code: pdfinfo and pdftotext, a separate reader of the
 * notebook file, and pixel counts. The fixture starts the text engine before the window fixture
 * and installs the maker of cover pictures, which a save then uses to store a preview. Tests place
 * borderless text notes at known frames, so the expected sizes follow from simple sums. TearDown
 * undoes the setup in reverse order.
 */
#include "WindowControllerFixture.h"

#include "BWImage.h"
#include "Controllers/NBPrefController_Model.h"
#include "Core/pageDocument.h"
#include "ExternalTool.h"
#include "IndependentQ3Reader.h"
#include "Model/NBFileNote.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNote.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "Model/NBTitleNote.h"
#include "OtherSources/pageRendering.h"
#include "TestFiles.h"
#include "TextEngine.h"
#include "Views/NBPageView.h"
#include "Views/NBTextNoteView.h"
#include "borders/borderSpec.h"
#include "document/LumaretDoc.h"
#include "document/textFetch.h"
#include "edit/replaceRange.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "properties/propertyFetch.h"
#include "properties/propertyRecords.h"
#include "text/visibleText.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// Pages drawn through the print view for export: a page's PDF and the
// notebook's cover preview in its file.

namespace NBWindowControllerPageRenderingTests {

namespace {

class PageRenderingTest : public WindowControllerTest
{
protected:
    void SetUp() override
    {
        // The engine comes first because the window fixture and the notes made later may need it.
        // A failed ASSERT here keeps the test body from running.
        engine.emplace();
        ASSERT_TRUE(engine->started);
        WindowControllerTest::SetUp();
        settings.emplace(TestPreferences());
        InstallCoverPictures();
        ASSERT_TRUE(output.isValid());
    }
    void TearDown() override
    {
        // The maker is taken out before the settings, windows and engine go, so that nothing draws
        // a cover while they are being torn down.
        SetCoverPictureMaker(nullptr);
        settings.reset();
        WindowControllerTest::TearDown();
        engine.reset();
    }

    static std::shared_ptr<NBTextNote> textNote(NBPage &page, const QRectF &frame, const QString &text)
    {
        // The static cast relies on kNoteTypeText giving an NBTextNote; another kind here would be
        // undefined behaviour.
        auto note = std::static_pointer_cast<NBTextNote>(page.createNote(QString(), kNoteTypeText));
        // An empty border spec keeps a default border from adding to the extent, so page sizes can
        // be worked out from the frames.
        note->setBorderSpec(BorderSpec{});
        note->setFrame(frame);
        note->setLumx(NBTextNote::lumxFromString(text).value_or(QString()));
        return note;
    }
    static void clear(NBPage &page)
    {
        for (const std::shared_ptr<NBNote> &note : page.notes())
            page.deleteNote(note);
    }
    QString writePdf(const QByteArray &pdf, const QString &name)
    {
        const QString path = output.filePath(name);
        // An EXPECT, because the function returns a value; after a failed write the path is still
        // returned and the tool run on it fails in turn.
        EXPECT_TRUE(WriteTestFile(path, pdf));
        return path;
    }
    // The page size pdfinfo gives, "w x h".
    static QString pageSize(const QString &path)
    {
        // Cuts "416 x 456 pts" down to "416 x 456". If the tool fails, the placeholder turns up in
        // the failed comparison instead of an empty string.
        return PdfInfoField(path, QStringLiteral("Page size"))
            .value_or(QStringLiteral("<pdfinfo failed>"))
            .section(QStringLiteral(" pts"), 0, 0);
    }
    // The preview the notebook's file holds, read by the tests' own reader;
    // empty when it holds none.
    QByteArray storedPreview(const QString &path) const
    {
        const std::optional<QByteArray> bytes = ReadTestFile(path);
        if (!bytes)
            return QByteArray();
        const std::optional<independent::Container> container = independent::Read(*bytes);
        if (!container)
            return QByteArray();
        // Takes the first element of type PRVW. An unreadable file, a broken container and one
        // without a preview all give the same empty result, so callers assert on it.
        for (const auto &[guid, element] : container->elements)
            if (element.entryType == "PRVW")
                return element.data;
        return QByteArray();
    }

    // Optionals let SetUp and TearDown decide when engine and settings live and die; plain members
    // would be built before SetUp and destroyed after TearDown.
    std::optional<TextEngine> engine;
    std::optional<NBPrefModelSettings> settings;
    QTemporaryDir output;
};

} // namespace

TEST_F(PageRenderingTest, PdfOfAPage)
{
    if (FindTool("pdfinfo").isEmpty() || FindTool("pdftotext").isEmpty())
        GTEST_SKIP() << "pdfinfo and pdftotext come with poppler-utils (scripts/install-deps.sh)";
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Pdf"), {3});
    ASSERT_TRUE(notebook);
    show(*notebook);
    const std::shared_ptr<NBPage> words = pageAt(*notebook, 0, 0);
    const std::shared_ptr<NBPage> empty = pageAt(*notebook, 0, 1);
    const std::shared_ptr<NBPage> tall = pageAt(*notebook, 0, 2);
    clear(*words);
    textNote(*words, QRectF(40, 40, 200, 60), QStringLiteral("Hello page"));
    textNote(*words, QRectF(300, 400, 100, 40), QStringLiteral("There"));
    clear(*empty);
    clear(*tall);
    textNote(*tall, QRectF(20, 20, 200, 40), QStringLiteral("Top"));
    textNote(*tall, QRectF(20, 4900, 200, 100), QStringLiteral("Bottom"));

    // Sizes are the furthest right and bottom edges plus 16. For the words that is 300 + 100 + 16
    // = 416 by 400 + 40 + 16 = 456; for the tall page 20 + 200 + 16 = 236 by 4900 + 100 + 16 =
    // 5016, of which the limit keeps 1200. A page without notes gets 32 x 32.
    const struct {
        const char *what;
        std::shared_ptr<NBPage> page;
        bool limit;
        QString size;
    } cases[] = {
        {"the notes' extent and 16 points", words, false, QStringLiteral("416 x 456")},
        {"a page without zidir", empty, false, QStringLiteral("32 x 32")},
        {"the limit cuts a tall page", tall, true, QStringLiteral("236 x 1200")},
        {"without the limit it is whole", tall, false, QStringLiteral("236 x 5016")},
    };
    int index = 0;
    for (const auto &c : cases) {
        const QByteArray pdf = PdfDataForPage(c.page, c.limit);
        // An ASSERT, since an empty PDF would only make pdfinfo fail with a less telling message.
        ASSERT_FALSE(pdf.isEmpty()) << c.what;
        EXPECT_EQ(pageSize(writePdf(pdf, QStringLiteral("page%1.pdf").arg(index++))), c.size) << c.what;
    }
    // The "-" makes pdftotext write to standard output, which RunTool returns. Finding the words
    // shows they are in the PDF as text, not only as a picture.
    const std::optional<QByteArray> text =
        RunTool(FindTool("pdftotext"), {writePdf(PdfDataForPage(words, false), QStringLiteral("words.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains("Hello page")) << text->toStdString();
    EXPECT_TRUE(text->contains("There")) << text->toStdString();
}

TEST_F(PageRenderingTest, TheFileKeepsItsFirstPageAsItsPreview)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Cover"), {2});
    ASSERT_TRUE(notebook);
    show(*notebook);
    const std::shared_ptr<NBPage> first = pageAt(*notebook, 0, 0);
    textNote(*first, QRectF(40, 80, 300, 60), QStringLiteral("The cover's words"));
    ASSERT_TRUE(notebook->saveTo(QString(), true));
    // The path is asked for after the save, which was given an empty one.
    const QByteArray preview = storedPreview(notebook->notebookPath());
    // A JPEG stream begins with the bytes FF D8.
    ASSERT_TRUE(preview.startsWith("\xFF\xD8")) << "a JPEG";
    const QImage picture = QImage::fromData(preview, "JPEG");
    ASSERT_FALSE(picture.isNull());
    // Counts pixels darker than middle gray. A blank sheet has none; the low bound of 20 leaves
    // room for fonts and smoothing that differ between machines.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 20) << "the page's words are drawn";

    // A password on the first section: no cover.
    auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
    section->setPassword(QStringLiteral("hash"));
    EXPECT_TRUE(notebook->copyCoverPagePreview().isNull());
    // Removed before the next condition is set, so that each one is shown to hold back the cover
    // by itself. The last check, with both lifted, proves that a cover can be made at all.
    section->setPassword(QString());
    notebook->setSuppressCoverPage(true);
    EXPECT_TRUE(notebook->copyCoverPagePreview().isNull());
    notebook->setSuppressCoverPage(false);
    EXPECT_FALSE(notebook->copyCoverPagePreview().isNull());
}

// The cover is drawn straight into a picture, without its PDF, yet is the
// picture that PDF renders to: of the same size, with the same words in the
// same places, cut at the limit; a page of nothing gives the small blank
// sheet. The two rasterisers shade the letters' edges a little apart.
TEST_F(PageRenderingTest, TheCoverIsThePictureOfItsLimitedPdf)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Drawn"), {2});
    ASSERT_TRUE(notebook);
    show(*notebook);
    const std::shared_ptr<NBPage> words = pageAt(*notebook, 0, 0);
    const std::shared_ptr<NBPage> empty = pageAt(*notebook, 0, 1);
    clear(*words);
    clear(*empty);
    // The widest note ends at 320 + 160 = 480, and 16 more give the width of 496. The third note
    // spans 1170 to 1230 and so crosses the limit at 1200; the fourth lies wholly below it but
    // would make the page far taller if the limit were ignored.
    textNote(*words, QRectF(40, 40, 200, 60), QStringLiteral("Words at the top"));
    textNote(*words, QRectF(320, 600, 160, 40), QStringLiteral("In the middle"));
    textNote(*words, QRectF(40, 1170, 240, 60), QStringLiteral("Cut by the limit\nits second line\nits third line"));
    textNote(*words, QRectF(40, 2400, 240, 60), QStringLiteral("Beyond the limit"));

    const auto gray = [](const QImage &picture) { return picture.convertToFormat(QImage::Format_Grayscale8); };
    const auto inkBox = [](const QImage &picture) {
        // Grows from a null rectangle by one dark pixel at a time. A blank picture leaves it null,
        // so for the empty page both boxes are equal and the distances below are 0.
        QRect box;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    for (const std::shared_ptr<NBPage> &page : {words, empty}) {
        SCOPED_TRACE(page == words ? "words" : "empty");
        const QImage cover = CoverPictureOfPage(page);
        // The reference picture: the same page goes through its PDF with the limit on, and BWImage
        // turns that into pixels.
        const std::unique_ptr<BWImage> rendered = BWImage::initWithData(PdfDataForPage(page, true));
        ASSERT_TRUE(rendered);
        const QImage expected = rendered->bitmap();
        ASSERT_FALSE(cover.isNull());
        // Must stop the test on a mismatch: the loops below read both pictures by the size of the
        // first and would run past a smaller second one.
        ASSERT_EQ(cover.size(), expected.size());
        EXPECT_EQ(cover.size(), page == words ? QSize(496, 1200) : QSize(32, 32));
        const QImage ours = gray(cover);
        const QImage theirs = gray(expected);
        // Two measures, as either alone would miss something: the mean bounds shading over the
        // whole sheet, while the count of pixels more than 128 levels apart finds strokes present
        // in only one picture.
        int64_t difference = 0;
        int64_t farApart = 0;
        for (int y = 0; y < ours.height(); ++y) {
            const uchar *a = ours.constScanLine(y);
            const uchar *b = theirs.constScanLine(y);
            for (int x = 0; x < ours.width(); ++x) {
                const int apart = std::abs(int(a[x]) - int(b[x]));
                difference += apart;
                farApart += apart > 128 ? 1 : 0;
            }
        }
        const double pixels = double(ours.width()) * ours.height();
        EXPECT_LT(double(difference) / pixels, 1.0) << "mean difference of gray levels";
        // Of the 496 x 1200 = 595200 pixels of the words page fewer than about 1190 may differ
        // strongly; of the 1024 of the empty page, two at most.
        EXPECT_LT(double(farApart) / pixels, 0.002) << "share of pixels of other ink";
        const QRect ink = inkBox(cover);
        const QRect pdfInk = inkBox(expected);
        // The corners of the inked area may be off by 2 pixels in all, x and y added, which a
        // shifted or missing line of text would exceed.
        EXPECT_LE((ink.topLeft() - pdfInk.topLeft()).manhattanLength(), 2);
        EXPECT_LE((ink.bottomRight() - pdfInk.bottomRight()).manhattanLength(), 2);
    }
}

// A page as one document: a title's text all takes the format of its first
// character, its page's date below; a file gives its picture, then its name.
TEST_F(PageRenderingTest, ATitleTakesItsFirstFormatAndAFileItsPictureAndName)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Kinds"), {1});
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    const auto title = std::dynamic_pointer_cast<NBTitleNote>(page->titleNote());
    ASSERT_TRUE(title);
    title->setLumx(NBTextNote::lumxFromString(QStringLiteral("Bold start")).value_or(QString()));
    LumaretDoc *own = title->instantiateDocument()->lumaretDoc();
    // The text doesn't begin at position 0 but at the limit of the first knot; the joined document
    // below is read from the same place.
    const int32_t titleStart = KnotLimitCp(own, 0);
    PropertyRecord bold{};
    // The present properties are fetched first, so that applying the record changes bold and
    // writes the others back as they were.
    FetchCharProps(own, titleStart, nullptr, &bold);
    bold.props.charProps.bold = 1;
    // The end is exclusive: the range covers just the "B", and the rest of the title keeps its
    // plain format.
    DocRange firstCharacter{own, titleStart, titleStart + 1};
    ASSERT_TRUE(ApplyPropsToRange(&firstCharacter, CurrentPane(own), bold));

    const auto file = std::dynamic_pointer_cast<NBFileNote>(page->createNote(QString(), kNoteTypeFile));
    ASSERT_TRUE(file);
    file->setDisplayText(QStringLiteral("Report.txt"));
    file->setFrame(QRectF(10, 300, 64, 64));

    // The file is listed first on purpose: its frame starts at y = 300, and the text must still
    // begin with the title, so the order of the list isn't what decides.
    std::vector<std::shared_ptr<NBNote>> notes = {file, title};
    const std::unique_ptr<NBLumaretDocument> document = CreateDocumentForZidir(page, notes, false, false);
    ASSERT_TRUE(document);
    LumaretDoc *doc = document->lumaretDoc();
    const int32_t start = KnotLimitCp(doc, 0);
    const QString text = ExtractPlainText(DocRange{doc, start, doc->userLength}, false);
    ASSERT_TRUE(text.startsWith(QStringLiteral("Bold start"))) << text.toStdString();
    // In "Bold start" these are the first character, the "s" of the second word and the last one.
    // Only the first was made bold, so the other two show its format spread over the title.
    for (const int32_t at : {0, 5, 9}) {
        PropertyRecord record{};
        FetchCharProps(doc, start + at, nullptr, &record);
        EXPECT_EQ(record.props.charProps.bold, 1) << "character " << at;
    }
    // Greater than 0 means both found, as a failed search gives -1, and placed after the title.
    EXPECT_GT(text.indexOf(QStringLiteral("Report.txt")), 0) << text.toStdString();
    ASSERT_TRUE(doc->pictureInfos);
    EXPECT_EQ(doc->pictureInfos->count(), 1u) << "the file's icon";
}

// The cover is drawn from a copy of the first page: the words typed into the
// live note after a save that drew it still reach the file at the next.
TEST_F(PageRenderingTest, WordsTypedAfterTheCoverWasDrawnAreSaved)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Typed"), {1});
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> first = pageAt(*notebook, 0, 0);
    const std::shared_ptr<NBTextNote> note = textNote(*first, QRectF(40, 80, 300, 60), QStringLiteral("Before"));
    NBWindowController *controller = show(*notebook);
    manager.selectPage(first);
    // Lets the events queued by showing the window and selecting the page run, so that the note's
    // view exists when it is asked for.
    QCoreApplication::processEvents();
    auto *view = qobject_cast<NBTextNoteView *>(controller->pageView()->noteView(note.get()));
    ASSERT_TRUE(view);
    // Typed through the view, not set on the note, because the test is about edits held by the
    // live view and its document.
    view->insertText(QStringLiteral("typed "));
    ASSERT_TRUE(notebook->saveTo(QString(), true));
    // Without this check the test could pass with no cover drawn, and so prove nothing about
    // drawing one between two edits.
    ASSERT_FALSE(storedPreview(notebook->notebookPath()).isEmpty());

    view->insertText(QStringLiteral("afterwards "));
    QCoreApplication::processEvents();
    ASSERT_TRUE(notebook->saveTo(QString(), true));
    // Copied while the notebook is still there; the path is needed to open it again.
    const QString path = notebook->notebookPath();
    // The window goes before its notebook is closed, and the last owning pointer here is dropped
    // next, so that the notebook opened below is read from the file.
    delete controller;
    manager.closeNotebook(notebook.get(), false);
    notebook.reset();
    const std::shared_ptr<NBNotebook> again = manager.openNotebook(path, kNotebookTypeUser, false);
    ASSERT_TRUE(again);
    // The old note object is still held by its pointer, so its GUID can be used to find the note
    // read from the file.
    const auto read = std::dynamic_pointer_cast<NBTextNote>(again->elementForGuid(note->guid(), kElementNote));
    ASSERT_TRUE(read);
    const QString kept = read->plainTextString();
    // "typed" was entered before the first save and "afterwards" after it; both are needed, as
    // losing only the second is the failure looked for.
    EXPECT_TRUE(kept.contains(QStringLiteral("typed")) && kept.contains(QStringLiteral("afterwards"))) << kept.toStdString();
    manager.closeNotebook(again.get(), false);
}

} // namespace NBWindowControllerPageRenderingTests
