#include "Controllers/Q3FileController.h"
#include "Model/NBFileRef.h"
#include "Model/NBPDFNote.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "Views/NBMenuBar.h"
#include "Views/NBPDFNoteView.h"
#include "Views/NBPDFView.h"
#include "Views/NBScroller.h"

#include "BWPDFPage.h"
#include "BWPDFText.h"
#include "BWUndoManager.h"
#include "ContainerFixture.h"
#include "ExternalTool.h"
#include "NotebookOpener.h"
#include "PageViewFixture.h"
#include "SystemBeep.h"
#include "TestFiles.h"
#include "TestPdf.h"
#include "TextNoteViewFixture.h"

#include <QAction>
#include <QMenu>
#include <QPageSize>
#include <QPrinter>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace NBPDFNoteViewTests {

const QByteArray kTwoLines = "BT /F1 12 Tf 20 150 Td (Alpha beta gamma) Tj ET BT /F1 12 Tf 20 100 Td (Second line "
                             "here) Tj ET";

// Pages of 300 × 200 points turned by the angle, each with the two lines.
QByteArray Pages(int count, int rotate = 0, const QByteArray &content = kTwoLines)
{
    QList<PageSpec> pages;
    for (int index = 0; index < count; ++index)
        pages << PageSpec{QStringLiteral("0 0 300 200"), QString(), rotate, content};
    return MinimalPdf(pages);
}

// The document asks for a password that is not the empty one.
QByteArray Encrypted(QByteArray pdf)
{
    const QByteArray hash(32, 'A');
    pdf.replace("/Root 1 0 R >>", "/Root 1 0 R /Encrypt << /Filter /Standard /V 1 /R 2 /O <" + hash.toHex() +
                                      "> /U <" + hash.toHex() + "> /P -4 >> /ID [<0123456789ABCDEF0123456789ABCDEF> "
                                      "<0123456789ABCDEF0123456789ABCDEF>] >>");
    return pdf;
}

// PDF notes on a page shown in its window, in the views the application
// makes, on the engine (which conversion to text needs).
class PDFNoteOnPageTest : public WithTextNoteViews<FocusedPageViewTest>
{
protected:
    void SetUp() override
    {
        WithTextNoteViews<FocusedPageViewTest>::SetUp();
        SetNoteViewMaker(nullptr);
        TestPreferences().setDefaultSize(QSizeF(0, 0), kNoteTypePDF);
        platform::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        platform::SetBeepHandler(nullptr);
        if (store)
            notebook->setFileController(nullptr);
        WithTextNoteViews<FocusedPageViewTest>::TearDown();
    }
    // The note's pages drawn at their own size, with nothing selected on the page.
    NBPDFView *showAtActualSize(const std::shared_ptr<NBNote> &note)
    {
        showAndDraw();
        NBPDFView *pages = pagesOf(note);
        if (pages) {
            pages->setZoomValue(1.0);
            pageView->unselectAll();
        }
        return pages;
    }
    // The point in the pages view of the middle of a word's first letter on the first page.
    static QPoint WordPoint(NBPDFView &pages, const QString &word)
    {
        const BWPDFPageText &text = pages.document()->pageText(0);
        return pages.convertPointFromPage(text.boxes[size_t(text.text.indexOf(word))].center(), 0).toPoint();
    }
    static QString SelectedText(const NBPDFView &pages)
    {
        return pages.currentSelection() ? pages.currentSelection()->string().trimmed() : QString();
    }
    // The notebook keeps its files in a file of its own (conversions copy
    // the note's file there).
    void attachStore()
    {
        const QString path = folder.filePath(QStringLiteral("Notes.HFquilo3"));
        ASSERT_TRUE(
            WriteTestFile(path, fixture::Build({{"NTBK", "XML ", fixture::kNotebookGuid, "<notebook/>"}}).bytes));
        NotebookOpener opener(*notebook);
        SetQ3NotebookMaker(&opener);
        QString guid;
        int32_t type = kNotebookTypeNone;
        store = Q3FileController::controllerWithOldFile(path, nullptr, guid, type, false);
        SetQ3NotebookMaker(nullptr);
        ASSERT_TRUE(store);
    }
    QString writePdf(const QByteArray &bytes)
    {
        const QString path = folder.filePath(QStringLiteral("file%1.pdf").arg(++files));
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }
    // A PDF note of the bytes with the frame (empty: placed by its view).
    std::shared_ptr<NBPDFNote> addPdf(const QByteArray &bytes, const QRectF &frame)
    {
        auto note = std::dynamic_pointer_cast<NBPDFNote>(page->createNote(QString(), kNoteTypePDF));
        note->setFileRef(NBFileRef::fileRefWithPath(writePdf(bytes), *notebook, QString(), QString()));
        note->setFrame(frame);
        return note;
    }
    NBPDFNoteView *viewOf(const std::shared_ptr<NBNote> &note) const
    {
        return qobject_cast<NBPDFNoteView *>(pageView->noteView(note.get()));
    }
    NBPDFView *pagesOf(const std::shared_ptr<NBNote> &note) const
    {
        NBPDFNoteView *view = viewOf(note);
        return view ? view->pdfView() : nullptr;
    }
    // Shows the page and draws it once, which loads the documents.
    void showAndDraw()
    {
        showFocused(page);
        pageView->grab();
        QApplication::processEvents();
    }
    uint32_t steps() const { return notebook->undoManager()->inUseCount(); }

