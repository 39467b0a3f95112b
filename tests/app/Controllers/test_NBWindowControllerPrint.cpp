/*
 * Checks how notebook pages are split into printed sheets, first on the print view's own numbers
 * and then on finished PDF files. The layout tests set the preferences, select a page, give a view
 * a print job and ask for its sheet count before comparing scale, bounds and sheet rectangles. The
 * PDF tests print through the window controller into a temporary folder and read the result back
 * with poppler's command line tools, skipping themselves where those tools are absent. The last
 * two tests drive the print options and margin dialogs against the same shared preferences. Those
 * preferences are put in a known state before each test, so a test changes only what it is about.
 */
#include "WindowControllerFixture.h"

#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController_Model.h"
#include "DialogControllers/NBMarginViewController.h"
#include "DialogControllers/NBPrintOptionVC.h"
#include "ExternalTool.h"
#include "Model/NBNote.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "ScopedAppDelegate.h"
#include "TextEngine.h"
#include "Views/NBPrintOperation.h"
#include "Views/NBPrintView.h"
#include "borders/borderSpec.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QValidator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace NBWindowControllerPrintTests {

namespace {

// Half an inch all round on US Letter: 540 by 720 printable points.
constexpr measure kHalfInch = 457200;

// The fixture fixes the paper, margins, scope, scaling and footer, so that the sheet numbers in
// the tests can be worked out by hand: Letter is 612 by 792 points, and 36 points off each side
// leave 540 by 720.
class PrintTest : public WindowControllerTest
{
protected:
    // A fatal assertion here ends the set-up and keeps the test body from running, but gtest still
    // calls TearDown, which therefore has to cope with optionals that were never filled.
    void SetUp() override
    {
        // The text engine starts before the window fixture and is the last thing TearDown
        // releases, so it outlives the windows and the notebook whose text notes are made while it
        // runs.
        engine.emplace();
        ASSERT_TRUE(engine->started);
        WindowControllerTest::SetUp();
        NBPrefController &preferences = TestPreferences();
        // The layout itself has zero margins. The margins used for printing are the separate
        // preference values set below.
        preferences.setPrintInfo(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        preferences.setMarginLeft(kHalfInch);
        preferences.setMarginRight(kHalfInch);
        preferences.setMarginTop(kHalfInch);
        preferences.setMarginBottom(kHalfInch);
        preferences.setPrintScope(kPrintCurrentPage);
        preferences.setScaleToFit(false);
        preferences.setPageFooter(false);
        settings.emplace(preferences);
        ASSERT_TRUE(output.isValid());
    }
    void TearDown() override
    {
        // Roughly the reverse of SetUp: the settings go first, the windows go with the base class,
        // then the notebook they showed, and the engine last. Resetting an empty optional or
        // pointer does nothing, so this also works after a set-up that stopped early.
        settings.reset();
        WindowControllerTest::TearDown();
        notebook.reset();
        engine.reset();
    }

    // A note without a border (so that its frame is all it takes) holding the text.
    static std::shared_ptr<NBTextNote> textNote(NBPage &page, const QRectF &frame, const QString &text)
    {
        // The static cast is unchecked and relies on kNoteTypeText producing an NBTextNote.
        // Changing the type passed here means changing the cast too.
        auto note = std::static_pointer_cast<NBTextNote>(page.createNote(QString(), kNoteTypeText));
        note->setBorderSpec(BorderSpec{});
        note->setFrame(frame);
        // If the text can't be converted, the note silently gets an empty string, and the failure
        // shows up only later as missing text in a test.
        note->setLumx(NBTextNote::lumxFromString(text).value_or(QString()));
        return note;
    }
    // The notebook "Tom" of the sections' page counts, shown on its first
    // page. A page without zidir takes no sheet: each gets a note naming it.
    NBWindowController *openTom(const std::vector<int> &pageCounts)
    {
        // The notebook is kept in the fixture's member, so a second call within one test replaces
        // the first one, and pageAt(*notebook, ...) then refers to the new notebook. Callers must
        // check for a null result.
        notebook = makeNotebookWithPages(QStringLiteral("Tom"), pageCounts);
        if (!notebook)
            return nullptr;
        for (const std::shared_ptr<NBElement> &section : notebook->children())
            for (const std::shared_ptr<NBPage> &page : std::dynamic_pointer_cast<NBSection>(section)->pages())
                textNote(*page, QRectF(40, 120, 200, 40), page->name());
        NBWindowController *controller = show(*notebook);
        // The current-page scope prints the selected page, so the first page is selected
        // explicitly. Tests that want another one select it themselves.
        manager.selectPage(pageAt(*notebook, 0, 0));
        return controller;
    }
    NBPrintJob letterJob() const
    {
        // These 36 points are kHalfInch in another unit: 457200 / 12700 = 36. The job states its
        // margins itself instead of taking them from the preferences, so a change to one has to be
        // made in both.
        return NBPrintJob{PrintInfoForLayout(TestPreferences().printInfo()), QMarginsF(36, 36, 36, 36)};
    }
    // Prints as the window's command does, without its panels, to a PDF file.
    QString printToPdf(NBWindowController &controller, const QString &name = QStringLiteral("out.pdf"))
    {
        const QString path = output.filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageLayout(TestPreferences().printInfo());
        // This is EXPECT because gtest's ASSERT macros can't be used in a function that returns a
        // value. After a failed print the path is still returned, and the caller's checks on the
        // file run as well.
        EXPECT_EQ(controller.printWithInfo(printer, false), NBWindowController::PrintReply::Printed);
        return path;
    }
    static QString pdfText(const QString &path, int sheet)
    {
        // Sheets count from 1, and the same number as first and last page limits the output to one
        // sheet. The final "-" sends the text to standard output instead of a file.
        const std::optional<QByteArray> text = RunTool(FindTool("pdftotext"), {QStringLiteral("-f"), QString::number(sheet),
                                                                           QStringLiteral("-l"), QString::number(sheet),
                                                                           QStringLiteral("-layout"), path, QStringLiteral("-")});
        // A failed run gives a visible marker and not an empty string, because some tests expect a
        // sheet without text and would otherwise pass when the tool didn't run.
        return text ? QString::fromUtf8(*text) : QStringLiteral("<pdftotext failed>");
    }
    static int pdfPages(const QString &path)
    {
        bool number = false;
        // A missing field becomes an empty string, which toInt rejects, so an unreadable file
        // gives -1 and can't be mistaken for a PDF of zero pages.
        const int pages = PdfInfoField(path, QStringLiteral("Pages")).value_or(QString()).toInt(&number);
        return number ? pages : -1;
    }
    bool havePopplerTools() const
    {
        // The PDF tests share this one check, so each is skipped if one of the three tools is
        // missing, even a tool it doesn't use itself.
        return !FindTool("pdftotext").isEmpty() && !FindTool("pdfinfo").isEmpty() && !FindTool("pdftoppm").isEmpty();
    }

    // Optional, so that SetUp and TearDown decide when the engine and the settings begin and end,
    // not the construction and destruction of the fixture.
    std::optional<TextEngine> engine;
    std::optional<NBPrefModelSettings> settings;
    std::shared_ptr<NBNotebook> notebook;
    // Holds the PDF and PNG files. The folder is removed along with the fixture, so printing twice
    // in one test needs two file names only to keep the files apart.
    QTemporaryDir output;
};

} // namespace

TEST_F(PrintTest, Pagination)
{
    NBWindowController *controller = openTom({2, 1});
    ASSERT_TRUE(controller);
    NBPrefController &preferences = TestPreferences();
    const std::shared_ptr<NBPage> wide = pageAt(*notebook, 0, 0);
    const std::shared_ptr<NBPage> tall = pageAt(*notebook, 0, 1);
    // Zidir reaching 1184 by 884 points: the page is 1200 by 900. (A note at
    // the page's corner would be moved below the title once shown.)
    for (const std::shared_ptr<NBNote> &note : wide->notes())
        wide->deleteNote(note);
    textNote(*wide, QRectF(20, 20, 100, 40), QStringLiteral("Wide"));
    textNote(*wide, QRectF(1084, 844, 100, 40), QStringLiteral("Corner"));
    for (const std::shared_ptr<NBNote> &note : tall->notes())
        tall->deleteNote(note);
    textNote(*tall, QRectF(20, 20, 100, 40), QStringLiteral("Alpha"));
    textNote(*tall, QRectF(1000, 1500, 50, 40), QStringLiteral("Charlie"));
    const NBPrintJob job = letterJob();

    // Fitting the wide page takes the smaller of 540 / 1200 = 0.45 and 720 / 900 = 0.8, and a
    // sheet then covers 540 / 0.45 = 1200 by 720 / 0.45 = 1600 points. Unscaled, 1200 points need
    // three columns (1620) and 900 need two rows (1440), so six sheets. The tall page's two
    // columns and three rows give 1080 by 2160. The section adds both pages, 6 + 6 = 12, and its
    // bounds take the larger width and the larger height of the two.
    const struct {
        const char *what;
        int32_t scope;
        bool scaleToFit;
        bool footer;
        std::shared_ptr<NBPage> shown;
        double pageScale;
        QSizeF bounds;
        uint64_t sheets;
    } cases[] = {
        {"scaled to one sheet, the bounds in the sheet's proportions", kPrintCurrentPage, true, false, wide, 0.45,
         QSizeF(1200, 1600), 1},
        {"unscaled, the page takes its columns and rows", kPrintCurrentPage, false, false, wide, 1.0,
         QSizeF(1620, 1440), 6},
        {"two columns and three rows of sheets", kPrintCurrentPage, false, false, tall, 1.0, QSizeF(1080, 2160), 6},
        {"scale to fit is ignored for a section", kPrintSection, true, false, wide, 1.0, QSizeF(1620, 2160), 12},
    };
    // Each case gets a new view, created after the preferences and the selection are in place, so
    // that no layout is carried over from the case before.
    for (const auto &c : cases) {
        preferences.setPrintScope(c.scope);
        preferences.setScaleToFit(c.scaleToFit);
        preferences.setPageFooter(c.footer);
        manager.selectPage(c.shown);
        NBPrintView view(notebook.get());
        view.setPrintJob(&job);
        EXPECT_EQ(view.knowsPageRange(), std::make_pair(uint64_t(1), c.sheets)) << c.what;
        EXPECT_DOUBLE_EQ(view.pageScale(), c.pageScale) << c.what;
        EXPECT_EQ(view.maxPageRect().size(), c.bounds) << c.what;
    }

    // The second sheet of the tall page shows its first row's second column,
    // and without a footer no strip is reserved below a sheet.
    preferences.setPrintScope(kPrintCurrentPage);
    preferences.setScaleToFit(false);
    manager.selectPage(tall);
    NBPrintView view(notebook.get());
    view.setPrintJob(&job);
    // The count isn't needed here. The call is made so that the sheets are laid out before their
    // rectangles are asked for.
    view.knowsPageRange();
    const NBPrintPageEntry *entry = nullptr;
    EXPECT_EQ(view.rectForPage(2), QRectF(540, 0, 540, 720));
    // This call counts sheets from 0 while rectForPage counts from 1, so index 1 and page 2 name
    // the same sheet. It also reports through the pointer which notebook page the sheet belongs
    // to.
    EXPECT_EQ(view.trueRectForPage(1, &entry), QRectF(540, 0, 540, 720));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->page, tall);
    // Sheets run across a row before going down. With two columns, sheet 3 starts the second row
    // at x = 0, y = 720.
    EXPECT_EQ(view.rectForPage(3), QRectF(0, 720, 540, 720));

