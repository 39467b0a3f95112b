/*
 * Answers the questions an LBRulerView puts to its window: units and zoom, paragraph and table
 * properties, geometry, which notifications concern it and when its actions are blocked. Several
 * answers start from the ruler's content view, which may be null or have no document, so they
 * carry a fallback. Positions are given in the ruler's own coordinates.
 */
#include "Controllers/NBWindowController.h"

#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "FormatPanelControllers/NBPropertyCache.h"
#include "LBDocument.h"
#include "LBDraftView.h"
#include "LBRulerView.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBFormatDomains.h"
#include "Views/NBPageView.h"
#include "LBViewService.h"
#include "NotificationCenter.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"

#include "bwLog.h"

#include <QApplication>

// The ruler above a text note asks the window what it shows and how: the
// answers come from the page shown, the preferences and the text view the
// ruler serves.

bool NBWindowController::mayDrawRuler(LBRulerView *)
{
    return true;
}

bool NBWindowController::rulerShouldDrawIndentsAndTabs(LBRulerView *)
{
    return true;
}

bool NBWindowController::canMoveTableLeftIndent(LBRulerView *, int32_t)
{
    return true;
}

bool NBWindowController::useBlueRuler(LBRulerView *)
{
    return NBPrefController::sharedInstance().blueRuler();
}

int32_t NBWindowController::unitsForRuler(LBRulerView *)
{
    return NBPrefController::sharedInstance().defaultUnits();
}

// Gives 1.0 while there is no window, page view or page, so that callers can multiply by the
// result at any time; getDocumentWidth scales the text margin with it.
double NBWindowController::zoomForRuler(LBRulerView *)
{
    const NBPageView *view = m_window ? pageView() : nullptr;
    if (!view || !view->page())
        return 1.0;
    const double zoom = view->zoomValue();
    BW_ASSERT(zoom != 0, "Zero zoom value", return 1.0);
    return zoom;
}

QVariantMap NBWindowController::paragraphPropertiesForRuler(LBRulerView *ruler)
{
    LBDraftView *view = ruler->contentView();
    if (!view || !view->document())
        return {};
    // The cache may have no properties to give; the ruler then gets an empty map, as it does
    // without a document.
    return NBPropertyCache::sharedInstance().paragraphProperties(view->document(), view->pane()).value_or(QVariantMap());
}

QVariantMap NBWindowController::tablePropertiesForRuler(LBRulerView *ruler)
{
    LBDraftView *view = ruler->contentView();
    if (!view || !view->document())
        return {};
    return NBPropertyCache::sharedInstance().tableProperties(view->document(), nullptr).value_or(QVariantMap());
}

void NBWindowController::releaseProperties()
{
    NBPropertyCache::sharedInstance().releaseProperties();
}

void NBWindowController::blockBlinking(LBRulerView *ruler, bool block)
{
    // The cast yields null for a missing view as well as for one that does not implement
    // LBViewService, and the call is then skipped.
    if (auto *service = dynamic_cast<LBViewService *>(ruler->contentView()))
        service->setBlockBlink(block);
}

void NBWindowController::notifyOfChangedPosition(LBRulerView *ruler, const QString &name)
{
    LBDraftView *view = ruler->contentView();
    NotifyNotebookChange(m_notebook, view ? view->document() : nullptr, name, false);
}

// Decides by the sender's address whether a notice concerns this ruler. A notice with neither an
// object nor a notebook in its user info is accepted. The window's own notebook passes and other
// open notebooks are refused; a document must be the one in the ruler's view, and a widget must
// belong to this window.
bool NBWindowController::shouldHandleNotification(LBRulerView *ruler, const platform::Notification &notification)
{
    void *object = notification.object ? notification.object : NotebookOfNotice(notification.userInfo);
    if (!object)
        return true;
    if (object == m_notebook)
        return true;
    for (const std::shared_ptr<NBNotebook> &notebook : NBNotebookManager::sharedInstance().notebooks())
        if (object == notebook.get())
            return false;
    if (LBDocument::isDocument(object))
        return ruler->contentView() && object == ruler->contentView()->document();
    // Views post as their QObject.
    const QWidgetList widgets = QApplication::allWidgets();
    // The object is an untyped pointer, so it is compared with the known widgets rather than cast.
    // The widget is converted to QObject first because a QWidget has more than one base class, and
    // their addresses can differ.
    for (QWidget *widget : widgets)
        if (object == static_cast<QObject *>(widget))
            return m_window && widget->window() == m_window.get();
    BW_ASSERT_FAILED("Unknown notification object");
    return false;
}

bool NBWindowController::rulerMayDragScaleLine(LBRulerView *)
{
    return !fileStatusShowing();
}

bool NBWindowController::rulerShouldBlockActions(LBRulerView *)
{
    const std::shared_ptr<NBPage> page = shownPage();
    // Having no page does not block the ruler by itself.
    return fileStatusShowing() || (page && AnyContainerLock(page.get()));
}

void NBWindowController::doubleClickOnRulerTab(LBRulerView *)
{
    // Tabs are edited in the format pane's paragraph domain.
    selectFormatDomain(kFormatDomainParagraph, kFormatViewParagraphTabs);
}

// Sets the horizontal extent of the three rectangles and leaves their vertical position and height
// alone. Without a document or a page view, the caller's values stay untouched.
void NBWindowController::getDocumentWidth(LBRulerView *ruler, int32_t *width, QRectF *docArea, QRectF *marginRect,
                                          QRectF *marginArea)
{
    LBDraftView *view = ruler->contentView();
    if (view && view->document()) {
        const double inset = g_lumaretConfig.textMarginWidth * zoomForRuler(ruler);
        // mapTo needs an ancestor, so both widgets are mapped to the ruler's window and
        // subtracted; the view must lie in that window. A view at x 210 and a ruler at x 200 give
        // 10.
        const QRectF bounds(view->mapTo(ruler->window(), QPoint(0, 0)) - ruler->mapTo(ruler->window(), QPoint(0, 0)),
                            QSizeF(view->size()));
        // With a view at x 10, 600 wide, a margin of 5 and a zoom of 2, the inset is 10 and the
        // text runs from 20 for a width of 580.
        const QRectF text = bounds.adjusted(inset, 0, -inset, 0);
        for (QRectF *rect : {docArea, marginRect, marginArea}) {
            rect->setLeft(text.left());
            rect->setWidth(text.width());
        }
        *width = view->document()->draftWidth(view->pane());
        return;
    }
    NBPageView *page = m_window ? pageView() : nullptr;
    if (!page)
        return;
    const QPointF origin = page->mapTo(ruler->window(), QPoint(0, 0)) - ruler->mapTo(ruler->window(), QPoint(0, 0));
    // Read before docArea moves, since moveLeft shifts the right edge too. An area from 0 to 700
    // with the page at 50 becomes 650 wide and still ends at 700.
    const double right = docArea->x() + docArea->width();
    for (QRectF *rect : {marginRect, marginArea}) {
        rect->moveLeft(origin.x());
        rect->setWidth(page->width());
    }
    docArea->moveLeft(origin.x());
    docArea->setWidth(right - origin.x());
    *width = 0;
}