    QTemporaryDir folder;
    int files = 0;
    int beeps = 0;
    std::shared_ptr<Q3FileController> store;
};

// A new note takes the size of its first page, turned with it; the default
// size for PDF notes, when set, wins.
TEST_F(PDFNoteOnPageTest, ANewNoteTakesItsFirstPagesSize)
{
    struct Case {
        int rotate;
        QSizeF defaultSize;
        QSizeF size;
    } cases[] = {
        {0, {0, 0}, {300, 200}},
        {90, {0, 0}, {200, 300}},
        {270, {0, 0}, {200, 300}},
        {0, {250, 150}, {250, 150}},
    };
    showFocused(page);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rotate);
        TestPreferences().setDefaultSize(c.defaultSize, kNoteTypePDF);
        const auto note = addPdf(Pages(3, c.rotate), QRectF());
        std::unique_ptr<NBNoteView> view(NBNoteView::viewForNote(note, QPointF(100, 120)));
        ASSERT_TRUE(qobject_cast<NBPDFNoteView *>(view.get()));
        EXPECT_EQ(note->frame(), QRectF(QPointF(100, 120), c.size));
        EXPECT_EQ(qobject_cast<NBPDFNoteView *>(view.get())->pdfView()->pageCount(), 3u);
    }
}

// Each display mode places the pages as its rules say: a column, one page,
// pairs about the centre line, rows of pairs with an odd last page centred
// under them; a one-page document is always one page, a two-page document
// in the continuous two-page mode a pair.
TEST_F(PDFNoteOnPageTest, DisplayModesLayThePagesOut)
{
    const auto five = addPdf(Pages(5), QRectF(40, 40, 700, 500));
    const auto one = addPdf(Pages(1), QRectF(40, 600, 300, 300));
    const auto two = addPdf(Pages(2), QRectF(400, 600, 700, 300));
    showAndDraw();
    NBPDFView *pages = pagesOf(five);
    ASSERT_TRUE(pages);
    pages->setZoomValue(1.0);
    const auto rect = [pages](uint64_t index) { return pages->pageInfo(index).pageRect; };

    pages->setDisplayMode(PDFDisplayMode::singlePageContinuous);
    EXPECT_EQ(pages->effectiveMode(), PDFDisplayMode::singlePageContinuous);
    for (uint64_t index = 0; index + 1 < 5; ++index) {
        EXPECT_EQ(rect(index).size(), QSizeF(300, 200));
        EXPECT_EQ(rect(index + 1).top() - rect(index).top(), 208);
        EXPECT_EQ(rect(index + 1).left(), rect(index).left());
    }

    pages->setDisplayMode(PDFDisplayMode::twoUpContinuous);
    const double centre = (rect(0).right() + rect(1).left()) / 2;
    EXPECT_EQ(rect(1).left() - rect(0).right(), 8);
    EXPECT_EQ(rect(0).top(), rect(1).top());
    EXPECT_EQ(rect(2).top() - rect(0).top(), 208);
    EXPECT_EQ(rect(4).top() - rect(2).top(), 208);
    EXPECT_EQ(rect(4).center().x(), centre);

    pages->setDisplayMode(PDFDisplayMode::twoUp);
    EXPECT_EQ(rect(0).top(), rect(1).top());
    EXPECT_EQ(rect(1).left() - rect(0).right(), 8);
    // A row down shows the next pair, then the last page alone; no further.
    EXPECT_EQ(pages->rangeOfVisiblePages(), std::make_pair(uint64_t(0), uint64_t(2)));
    pages->scrollByRow(true);
    pages->scrollByRow(true);
    EXPECT_EQ(pages->rangeOfVisiblePages(), std::make_pair(uint64_t(4), uint64_t(1)));
    pages->scrollByRow(true);
    EXPECT_EQ(pages->soloPage(), 4u);
    pages->scrollByRow(false);
    EXPECT_EQ(pages->soloPage(), 2u);

    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        pagesOf(one)->setDisplayMode(PDFDisplayMode(mode));
        EXPECT_EQ(pagesOf(one)->effectiveMode(), PDFDisplayMode::singlePage);
    }
    pagesOf(two)->setDisplayMode(PDFDisplayMode::twoUpContinuous);
    EXPECT_EQ(pagesOf(two)->effectiveMode(), PDFDisplayMode::twoUp);
    EXPECT_EQ(two->displayMode(), 3);
}

