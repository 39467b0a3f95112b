/*
 * Connects the floating window's toolbar and ruler to the note's text. Clicks come in through
 * toolbarAction by name or through tabWasSelected by bar tag and tab index, and go on to the
 * window's actions or the text view's menu commands. In the other direction, selectionChanged and
 * updateUndoTool read the text and the undo manager and set the state of the two bars. The ruler
 * asks for its units, properties and width, which come from the preferences, the shared property
 * cache and the current document.
 */
#include "Controllers/NBFloatingWindowController.h"

#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowToolbarItems.h"
#include "DialogControllers/NBFileStatusDialog.h"
#include "FormatPanelControllers/NBPropertyCache.h"
#include "LBDocument.h"
#include "LBRulerView.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBContainerViews.h"
#include "Views/NBMenuBar.h"
#include "Views/NBNoteTextView.h"
#include "bwLog.h"

#include <QAction>
#include <QApplication>

// The floating window's toolbar and the ruler over its one text.

namespace {

// The character switches of the Text Format bar's tabs 1 to 6.
const char *const kCharacterKeys[] = {"bold", "italic", "under", "strike", "outline", "shadow"};

} // namespace

QString NBFloatingWindowController::toolbarGuid() const
{
    return QLatin1String(kFloaterToolbarGuid);
}

std::span<const BWToolbarItem> NBFloatingWindowController::toolbarItems() const
{
    return FloaterToolbarItems();
}

QStringList NBFloatingWindowController::defaultToolbarItems() const
{
    return FloaterDefaultToolbarItems();
}

void NBFloatingWindowController::toolbarAction(const QString &actionName, BWToolbarView &)
{
    // A name without a branch here does nothing, so a new action button among the toolbar items
    // needs its own comparison.
    if (actionName == QLatin1String("showColors"))
        showColors();
    else if (actionName == QLatin1String("showFonts"))
        showFonts();
    else if (actionName == QLatin1String("showNote"))
        showNote();
    else if (actionName == QLatin1String("toggleRuler"))
        toggleRuler();
    else if (actionName == QLatin1String("toggleInvisibles"))
        toggleInvisibles();
}

QList<BWSegmentContent> NBFloatingWindowController::tabsForSegments(BWToolbarSegments &bar)
{
    const uint64_t tag = bar.barTag();
    if (tag != uint64_t(WindowSegmentBar::TextFormat) && tag != uint64_t(WindowSegmentBar::Undo)) {
        BW_ASSERT_FAILED("Unknown control");
        return {};
    }
    return WindowSegmentTabs(tag);
}

void NBFloatingWindowController::tabWasSelected(uint64_t index, BWToolbarSegments &bar)
{
    switch (WindowSegmentBar(bar.barTag())) {
    case WindowSegmentBar::Undo:
        if (index == 0)
            undoEdit();
        else
            redoEdit();
        return;
    case WindowSegmentBar::TextFormat: {
        // The tab index travels as the tag of a temporary action, so a click takes the same path
        // as a menu command. Tab 2 sends tag 2, the tab selectionChanged lights for "italic".
        QAction item;
        NBMenuBar::setTag(item, int64_t(index));
        const QString action = QStringLiteral("setCharFormat");
        if (m_lumaretView->validateMenuItem(action, &item))
            m_lumaretView->performAction(action, &item);
        // Reads the switches back from the text, so a click that the text view refused does not
        // leave its tab looking selected.
        selectionChanged(nullptr);
        return;
    }
    default:
        BW_ASSERT_FAILED("Unknown control");
    }
}

BWToolbarSegments *NBFloatingWindowController::segments(const char *guid) const
{
    // Null before awake makes the toolbar, or when the toolbar gives no segment bar for the GUID;
    // callers must check.
    return qobject_cast<BWToolbarSegments *>(m_toolbarView ? m_toolbarView->viewForGuid(QLatin1String(guid)) : nullptr);
}

void NBFloatingWindowController::selectionChanged(const platform::Notification *notification)
{
    if (notification) {
        // A notice that names no notebook is accepted; only one naming a different notebook is
        // dropped. A null notification, as after a click, refreshes without this test.
        const QVariant named = notification->userInfo.value(QStringLiteral("notebook"));
        if (named.isValid() && named.value<void *>() != notebook())
            return;
    }
    BWToolbarSegments *format = segments(kFloaterTextFormatGuid);
    NBLumaretDocument *document = doc();
    if (!format || !document || !m_lumaretView->pane())
        return;
    const std::optional<QVariantMap> properties = document->characterProperties(m_lumaretView->pane(), false);
    // Tabs count from 1 and the keys from 0: tab 1 reads "bold" and tab 6 reads "shadow". Missing
    // properties or a missing key leave the tab unselected.
    for (int64_t tab = 1; tab <= 6; ++tab)
        format->setSelected(properties && properties->value(QLatin1String(kCharacterKeys[tab - 1])).toInt() != 0, tab);
    format->setEnabled(m_lumaretView->validateMenuItem(QStringLiteral("setCharFormat"), nullptr));
}

