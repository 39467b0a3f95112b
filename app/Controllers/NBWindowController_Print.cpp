#include "Controllers/NBWindowController.h"

#include "BWAlertService.h"
#include "Controllers/NBPrefController.h"
#include "DialogControllers/NBMarginViewController.h"
#include "DialogControllers/NBPrintOptionVC.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBPageLayout.h"
#include "Model/NBSection.h"
#include "Views/NBPDFNoteView.h"
#include "Views/NBPageView.h"
#include "Views/NBPrintOperation.h"
#include "Views/NBPrintView.h"
#include "bwLog.h"
#include "bwUISupport.h"

#include <QDir>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

// The window's printing and page-layout commands. Qt's print and page-setup
// panels take no views of ours: the print options and the margins are small
// dialogs of their own, shown before the system's panel and after it.

namespace {

// The job's name: the page's, its section's or the notebook's, as the scope says.
QString JobTitle(NBNotebook &notebook, const std::shared_ptr<NBPage> &page, int32_t scope)
{
    if (scope == kPrintNotebook)
        return notebook.name();
    if (scope == kPrintSection)
        return page && page->section() ? page->section()->name() : notebook.name();
    return page ? page->name() : notebook.name();
}

} // namespace

void NBWindowController::printNotebook()
{
    ClosePanels();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(NBPrefController::sharedInstance().printInfo());
    printWithInfo(printer, true);
}

NBWindowController::PrintReply NBWindowController::printWithInfo(QPrinter &printInfo, bool showPanel)
{
    if (showPanel) {
        NBPrintOptionVC options(window());
        if (options.exec() != QDialog::Accepted)
            return PrintReply::Failed;
    }
    NBPrintView view(m_notebook);
    const QString title = JobTitle(*m_notebook, shownPage(), NBPrefController::sharedInstance().printScope());
    printInfo.setDocName(title);
    if (showPanel) {
        // Without printers Qt's panel offers a PDF file only when the printer names one.
        if (printInfo.outputFormat() == QPrinter::PdfFormat && printInfo.outputFileName().isEmpty())
            printInfo.setOutputFileName(
                QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                    .filePath(QString(title).replace(u'/', u'-') + QStringLiteral(".pdf")));
        QPrintDialog panel(&printInfo, window());
        panel.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies |
                         QAbstractPrintDialog::PrintShowPageSize);
        // The range offered: the sheets on the paper as it is now.
        NBPrintJob job = PrintJobForPrinter(printInfo);
        job.margins = PrintMargins(job.printInfo);
        view.setPrintJob(&job);
        panel.setMinMax(1, int(std::max<uint64_t>(1, view.knowsPageRange().second)));
        view.setPrintJob(nullptr);
        if (panel.exec() != QDialog::Accepted)
            return PrintReply::Failed;
    }
    // The margins of the preferences, on the paper the panel chose.
    const NBPrintInfo paper = PrintInfoForLayout(printInfo.pageLayout());
    const QSizeF printable = PageSizeForPrint(paper);
    if (!(printable.width() > 0 && printable.height() > 0)) {
        GiveAlert(QStringLiteral("The margins leave no room to print."),
                  QStringLiteral("On this paper the margins leave no width or height to print on. Make them smaller "
                                 "in Page Setup."));
        return PrintReply::Failed;
    }
    QPageLayout layout = printInfo.pageLayout();
    layout.setUnits(QPageLayout::Point);
    // Margins inside the printer's own are the user's choice; the page is
    // not centred.
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(PrintMargins(paper));
    printInfo.setPageLayout(layout);
    return PrintSheets(view, printInfo) ? PrintReply::Printed : PrintReply::Failed;
}

void NBWindowController::printPDFNote()
{
    ClosePanels();
    const std::shared_ptr<NBNote> note = pageView()->singleSelectedNote();
    auto *view = note && note->noteType() == kNoteTypePDF ? qobject_cast<NBPDFNoteView *>(pageView()->noteView(note.get()))
                                                          : nullptr;
    BW_ASSERT(view, "Not a PDF note", return);
    view->printPDFNote();
}

void NBWindowController::runPageLayout()
{
    ClosePanels();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(NBPrefController::sharedInstance().printInfo());
    QPageSetupDialog panel(&printer, window());
    if (panel.exec() != QDialog::Accepted)
        return;
    // The paper is kept without margins: those are the margin preferences.
    QPageLayout paper = printer.pageLayout();
    paper.setMode(QPageLayout::FullPageMode);
    paper.setMargins(QMarginsF());
    NBMarginViewController margins(PrintInfoForLayout(paper), window());
    if (margins.exec() != QDialog::Accepted)
        return;
    NBPrefController::sharedInstance().setPrintInfo(paper);
    pageLayoutEnded(margins);
}

void NBWindowController::pageLayoutEnded(const NBMarginViewController &margins)
{
    margins.storeMargins();
    if (!NBPrefController::sharedInstance().showPageBreaks())
        return;
    if (const std::shared_ptr<NBPage> page = shownPage()) {
        InvalidatePageLayout(page.get());
        pageView()->update();
    }
}