// The zoom is held to 0.1 to 16 as the note stores it; a pinch on pages that
// fit the width starts from 1.0 whatever its factor, and records no undo.
TEST_F(PDFNoteOnPageTest, ZoomIsHeldAndAPinchStartsFromActualSize)
{
    const auto note = addPdf(Pages(2), QRectF(40, 40, 400, 300));
    showAndDraw();
    NBPDFView *pages = pagesOf(note);
    ASSERT_TRUE(pages);
    struct Case {
        double asked;
        double stored;
    } cases[] = {{20, 16}, {0.05, 0.1}, {2.5, 2.5}};
    for (const Case &c : cases) {
        pages->setZoomValue(c.asked);
        EXPECT_FLOAT_EQ(float(note->zoomValue()), float(c.stored));
        EXPECT_FALSE(note->autoScales());
    }

    pages->setAutoScales(true);
    ASSERT_TRUE(note->autoScales());
    const uint32_t before = steps();
    viewOf(note)->magnifyBy(1.7);
    EXPECT_DOUBLE_EQ(note->zoomValue(), 1.0);
    EXPECT_FALSE(note->autoScales());
    viewOf(note)->magnifyBy(2);
    EXPECT_DOUBLE_EQ(note->zoomValue(), 2.0);
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(note->isSelected());
}

