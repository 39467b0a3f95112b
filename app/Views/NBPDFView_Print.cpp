/*
 * Collects find matches for display, prints the document and connects named menu actions to the
 * view's methods. validateMenuItem() turns a name into an Action and lets validateAction() decide
 * its state, while performAction() compares the same names and runs the method. A new action
 * therefore needs an entry in both places.
 */
#include "Views/NBPDFView.h"

#include "BWPDFPage.h"
#include "BWPopoverBaseVC.h"
#include "Controllers/NBPrefController.h"
#include "Views/NBPageView.h"

#include <QAction>
#include <QHash>
#include <QPalette>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

// Matches arrive one at a time and add up until clearFindResults(). The inactive highlight colour
// is set on each before it is stored.
void NBPDFView::didMatchString(BWPDFSelection selection)
{
    selection.setColor(palette().color(QPalette::Inactive, QPalette::Highlight));
    m_findResults.push_back(std::move(selection));
    update();
    if (NBPageView *pageView = NBPageView::pageViewForView(this))
        pageView->setFindResultsShowing(true);
}

void NBPDFView::clearFindResults()
{
    if (m_findResults.empty())
        return;
    m_findResults.clear();
    update();
}

void NBPDFView::print()
{
    if (!m_document)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so that it starts from the preferred page layout. The dialog
    // works on this same printer, which then carries the user's choices into printTo().
    printer.setPageLayout(NBPrefController::sharedInstance().printInfo());
    QPrintDialog dialog(&printer, window());
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}

bool NBPDFView::printTo(QPrinter &printer) const
{
    return m_document && m_document->printPages(printer);
}

// The context menu's items meant for this view.
bool NBPDFView::validateMenuItem(const QString &action, QAction *item)
{
    // Happens on every check, even for a name that is not in the table.
    BWPopoverBaseVC::closePopovers();
    static const QHash<QString, Action> kActions = {
        {QStringLiteral("copy"), Action::copy},
        {QStringLiteral("moveToNextPage"), Action::moveToNextPage},
        {QStringLiteral("moveToPreviousPage"), Action::moveToPreviousPage},
        {QStringLiteral("zoomIn"), Action::zoomIn},
        {QStringLiteral("zoomOut"), Action::zoomOut},
        {QStringLiteral("setActualSize"), Action::setActualSize},
        {QStringLiteral("autoResize"), Action::autoResize},
        {QStringLiteral("showAnnotations"), Action::showAnnotations},
        {QStringLiteral("setPdfMode"), Action::setPdfMode},
    };
    const auto found = kActions.find(action);
    // A name outside the table is reported as enabled, not refused.
    if (found == kActions.end())
        return true;
    const PDFDisplayMode itemMode = item ? PDFDisplayMode(NBMenuBar::tag(*item)) : PDFDisplayMode::singlePage;
    const ActionState state = validateAction(*found, itemMode);
    if (item && state.checked) {
        // A QAction has to be checkable before it can show a check mark.
        item->setCheckable(true);
        item->setChecked(*state.checked);
    }
    return state.enabled;
}

// Does not ask validateAction() first, so each method relies on its own limits. An unknown name
// does nothing. The mode's tag is held to 0 to 3 before the cast, so 7 becomes 3; without an item
// there is no tag and the mode stays.
void NBPDFView::performAction(const QString &action, QAction *item)
{
    if (action == QLatin1String("copy"))
        copy();
    else if (action == QLatin1String("moveToNextPage"))
        moveToNextPage();
    else if (action == QLatin1String("moveToPreviousPage"))
        moveToPreviousPage();
    else if (action == QLatin1String("zoomIn"))
        zoomIn();
    else if (action == QLatin1String("zoomOut"))
        zoomOut();
    else if (action == QLatin1String("setActualSize"))
        setActualSize();
    else if (action == QLatin1String("autoResize"))
        setAutoScales(true);
    else if (action == QLatin1String("showAnnotations"))
        setShowAnnotations(!m_showAnnotations);
    else if (action == QLatin1String("setPdfMode") && item)
        setDisplayMode(PDFDisplayMode(std::clamp<int64_t>(NBMenuBar::tag(*item), 0, 3)));
}