    preferences.setPageFooter(true);
    NBPrintView withFooter(notebook.get());
    withFooter.setPrintJob(&job);
    withFooter.knowsPageRange();
    const double footer = PageFooterHeight(preferences.defaultFont());
    // The footer strip lies below each sheet's content.
    EXPECT_EQ(withFooter.rectForPage(2), QRectF(540, 0, 540, 720));
    // The rows now advance by the content height, 720 less the footer, while the rectangle keeps
    // the full 720 points. Its last part is the footer strip, so it overlaps the start of the next
    // row's rectangle in these coordinates.
    EXPECT_EQ(withFooter.rectForPage(3), QRectF(0, 720 - footer, 540, 720));
    EXPECT_DOUBLE_EQ(withFooter.footerHeight(), footer);
    EXPECT_DOUBLE_EQ(withFooter.pageRect().height(), 720 - footer);
}

TEST_F(PrintTest, WhatANotebookPrints)
{
    NBWindowController *controller = openTom({2, 1});
    ASSERT_TRUE(controller);
    NBPrefController &preferences = TestPreferences();
    preferences.setPrintScope(kPrintNotebook);
    const NBPrintJob job = letterJob();
    // Builds a new view on each call, so that every count reflects the no-print flags as they are
    // at that moment.
    const auto sheets = [&] {
        NBPrintView view(notebook.get());
        view.setPrintJob(&job);
        return view.knowsPageRange().second;
    };
    // One sheet a page.
    EXPECT_EQ(sheets(), 3u);
    auto second = std::dynamic_pointer_cast<NBSection>(notebook->children().at(1));
    // The counts fall step by step: 2 + 1 = 3 sheets, then 2 without the second section, then 1
    // when the first section's second page is left out as well.
    second->setNoPrint(true);
    EXPECT_EQ(sheets(), 2u);
    pageAt(*notebook, 0, 1)->setNoPrint(true);
    EXPECT_EQ(sheets(), 1u);

    // A page drawn for export is never left out; nothing to print is 32 by 32.
    NBPrintView exported(notebook.get());
    // This is the page just marked as not to be printed, which is what shows that export
    // disregards the flag. No print job is set for an export.
    exported.setExportPage(pageAt(*notebook, 0, 1));
    EXPECT_EQ(exported.knowsPageRange().second, 1u);
    for (const std::shared_ptr<NBNote> &note : pageAt(*notebook, 0, 1)->notes())
        pageAt(*notebook, 0, 1)->deleteNote(note);
    NBPrintView empty(notebook.get());
    empty.setExportPage(pageAt(*notebook, 0, 1));
    EXPECT_EQ(empty.knowsPageRange().second, 0u);
    EXPECT_EQ(empty.maxPageRect(), QRectF(0, 0, 32, 32));
}