// The note takes the size of its rows of pages: every row in the continuous
// modes (pairs in the two-page one), one row otherwise; one undo step.
TEST_F(PDFNoteOnPageTest, SizeToFitTakesTheRowsOfItsMode)
{
    const auto note = addPdf(Pages(5), QRectF(40, 40, 400, 300));
    showAndDraw();
    NBPDFView *pages = pagesOf(note);
    ASSERT_TRUE(pages);
    pages->setZoomValue(1.0);
    const double s = NBScroller::kSmallThickness;
    struct Case {
        PDFDisplayMode mode;
        int rows;
    } cases[] = {
        {PDFDisplayMode::twoUpContinuous, 3},
        {PDFDisplayMode::singlePage, 1},
        {PDFDisplayMode::singlePageContinuous, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        pages->setDisplayMode(c.mode);
        double gap = 0;
        const QSizeF row = pages->rowSizeForPage(&gap);
        const uint32_t before = steps();
        viewOf(note)->sizeToFit();
        QSizeF expected(row.width() + 8, row.height() * c.rows + s + 8 + gap);
        if (c.rows >= 2)
            expected += QSizeF(s, gap + s + 8);
        EXPECT_EQ(note->frame(), QRectF(QPointF(40, 40), expected));
        EXPECT_EQ(steps(), before + 1);
    }
}

// Clicks on the pages reach them through the page: a double click selects a
// word and a drag then extends word by word, a shift-click before extends
// backwards; with Alt the click is the page's, which selects the note.
TEST_F(PDFNoteOnPageTest, TheMouseSelectsTextByWordsAndAltLeavesTheClickToThePage)
{
    const auto note = addPdf(Pages(1), QRectF(40, 40, 400, 300));
    NBPDFView *pages = showAtActualSize(note);
    ASSERT_TRUE(pages);
    // The page point of the middle of a word's first letter.
    const auto at = [&](const QString &word) {
        return QPointF(pages->mapTo(pageView, WordPoint(*pages, word))) / pageView->zoomValue();
    };
    const auto selected = [pages] { return SelectedText(*pages); };
    sendMouse(QEvent::MouseButtonPress, at(QStringLiteral("beta")));
    sendMouse(QEvent::MouseButtonRelease, at(QStringLiteral("beta")));
    sendMouse(QEvent::MouseButtonDblClick, at(QStringLiteral("beta")));
    EXPECT_EQ(selected(), QStringLiteral("beta"));
    sendMouse(QEvent::MouseMove, at(QStringLiteral("gamma")) + QPointF(2, 0));
    EXPECT_EQ(selected(), QStringLiteral("beta gamma"));
    sendMouse(QEvent::MouseButtonRelease, at(QStringLiteral("gamma")));
    EXPECT_FALSE(note->isSelected());

    sendMouse(QEvent::MouseButtonPress, at(QStringLiteral("Alpha")), Qt::ShiftModifier);
    sendMouse(QEvent::MouseButtonRelease, at(QStringLiteral("Alpha")), Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringLiteral("Alpha beta gamma"));

    sendMouse(QEvent::MouseButtonPress, at(QStringLiteral("Second")), Qt::AltModifier);
    sendMouse(QEvent::MouseButtonRelease, at(QStringLiteral("Second")), Qt::AltModifier);
    EXPECT_TRUE(note->isSelected());
    EXPECT_EQ(selected(), QStringLiteral("Alpha beta gamma"));
}

// Through the window, whose hit test gives a press on the pages to them: a
// drag there selects text, with Alt it moves the note by the drag, one undo
// step, and leaves the text selection alone.
TEST_F(PDFNoteOnPageTest, AnAltDragOnThePagesMovesTheNote)
{
    const struct {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        QString from;
        QString to;
        bool moves;
    } cases[] = {
        {"a plain drag", Qt::NoModifier, QStringLiteral("Alpha"), QStringLiteral("gamma"), false},
        {"an Alt drag", Qt::AltModifier, QStringLiteral("Second"), QStringLiteral("here"), true},
    };
    const auto note = addPdf(Pages(1), QRectF(40, 40, 400, 300));
    NBPDFView *pages = showAtActualSize(note);
    ASSERT_TRUE(pages);
    // The window point of the middle of a word's first letter.
    const auto at = [&](const QString &word) { return pages->mapTo(&scrollView, WordPoint(*pages, word)); };
    const auto selected = [pages] { return SelectedText(*pages); };
    QWindow *window = scrollView.windowHandle();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF frame = note->frame();
        const QString selectedBefore = selected();
        const uint32_t before = steps();
        const QPoint from = at(c.from);
        const QPoint to = at(c.to);
        QTest::mousePress(window, Qt::LeftButton, c.modifiers, from);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, c.modifiers, to);
        if (c.moves) {
            EXPECT_EQ(note->frame(), frame.translated(QPointF(to - from) / pageView->zoomValue()));
            EXPECT_EQ(selected(), selectedBefore);
            EXPECT_EQ(steps(), before + 1);
            ASSERT_TRUE(UndoEdit(*notebook));
            EXPECT_EQ(note->frame(), frame);
        } else {
            EXPECT_EQ(note->frame(), frame);
            EXPECT_TRUE(selected().startsWith(QStringLiteral("Alpha beta"))) << selected().toStdString();
            EXPECT_EQ(steps(), before);
        }
    }
}

