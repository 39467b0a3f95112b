/*
 * Prints a list of notebook files one after another through their windows, on a printer set up
 * from the preferences. A request counts as printed when at least one file printed and none
 * failed; otherwise the user gets a single alert.
 */
#include "Controllers/NBAppController.h"

#include "BWAlertService.h"
#include "Controllers/NBAppController_OpenShell.h"
#include "Controllers/NBPrefController.h"
#include "Core/fileSupport.h"
#include "Model/NBNotebook.h"
#include "Views/NBPrintView.h"
#include "bwLog.h"

#include <QPrinter>

// Notebook files printed at another program's request (the command line's
// --print, handed over like an open).

NBWindowController::PrintReply NBAppController::printFiles(const QStringList &paths, QPrinter &printInfo,
                                                           bool showPanels)
{
    using Reply = NBWindowController::PrintReply;
    if (m_preferences) {
        m_preferences->setPrintScope(kPrintNotebook);
        m_preferences->setScaleToFit(false);
    }
    bool printed = false;
    for (const QString &path : paths) {
        if (!IsNotebookPath(path))
            continue;
        // A notebook that is already open is printed as it stands and stays open; openedToPrint is
        // set only for one opened here, which is closed again below.
        NBNotebook *notebook = m_manager->notebookAlreadyOpenForPath(path, true);
        std::shared_ptr<NBNotebook> openedToPrint;
        if (!notebook) {
            openedToPrint = m_manager->openNotebook(path, kNotebookTypeUser, false);
            notebook = openedToPrint.get();
            if (!notebook)
                continue;
        }
        if (m_openShell)
            m_openShell->selectNotebook(*notebook);
        // Stays empty when the notebook has no such window or isn't the current one; the file is
        // then passed over, not counted as a failure.
        std::optional<Reply> reply;
        if (auto *window = dynamic_cast<NBWindowController *>(notebook->windowController());
            window && currentNotebook() == notebook)
            reply = window->printWithInfo(printInfo, showPanels);
        // Closed before the reply is checked, so that the early return can't leave it open.
        if (openedToPrint)
            m_manager->closeNotebook(notebook, false);
        // The first failure ends the request: if the second of three files fails, the third isn't
        // tried and the result is Failed, though the first was printed.
        if (reply && *reply != Reply::Printed)
            return Reply::Failed;
        printed = printed || reply.has_value();
    }
    // An empty list, or one whose files were all passed over, ends as Failed.
    return printed ? Reply::Printed : Reply::Failed;
}

void NBAppController::printRequest(const QStringList &paths)
{
    QPrinter printer(QPrinter::HighResolution);
    if (m_preferences)
        printer.setPageLayout(m_preferences->printInfo());
    if (printFiles(paths, printer, false) == NBWindowController::PrintReply::Printed)
        return;
    LogString("Print request failed: nothing of %lld files was printed", qlonglong(paths.size()));
    GiveAlert(QStringLiteral("Can't print."),
              QStringLiteral("Nothing was printed: only notebook files can be printed, on a printer that is ready."));
}