TEST_F(PrintTest, FooterAndSheetsInThePdf)
{
    if (!havePopplerTools())
        GTEST_SKIP() << "pdfinfo, pdftotext and pdftoppm come with poppler-utils (scripts/install-deps.sh)";
    NBWindowController *controller = openTom({3, 3});
    ASSERT_TRUE(controller);
    NBPrefController &preferences = TestPreferences();
    preferences.setPrintScope(kPrintNotebook);
    preferences.setPageFooter(true);
    const QString path = printToPdf(*controller);
    EXPECT_EQ(pdfPages(path), 6);
    const QString second = pdfText(path, 2);
    const auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().at(0));
    // The note on this sheet holds only the page's name, so a match of the whole path with its
    // slashes has to come from the footer. Sheet 2 is the second page of the first section.
    EXPECT_TRUE(second.contains(QStringLiteral("Tom / %1 / P0.1").arg(section->name()))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Page 2 of 6"))) << second.toStdString();

    // One section of one page: the notebook's name alone.
    NBWindowController *single = openTom({1});
    ASSERT_TRUE(single);
    notebook->setName(QStringLiteral("Solo"));
    const QString alone = pdfText(printToPdf(*single, QStringLiteral("solo.pdf")), 1);
    EXPECT_TRUE(alone.contains(QStringLiteral("Solo"))) << alone.toStdString();
    EXPECT_FALSE(alone.contains(QStringLiteral(" / "))) << alone.toStdString();
    EXPECT_TRUE(alone.contains(QStringLiteral("Page 1 of 1"))) << alone.toStdString();
}