// Find starts at the document's start with the flag, after the current
// selection without it; a miss changes nothing.
TEST_F(PDFNoteOnPageTest, FindContinuesAfterTheSelectionUnlessAskedToStart)
{
    const QByteArray cats = "BT /F1 12 Tf 20 150 Td (cat and cat) Tj ET";
    const auto note = addPdf(MinimalPdf({{QStringLiteral("0 0 300 200"), QString(), 0, cats},
                                         {QStringLiteral("0 0 300 200"), QString(), 0, cats}}),
                             QRectF(40, 40, 400, 300));
    showAndDraw();
    NBPDFNoteView *view = viewOf(note);
    NBPDFView *pages = view->pdfView();
    const auto found = [pages] {
        const BWPDFSelection &selection = *pages->currentSelection();
        return std::make_pair(selection.pages().front(), selection.rangesOnPage(selection.pages().front()).front());
    };
    ASSERT_TRUE(view->find(QStringLiteral("cat"), true, false));
    EXPECT_EQ(found(), std::make_pair(0, BWPDFRange{0, 3}));
    EXPECT_TRUE(note->isSelected());
    ASSERT_TRUE(view->find(QStringLiteral("cat"), false, false));
    EXPECT_EQ(found(), std::make_pair(0, BWPDFRange{8, 3}));
    ASSERT_TRUE(view->find(QStringLiteral("cat"), false, false));
    EXPECT_EQ(found(), std::make_pair(1, BWPDFRange{0, 3}));
    ASSERT_TRUE(view->find(QStringLiteral("cat"), true, false));
    EXPECT_EQ(found(), std::make_pair(0, BWPDFRange{0, 3}));

    EXPECT_FALSE(view->find(QStringLiteral("CAT"), false, false));
    EXPECT_FALSE(view->find(QStringLiteral("dog"), true, true));
    EXPECT_EQ(found(), std::make_pair(0, BWPDFRange{0, 3}));
    ASSERT_TRUE(view->find(QStringLiteral("CAT"), false, true));
    EXPECT_EQ(found(), std::make_pair(0, BWPDFRange{8, 3}));
}

// The page's find marks every occurrence in its PDF notes, found on a worker;
// clearing the marks drops them.
TEST_F(PDFNoteOnPageTest, ThePageFindMarksTextInPdfNotes)
{
    const auto note = addPdf(Pages(3), QRectF(40, 40, 400, 300));
    showAndDraw();
    NBPDFView *pages = pagesOf(note);
    TestPreferences().setSearchString(QStringLiteral("LINE"));
    pageView->startBackgroundSearch();
    QTRY_COMPARE(pages->findResults().size(), size_t(3));
    EXPECT_TRUE(pageView->findResultsShowing());
    for (size_t index = 0; index < 3; ++index)
        EXPECT_EQ(pages->findResults()[index].string(), QStringLiteral("line"));
    pageView->clearFindResults();
    EXPECT_TRUE(pages->findResults().empty());
    TestPreferences().setSearchString(QString());
}

// Printed to a PDF file, each sheet reads as its page does: a page shaped
// the other way round than the sheet is turned onto it.
TEST_F(PDFNoteOnPageTest, PrintingKeepsEachPagesText)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QByteArray source = MinimalPdf({{QStringLiteral("0 0 300 200"), QString(), 0, kTwoLines},
                                          {QStringLiteral("0 0 200 300"), QString(), 0,
                                           "BT /F1 12 Tf 20 250 Td (Upright page text) Tj ET"},
                                          {QStringLiteral("0 0 300 200"), QString(), 90, kTwoLines}});
    const auto note = addPdf(source, QRectF(40, 40, 400, 300));
    showAndDraw();
    const QString sourcePath = writePdf(source);
    const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(pagesOf(note)->printTo(printer));
    const auto text = [&](const QString &path, int page) {
        const std::optional<QByteArray> out =
            RunTool(pdftotext, {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                QString::number(page), path, QStringLiteral("-")});
        return out ? QString::fromUtf8(*out).simplified() : QStringLiteral("(failed)");
    };
    for (int sheet = 1; sheet <= 3; ++sheet) {
        SCOPED_TRACE(sheet);
        EXPECT_FALSE(text(sourcePath, sheet).isEmpty());
        EXPECT_EQ(text(printed, sheet), text(sourcePath, sheet));
    }
}

