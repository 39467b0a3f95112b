#include "Controllers/NBWindowController.h"

#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowToolbarItems.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBUndo.h"
#include "Views/NBMenuBar.h"
#include "Views/NBPageView.h"
#include "Views/NBZoomSteps.h"

#include "NotificationCenter.h"

#include <QPushButton>

/*
 * Undo of zooming: every zoom change of one page with no other change in
 * between joins one undo step. The controller keeps the undo ID of its last
 * zoom change and the page it was for; while the notebook's current ID is
 * still that one and the page is the same, the next change reuses it. A
 * pinch gesture (and a run of Ctrl+wheel notches) starts by clearing the
 * kept ID, so that it is a step of its own.
 */

double NBWindowController::baseZoom() const
{
    const double global = NBPrefController::sharedInstance().globalZoom();
    if (global != 0)
        return global;
    const std::shared_ptr<NBPage> page = shownPage();
    return page ? page->zoomValue() : 1.0;
}

void NBWindowController::zoomIn()
{
    if (const std::optional<double> zoom = ZoomStepIn(baseZoom()))
        setZoomValue(*zoom);
}

void NBWindowController::zoomOut()
{
    if (const std::optional<double> zoom = ZoomStepOut(baseZoom()))
        setZoomValue(*zoom);
}

bool NBWindowController::takeUndoID(uint32_t &runID, const QString &guid)
{
    if (runID != kNoUndoID && runID == m_notebook->currentUndoID() && guid == m_lastUndoGuid)
        return false;
    m_lastUndoGuid = guid;
    m_notebook->setCurrentUndoID(m_notebook->currentUndoID() + 1);
    runID = m_notebook->currentUndoID();
    return true;
}

void NBWindowController::setZoomValue(double zoom)
{
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || !m_notebook)
        return;
    takeUndoID(m_zoomUndoID, page->guid());
    SetUndoSingle(m_zoomUndoID, kUndoElement, kUndoNamePageZoom, page->guid());
    page->setZoomValue(zoom);
    saveElement(page);
    pageView()->setZoomValue(zoom);
    setZoom(zoom);

    NBPrefController &preferences = NBPrefController::sharedInstance();
    if (preferences.globalZoom() != 0) {
        preferences.setGlobalZoom(zoom);
        platform::Center().postNotification(QStringLiteral("hfquilo.globalZoom"), nullptr);
    } else if (m_notebook->notebookType() == kNotebookTypeHelp) {
        preferences.setHelpZoom(zoom);
    }
}

void NBWindowController::setZoom(double zoom)
{
    m_zoomShown.percent = int(zoom * 100);
    const std::shared_ptr<NBPage> page = shownPage();
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    m_zoomShown.enabled = !(section && section->isLocked());
    BWToolbarView *toolbar = toolbarView();
    auto *popup = toolbar ? qobject_cast<QPushButton *>(toolbar->viewForGuid(QString::fromLatin1(kZoomToolGuid))) : nullptr;
    if (!popup || !m_zoomMenu)
        return;
    // No item is checked for a zoom the menu does not list.
    QString title = QStringLiteral("%1%").arg(m_zoomShown.percent);
    for (QAction *item : m_zoomMenu->actions()) {
        item->setChecked(NBMenuBar::tag(*item) == m_zoomShown.percent);
        if (item->isChecked())
            title = item->text();
    }
    popup->setText(title);
    popup->setEnabled(m_zoomShown.enabled);
}

void NBWindowController::enforceGlobalZoom()
{
    const double global = NBPrefController::sharedInstance().globalZoom();
    if (global != 0) {
        setZoom(global);
    } else if (const std::shared_ptr<NBPage> page = shownPage()) {
        setZoom(page->zoomValue());
    }
}

void NBWindowController::increaseZoomBy(double factor)
{
    if (factor == 1)
        return;
    if (factor < 0) {
        m_zoomUndoID = 0;
        m_accumulatedZoom = 0;
        return;
    }
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || !m_notebook)
        return;
    const double current = page->zoomValue();
    if (m_accumulatedZoom == 0)
        m_accumulatedZoom = current;
    if (takeUndoID(m_zoomUndoID, page->guid()))
        m_accumulatedZoom = current;
    m_accumulatedZoom *= factor;
    const std::optional<double> target = PinchTarget(m_accumulatedZoom, factor > 1);
    if (!target) {
        m_accumulatedZoom = 0;
        return;
    }
    if (*target == current)
        return;
    m_accumulatedZoom = *target;
    setZoomValue(*target);
}