TEST_F(PrintTest, SheetsOfALargePage)
{
    if (!havePopplerTools())
        GTEST_SKIP() << "pdfinfo, pdftotext and pdftoppm come with poppler-utils (scripts/install-deps.sh)";
    NBWindowController *controller = openTom({1});
    ASSERT_TRUE(controller);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    for (const std::shared_ptr<NBNote> &note : page->notes())
        page->deleteNote(note);
    textNote(*page, QRectF(20, 20, 100, 40), QStringLiteral("Alpha"));
    textNote(*page, QRectF(560, 20, 100, 40), QStringLiteral("Bravo"));
    textNote(*page, QRectF(1000, 1500, 80, 40), QStringLiteral("Charlie"));
    const QString path = printToPdf(*controller);
    ASSERT_EQ(pdfPages(path), 6);
    // With two columns of 540 points and three rows of 720, Bravo at x = 560 falls in column two
    // of row one, sheet 2. Charlie at (1000, 1500) falls in column two of row three, sheet 2 * 2 +
    // 2 = 6. The sheets between them are empty but still printed.
    const QStringList expected = {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QString(), QString(), QString(),
                                  QStringLiteral("Charlie")};
    for (int sheet = 1; sheet <= 6; ++sheet)
        EXPECT_EQ(pdfText(path, sheet).simplified(), expected[sheet - 1]) << "sheet " << sheet;
    // The second sheet shows the first row's second column: Bravo near its top left.
    const QString png = output.filePath(QStringLiteral("sheet"));
    // At 72 dots per inch one pixel is one point, so page coordinates can be compared with pixels
    // directly. With -singlefile the tool adds only ".png" to the given name, without a page
    // number.
    ASSERT_TRUE(RunTool(FindTool("pdftoppm"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                           QStringLiteral("2"), QStringLiteral("-r"), QStringLiteral("72"),
                                           QStringLiteral("-png"), QStringLiteral("-singlefile"), path, png}));
    const QImage sheet(png + QStringLiteral(".png"));
    ASSERT_FALSE(sheet.isNull());
    int darkTop = 0;
    int darkElsewhere = 0;
    // Bravo's frame starts at 560 - 540 + 36 = 56 across and 20 + 36 = 56 down on this sheet.
    // Being 100 by 40 points, it ends at x = 156 and y = 96, exactly the limits 36 + 120 and 36 +
    // 60 below. A dark pixel outside them means that something was drawn in the wrong place.
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (qGray(sheet.pixel(x, y)) < 128)
                ++(y < 36 + 60 && x < 36 + 120 ? darkTop : darkElsewhere);
    EXPECT_GT(darkTop, 20);
    EXPECT_EQ(darkElsewhere, 0);
}