void NBFloatingWindowController::updateUndoTool()
{
    BWToolbarSegments *undo = segments(kFloaterUndoGuid);
    const NBNotebook *owner = notebook();
    const BWUndoManager *manager = owner ? owner->undoManager() : nullptr;
    if (!undo)
        return;
    // Tabs 0 and 1 must match the indexes tabWasSelected takes for undo and redo. Without a
    // notebook both are disabled.
    undo->setEnabledForTab(manager && manager->isUndoAvailable(), 0);
    undo->setEnabledForTab(manager && manager->isRedoAvailable(), 1);
}

bool NBFloatingWindowController::mayDrawRuler(LBRulerView *)
{
    return true;
}

bool NBFloatingWindowController::rulerShouldDrawIndentsAndTabs(LBRulerView *)
{
    return true;
}

bool NBFloatingWindowController::rulerMayDragScaleLine(LBRulerView *)
{
    return false;
}

bool NBFloatingWindowController::canMoveTableLeftIndent(LBRulerView *, int32_t)
{
    return true;
}

double NBFloatingWindowController::zoomForRuler(LBRulerView *)
{
    return 1.0;
}

int32_t NBFloatingWindowController::unitsForRuler(LBRulerView *)
{
    return NBPrefController::sharedInstance().defaultUnits();
}

bool NBFloatingWindowController::useBlueRuler(LBRulerView *)
{
    return NBPrefController::sharedInstance().blueRuler();
}

QVariantMap NBFloatingWindowController::paragraphPropertiesForRuler(LBRulerView *)
{
    NBLumaretDocument *document = doc();
    if (!document)
        return {};
    return NBPropertyCache::sharedInstance().paragraphProperties(document, m_lumaretView->pane()).value_or(QVariantMap());
}

QVariantMap NBFloatingWindowController::tablePropertiesForRuler(LBRulerView *)
{
    NBLumaretDocument *document = doc();
    if (!document)
        return {};
    return NBPropertyCache::sharedInstance().tableProperties(document, m_lumaretView->pane()).value_or(QVariantMap());
}

void NBFloatingWindowController::releaseProperties()
{
    NBPropertyCache::sharedInstance().releaseProperties();
}

void NBFloatingWindowController::blockBlinking(LBRulerView *, bool block)
{
    m_lumaretView->setBlockBlink(block);
}

void NBFloatingWindowController::getDocumentWidth(LBRulerView *ruler, int32_t *width, QRectF *docArea, QRectF *,
                                                  QRectF *)
{
    NBLumaretDocument *document = doc();
    // On this return the ruler's values stay as the caller set them; the two margin rectangles are
    // not filled in at all.
    if (!document || !m_lumaretView->pane())
        return;
    *width = document->draftWidth(m_lumaretView->pane());
    const QPoint origin = m_lumaretView->mapTo(window(), QPoint(0, 0)) - ruler->mapTo(window(), QPoint(0, 0));
    // setLeft keeps the right edge and so alters the width, which is why setWidth follows. With
    // the text at x 30 and the ruler at x 10 in the window, left becomes 20.
    docArea->setLeft(origin.x());
    docArea->setWidth(m_lumaretView->width());
}

void NBFloatingWindowController::notifyOfChangedPosition(LBRulerView *, const QString &name)
{
    NotifyNotebookChange(notebook(), doc(), name, false);
}

bool NBFloatingWindowController::shouldHandleNotification(LBRulerView *, const platform::Notification &notification)
{
    void *object = notification.object ? notification.object : NotebookOfNotice(notification.userInfo);
    // A notice tied to no object concerns every ruler.
    if (!object)
        return true;
    NBNotebookManager *manager = NBNotebookManager::current();
    if (manager)
        for (const std::shared_ptr<NBNotebook> &each : manager->notebooks())
            if (object == each.get())
                return object == notebook();
    // The object is an untyped address, so its kind is found by comparing it with known notebooks,
    // documents and widgets in turn. The cast to LBDocument makes both sides addresses of the same
    // base.
    if (LBDocument::isDocument(object))
        return object == static_cast<LBDocument *>(doc());
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets)
        if (object == static_cast<QObject *>(widget))
            return widget->window() == window();
    BW_ASSERT_FAILED("Unknown notification object");
    return false;
}

bool NBFloatingWindowController::rulerShouldBlockActions(LBRulerView *)
{
    NBTextNote *shown = note();
    // Without a note only work in progress blocks the ruler, since there are no containers whose
    // lock could be asked.
    return NBFileStatusDialog::workInProgress() || (shown && AnyContainerLock(shown));
}