// Damaged, encrypted and empty documents: the note shows no pages, and its
// view does not load again; a note that needs the document to be placed
// gets no view.
TEST_F(PDFNoteOnPageTest, ADocumentThatDoesNotLoadIsTriedOnce)
{
    const QByteArray whole = Pages(3);
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"truncated", whole.left(whole.size() / 2)},
        {"encrypted", Encrypted(whole)},
        {"no pages", MinimalPdf({})},
    };
    showFocused(page);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(BWPDFDocument::open(c.bytes) && BWPDFDocument::open(c.bytes)->pageCount() > 0);
        const auto note = addPdf(c.bytes, QRectF(40, 40, 300, 200));
        pageView->installNote(NBNoteView::viewForNote(note, QPointF(0, 0)));
        NBPDFNoteView *view = viewOf(note);
        ASSERT_TRUE(view);
        view->grab();
        EXPECT_TRUE(view->loadFailed());
        EXPECT_EQ(view->pdfView()->pageCount(), 0u);
        // Mended on disk, the file is still not read again by this view.
        const auto file = std::dynamic_pointer_cast<NBFileRef>(note->fileRef());
        ASSERT_TRUE(WriteTestFile(file->path(), whole));
        view->grab();
        EXPECT_FALSE(view->ensurePdfLoaded());
        EXPECT_EQ(view->pdfView()->pageCount(), 0u);
        EXPECT_FALSE(view->find(QStringLiteral("Alpha"), true, true));

        const auto unplaced = addPdf(c.bytes, QRectF());
        EXPECT_EQ(NBNoteView::viewForNote(unplaced, QPointF(10, 10)), nullptr);
    }
}

// Items marked for the pages act on the PDF view and show without the
// mark; the others of the menu act on the note, and in a submenu only
// sizing does; the tag submenu keeps its own.
TEST_F(PDFNoteOnPageTest, TheContextMenuAimsItsItems)
{
    class Commands : public NBMenuCommands
    {
    public:
        bool validateMenuItem(const QString &, QAction *) override { return true; }
        void performMenuAction(const QString &, QAction *) override {}
        void menuNeedsUpdate(QMenu &) override {}
    } commands;
    const auto note = addPdf(Pages(2), QRectF(40, 40, 400, 300));
    showAndDraw();
    std::unique_ptr<QMenu> menu(NBMenuBar::makeMenu(commands, QStringLiteral("pdfNote")));
    ASSERT_TRUE(menu);
    NBPDFNoteView *view = viewOf(note);
    view->retargetContextMenu(*menu, view->pdfView(), true);
    const auto item = [&menu](const QString &action) -> QAction * {
        for (QAction *top : menu->actions()) {
            if (NBMenuBar::actionName(*top) == action)
                return top;
            if (QMenu *submenu = top->menu()) {
                for (QAction *inner : submenu->actions())
                    if (NBMenuBar::actionName(*inner) == action)
                        return inner;
            }
        }
        return nullptr;
    };
    for (const char *action : {"zoomIn", "moveToNextPage", "setPdfMode", "showAnnotations"}) {
        SCOPED_TRACE(action);
        ASSERT_TRUE(item(QLatin1String(action)));
        EXPECT_EQ(NBMenuBar::target(*item(QLatin1String(action))), view->pdfView());
        EXPECT_FALSE(item(QLatin1String(action))->text().startsWith(u'-'));
    }
    for (const char *action : {"sizeToFit", "convertToTextNote", "convertImageNote", "printPDFNote", "lockNote"}) {
        SCOPED_TRACE(action);
        ASSERT_TRUE(item(QLatin1String(action)));
        EXPECT_EQ(NBMenuBar::target(*item(QLatin1String(action))), view);
    }

    // The display items check the mode shown; changing it goes to the note.
    QAction *twoPages = nullptr;
    auto *display = qobject_cast<QMenu *>(item(QStringLiteral("setPdfMode"))->parent());
    ASSERT_TRUE(display);
    for (QAction *inner : display->actions())
        if (NBMenuBar::tag(*inner) == 2)
            twoPages = inner;
    ASSERT_TRUE(twoPages);
    view->pdfView()->performAction(QStringLiteral("setPdfMode"), twoPages);
    EXPECT_EQ(note->displayMode(), 2);
    EXPECT_TRUE(view->pdfView()->validateMenuItem(QStringLiteral("setPdfMode"), twoPages));
    EXPECT_TRUE(twoPages->isChecked());
}