TEST_F(PrintTest, TextAcrossASheetBreakPrintsEachLineOnce)
{
    if (!havePopplerTools())
        GTEST_SKIP() << "pdfinfo, pdftotext and pdftoppm come with poppler-utils (scripts/install-deps.sh)";
    NBWindowController *controller = openTom({1});
    ASSERT_TRUE(controller);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    for (const std::shared_ptr<NBNote> &note : page->notes())
        page->deleteNote(note);
    QStringList lines;
    for (int line = 1; line <= 60; ++line)
        lines.append(QStringLiteral("Line %1").arg(line, 2, 10, QLatin1Char('0')));
    // The first sheet ends at y = 720, so a note starting at 500 has 220 points there and must
    // continue on the next sheet.
    textNote(*page, QRectF(20, 500, 200, 1200), lines.join(u'\n'));
    const QString path = printToPdf(*controller);
    ASSERT_GE(pdfPages(path), 2);
    // Lines are gathered in sheet order, so comparing the two lists catches a line lost at the
    // break, one printed on both sheets and a wrong order. Trimming also removes the form feed
    // pdftotext puts at the end of a page, which splitting at line breaks would leave as an entry.
    QStringList printed;
    for (int sheet = 1; sheet <= pdfPages(path); ++sheet)
        for (const QString &line : pdfText(path, sheet).split(u'\n', Qt::SkipEmptyParts))
            if (!line.trimmed().isEmpty())
                printed.append(line.trimmed());
    EXPECT_EQ(printed, lines);
    // Rules out that the note was moved whole to a later sheet, which the comparison above
    // wouldn't notice.
    EXPECT_FALSE(pdfText(path, 1).simplified().isEmpty());
}

TEST_F(PrintTest, APageOfALockedSectionPrintsBlank)
{
    if (!havePopplerTools())
        GTEST_SKIP() << "pdfinfo, pdftotext and pdftoppm come with poppler-utils (scripts/install-deps.sh)";
    NBWindowController *controller = openTom({1});
    ASSERT_TRUE(controller);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    textNote(*page, QRectF(20, 100, 200, 40), QStringLiteral("Secret"));
    // Locked only after the notes are made and the page is shown. The page still takes its sheet,
    // but neither "Secret" nor the note with the page's name may appear on it.
    std::dynamic_pointer_cast<NBSection>(notebook->children().front())->setUserLocked(true);
    const QString path = printToPdf(*controller);
    EXPECT_EQ(pdfPages(path), 1);
    EXPECT_TRUE(pdfText(path, 1).simplified().isEmpty()) << pdfText(path, 1).toStdString();
}

TEST_F(PrintTest, PrintOptions)
{
    NBPrefController &preferences = TestPreferences();
    preferences.setScaleToFit(true);
    preferences.setPageFooter(false);
    NBPrintOptionVC options;
    EXPECT_TRUE(options.scaleToFit());
    // The scope value serves as the index of the radio button, so the buttons' order in the dialog
    // must match the scope constants.
    options.findChildren<QRadioButton *>().at(kPrintNotebook)->click();
    EXPECT_EQ(preferences.printScope(), kPrintNotebook);
    EXPECT_FALSE(options.scaleToFit());
    EXPECT_FALSE(options.findChild<QCheckBox *>(QStringLiteral("scaleToFit"))->isChecked());
    EXPECT_FALSE(preferences.scaleToFit());
    options.findChild<QCheckBox *>(QStringLiteral("pageFooter"))->click();
    EXPECT_TRUE(preferences.pageFooter());
    // Going back to the current page doesn't bring scaling back: choosing the notebook has cleared
    // the preference itself, and the summary below accordingly says "No".
    options.setPrintScope(kPrintCurrentPage);
    EXPECT_FALSE(preferences.scaleToFit());
    const std::vector<std::pair<QString, QString>> summary = {{QStringLiteral("What to print"), QStringLiteral("Current page")},
                                                              {QStringLiteral("Scale to page"), QStringLiteral("No")},
                                                              {QStringLiteral("Page ID in footer"), QStringLiteral("Yes")}};
    EXPECT_EQ(options.localizedSummaryItems(), summary);
}

TEST_F(PrintTest, Margins)
{
    NBPrefController &preferences = TestPreferences();
    const NBPrintInfo letter = PrintInfoForLayout(preferences.printInfo());
    const auto field = [](NBMarginViewController &margins, const char *name) {
        return margins.findChild<QLineEdit *>(QString::fromLatin1(name));
    };
    {
        // Four inches is more than a margin may be.
        NBMarginViewController margins(letter);
        QString text = QStringLiteral("4 in");
        int position = 0;
        // Compared with "not acceptable" because a validator may answer either invalid or
        // intermediate for text that can't stand as it is.
        EXPECT_NE(field(margins, "left")->validator()->validate(text, position), QValidator::Acceptable);
        text = QStringLiteral("3 in");
        EXPECT_EQ(field(margins, "left")->validator()->validate(text, position), QValidator::Acceptable);
    }
    {
        // Margins that leave no width on a narrow paper are refused, with a
        // message, and the dialog stays.
        const NBPrintInfo narrow{QRectF(0, 0, 200, 792), QSizeF(200, 792), 0};
        NBMarginViewController margins(narrow);
        // At 12700 units to the point, 1270000 is 100 points. Two such margins use up the whole
        // 200 points of the paper's width.
        margins.setLeft(1270000);
        margins.setRight(1270000);
        const size_t before = alerts.alerts.size();
        margins.accept();
        // Rejected is also the result of a dialog that hasn't finished, so this shows that
        // accept() didn't close it with success. The unchanged preference below shows that nothing
        // was stored.
        EXPECT_EQ(margins.result(), QDialog::Rejected);
        ASSERT_EQ(alerts.alerts.size(), before + 1);
        EXPECT_EQ(alerts.alerts.back().message, QStringLiteral("The margins leave no room to print."));
        EXPECT_EQ(preferences.marginLeft(), kHalfInch);
    }
    {
        // A change of unit shows the same margins in the new unit.
        std::optional<ScopedAppDelegate> unit(std::in_place, kUnitInches);
        NBMarginViewController margins(letter);
        const QString inInches = field(margins, "top")->text();
        unit.reset();
        unit.emplace(kUnitPoints);
        platform::Center().postNotification(QStringLiteral("lmb.unitChange"));
        // Lets queued updates of the fields run before their text is read.
        QCoreApplication::processEvents();
        EXPECT_NE(field(margins, "top")->text(), inInches);
        EXPECT_TRUE(field(margins, "top")->text().startsWith(QStringLiteral("36"))) << field(margins, "top")->text().toStdString();
        // Only the displayed text changes: 457200 / 12700 gives the 36 points shown, while the
        // stored value stays the same.
        EXPECT_EQ(margins.top(), kHalfInch);
    }
    {
        // Cancel keeps the preferences; OK stores the margins.
        NBMarginViewController margins(letter);
        margins.setTop(0);
        margins.reject();
        EXPECT_EQ(preferences.marginTop(), kHalfInch);
        // Called directly on the cancelled dialog, which still holds the 0 set above. This
        // separates holding a value from storing it.
        margins.storeMargins();
        EXPECT_EQ(preferences.marginTop(), 0);
    }
}

} // namespace NBWindowControllerPrintTests