// Into an image note of a copy of the file and back into a PDF note, each
// one undo step; into a text note of the pages' text, which a page without
// text refuses with a beep.
TEST_F(PDFNoteOnPageTest, ConversionsAreOneStepEach)
{
    attachStore();
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray source = Pages(2);
    const auto note = addPdf(source, QRectF(100, 100, 150, 120));
    const auto textSource = addPdf(source, QRectF(100, 400, 150, 120));
    const auto picture = addPdf(MinimalPdf({{QStringLiteral("0 0 300 200"), QString(), 0,
                                             "0.2 0.5 0.2 rg 20 20 200 100 re f"}}),
                                QRectF(300, 300, 150, 120));
    showAndDraw();
    const QString pdfGuid = note->guid();
    const uint32_t before = steps();
    viewOf(note)->convertImageNote();
    QApplication::processEvents();
    std::shared_ptr<NBNote> image = page->notes().back();
    EXPECT_EQ(image->noteType(), kNoteTypeImage);
    // The picture's natural size: the first page's.
    EXPECT_EQ(image->frame(), QRectF(100, 100, 300, 200));
    EXPECT_TRUE(image->isSelected());
    EXPECT_EQ(std::dynamic_pointer_cast<NBFileRef>(image->fileRef())->imageFormat(), kImageFormatPDF);
    EXPECT_EQ(steps(), before + 1);
    ASSERT_TRUE(UndoEdit(*notebook));
    QApplication::processEvents();
    EXPECT_EQ(page->notes().front()->guid(), pdfGuid);

    EXPECT_EQ(page->notes().front()->noteType(), kNoteTypePDF);

    viewOf(textSource)->convertToTextNote();
    QApplication::processEvents();
    const auto text = std::dynamic_pointer_cast<NBTextNote>(page->notes().back());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->frame().topLeft(), QPointF(100, 400));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty()) {
        const std::optional<QByteArray> expected = RunTool(pdftotext, {writePdf(source), QStringLiteral("-")});
        ASSERT_TRUE(expected);
        EXPECT_EQ(text->plainTextString().simplified(), QString::fromUtf8(*expected).simplified());
    }
    EXPECT_EQ(notebook->elementForGuid(textSource->guid(), kElementNote), nullptr);
    ASSERT_TRUE(UndoEdit(*notebook));
    QApplication::processEvents();
    EXPECT_NE(notebook->elementForGuid(textSource->guid(), kElementNote), nullptr);
    EXPECT_EQ(notebook->elementForGuid(text->guid(), kElementNote), nullptr);

    const int beepsBefore = beeps;
    const size_t notesBefore = page->notes().size();
    viewOf(picture)->convertToTextNote();
    QApplication::processEvents();
    EXPECT_EQ(beeps, beepsBefore + 1);
    EXPECT_EQ(page->notes().size(), notesBefore);
    EXPECT_EQ(notebook->elementForGuid(picture->guid(), kElementNote), picture);
}

} // namespace NBPDFNoteViewTests
