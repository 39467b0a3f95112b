/*
 * Turns mouse, keyboard, tooltip and notice events into changes of the page shown and of the order
 * of tabs. pressTab records the row, the click offset and the size of the block in members that
 * dragTab and releaseTab read later, so those two do nothing until a press has set m_mode. Hit
 * tests map a point to a row of m_elements, where a section is followed by its shown pages, and
 * moveTab maps a row back to a place in the model. The notice handlers either refresh the current
 * row through displaySetup or call updateNavigator.
 */
#include "Views/NBNavigationBar.h"

#include "Controllers/NBNotebookManager.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Views/NBPageView.h"
#include "Views/NBPageViewOwner.h"

#include "BWPopoverBaseVC.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// Pressing, clicking and dragging tabs inside the bar, context menus,
// tooltips and how the bar follows the page shown. Drags out of the bar and
// drops onto it are in NBNavigationBar_InteractionDrops.cpp, renaming in
// NBNavigationBar_InteractionRename.cpp.
//
// A press (mode NavModeTabPressed) becomes a tab drag (NavModeTabDrag) once
// the mouse has moved more than 3 points; held still for 0.75 second it
// starts a drag out of the bar instead. A tab drag only shows the dragged
// block at its new row (m_dragToIndex); the model changes once, on release,
// as one undo step. Escape puts the block back.

namespace {

// A press starts a tab drag once the mouse is this far from where it went down.
constexpr float kDragThreshold = 3;
// The left part of a section tab that opens and closes the section.
constexpr double kDisclosureClickWidth = 20;
// Counted from the press. dragTab stops the timer as soon as a tab drag begins, so a single press
// leads to one kind of drag at most.
constexpr int kExternalDragDelayMs = 750;
// Each tick can scroll by one tab height, so a tab held outside the visible part moves about ten
// rows a second.
constexpr int kScrollRepeatMs = 100;
// Time between the release of a double click and the start of renaming, so that the release has
// been handled by then.
constexpr int kRenameDelayMs = 10;

// Finds the nearest scroll area around the view. The view's direct parent is normally the area's
// viewport, which is why the search goes on upwards. Null means the bar isn't inside one, and
// callers then skip scrolling.
QScrollArea *EnclosingScrollArea(const QWidget &view)
{
    for (QWidget *ancestor = view.parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(ancestor))
            return scroll;
    return nullptr;
}

} // namespace

void Q4NavigationView::observeInteractionNotices(void *windowNotice)
{
    // Binds each handler to windowNotice, so that a bar reacts to the notices of its own window
    // and not to those of other notebook windows.
    const auto on = [this, windowNotice](const char *name, auto handler) {
        platform::Center().addObserver(this, QLatin1String(name), windowNotice, handler);
    };
    on("hfquilo.selectNavigator", [this](const platform::Notification &) { newPageSelected(); });
    on("hfquilo.revealNavigator", [this](const platform::Notification &notification) {
        revealCurrentPage(notification.userInfo.value(QStringLiteral("strong")).toBool());
    });
    on("hfquilo.itemRename", [this](const platform::Notification &notification) {
        elementWasRenamed(notification.userInfo.value(QStringLiteral("renamedItem")).toString());
    });
    on("hfquilo.externalRename", [this](const platform::Notification &notification) {
        // The sender travels as a plain pointer and is only compared, never used. A bar that
        // posted the rename itself must not rebuild because of its own notice.
        const bool fromHere = notification.userInfo.value(QStringLiteral("sender")).value<void *>() == this;
        if (!fromHere && !notification.userInfo.value(QStringLiteral("block")).toBool())
            updateNavigator(false, true);
    });
    on("hfquilo.newTab", [this](const platform::Notification &notification) {
        startNamingNewTab(notification.userInfo.value(QStringLiteral("item")).toString());
    });
    // Registered without the window object, unlike the notices above, because any such notice
    // should end a rename here.
    platform::Center().addObserver(this, QStringLiteral("hfquilo.normalize"), nullptr,
                                   [this](const platform::Notification &) { stopRenaming(true); });
    setAcceptDrops(true);
}

NBNotebookWindow *Q4NavigationView::notebookWindow() const
{
    // m_windowNotice is an untyped pointer, and the cast is valid only while m_inNotebookWindow
    // says that it points to a notebook window. Callers must expect null elsewhere.
    return m_inNotebookWindow ? static_cast<NBNotebookWindow *>(m_windowNotice) : nullptr;
}

void Q4NavigationView::setOptionMenus(QMenu *pageMenu, QMenu *sectionMenu, QMenu *notebookMenu)
{
    // Only the pointers are kept, so the menus must outlive their use here. A null menu is
    // allowed: showContextMenu then opens nothing.
    m_pageOptionMenu = pageMenu;
    m_sectionOptionMenu = sectionMenu;
    m_notebookOptionMenu = notebookMenu;
}

// ---- Hit testing ----

int64_t Q4NavigationView::tabIndexFromPoint(const QPointF &point) const
{
    // The title area gives row 0 like the first tab, so callers that must tell them apart check
    // the rectangle or the y position themselves.
    if (point.y() < m_titleHeight || m_tabHeight <= 0)
        return 0;
    // The result runs from 0 to count(), where count() means below the last tab. With a title of
    // 20 and tabs of 30 points, y = 85 gives floor(65 / 30) = row 2.
    return std::min(count(), int64_t(std::floor((point.y() - m_titleHeight) / m_tabHeight)));
}

int64_t Q4NavigationView::tabIndexFromPoint(const QPointF &point, QRectF *rect) const
{
    const int64_t row = tabIndexFromPoint(point);
    QRectF found;
    int64_t index = -1;
    // During a tab drag a point below the tabs counts as the last row, and one beside or above a
    // tab still counts as that tab's row, so a drag keeps a target when the mouse strays. In other
    // modes such points give -1.
    if (row >= count()) {
        if (m_mode == NavModeTabDrag && count() > 0) {
            index = count() - 1;
            found = tabRect(index);
        }
    } else {
        // The rectangle is that of the tab drawn at this row while a block is displaced, but the
        // index returned stays the plain row.
        found = tabRect(tabIndexAdjustedForDrag(row));
        index = row;
        if (m_mode != NavModeTabDrag && !found.contains(point))
            index = -1;
    }
    if (rect)
        *rect = found;
    return index;
}

void Q4NavigationView::clearDragState()
{
    m_dragElementType = NavDragNothing;
    m_dragToIndex = -1;
}

std::shared_ptr<NBContainerElement> Q4NavigationView::elementAt(int64_t index) const
{
    // Accepts any index, so that callers can pass -1 from a failed hit test or the row after the
    // last one and just test for null.
    if (index < 0 || index >= count())
        return nullptr;
    return m_elements[size_t(index)];
}

// ---- Pressing and dragging tabs ----

void Q4NavigationView::mousePressEvent(QMouseEvent *event)
{
    pressTab(event, 1);
}

void Q4NavigationView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a double click here instead of to mousePressEvent, so both have
    // to lead to pressTab or that press would be lost.
    pressTab(event, 2);
}

void Q4NavigationView::pressTab(QMouseEvent *event, int clickCount)
{
    if (event->button() != Qt::LeftButton) {
        BWView::mousePressEvent(event);
        return;
    }
    NBNotebookWindow *window = notebookWindow();
    if (auto *owner = dynamic_cast<NBPageViewOwner *>(window); owner && owner->fileStatusShowing())
        return;
    // Both calls come before the hit test, so that the row is looked up in the bar as they leave
    // it.
    stopRenaming(true);
    displaySetup();
    m_clickCount = clickCount;
    const QPointF point = event->position();
    m_startDragPoint = point;
    QRectF rect;
    const int64_t index = tabIndexFromPoint(point, &rect);
    const std::shared_ptr<NBContainerElement> element = elementAt(index);
    if (!element) {
        // No tab was hit. In the title area a plain left click opens the notebook's menu; below
        // the last tab it does nothing.
        if (point.y() < m_titleHeight)
            showContextMenu(point, event->globalPosition().toPoint());
        return;
    }
    m_selectedIndex = index;
    m_tabHighlighted = true;
    // Distance from the top of the tab to the mouse, kept so that the tab doesn't jump under it: a
    // tab at 60 pressed at 72 gives 12.
    m_tabClickOffset = point.y() - rect.y();
    m_currentDragPosition = point.y();
    m_draggingCount = 1;
    m_dragElementType = element->elementType();

    std::shared_ptr<NBPage> select;
    if (auto section = std::dynamic_pointer_cast<NBSection>(element)) {
        // Opening or closing ends the press here, before m_mode becomes NavModeTabPressed, so
        // neither a drag nor a rename can follow from it.
        if (point.x() < rect.left() + kDisclosureClickWidth) {
            m_tabHighlighted = false;
            clearDragState();
            toggleSection(*section);
            return;
        }
        // The only section has no other place to go inside the bar.
        m_suppressDrag = m_notebook && m_notebook->children().size() == 1;
        m_needDragPassword = false;
        const std::vector<std::shared_ptr<NBPage>> pages = section->pages();
        // An open section moves together with its pages: with three pages the block is 4 rows. A
        // closed one counts as 1.
        if (!section->isClosed())
            m_draggingCount += pages.size();
        // If the row below the section tab is already the current page, the selection stays as it
        // is; otherwise the section's first page gets selected. An empty section selects nothing.
        const auto next = std::dynamic_pointer_cast<NBPage>(elementAt(index + 1));
        const std::shared_ptr<NBPage> current = currentPage();
        if (!pages.empty() && !(next && next == current))
            select = pages.front();
    } else if (auto page = std::dynamic_pointer_cast<NBPage>(element)) {
        const NBSection *section = page->section();
        // A section's only page can't be dragged inside the bar, which would leave the section
        // empty. The hold timer below doesn't look at this flag, so the page can still be dragged
        // out.
        m_suppressDrag = section && section->children().size() == 1;
        m_needDragPassword = section && section->isLocked();
        if (page != currentPage())
            select = page;
    }
    if (select) {
        NBNotebookManager::sharedInstance().selectPage(select);
        // Selecting can lead to newPageSelected, which points m_selectedIndex at the current
        // page's row. The pressed row is put back because dragTab and releaseTab work from it, and
        // for a section tab the two differ.
        m_selectedIndex = index;
    }
    m_mode = NavModeTabPressed;
    update(rect.toAlignedRect());
    if (!m_inNotebookWindow) {
        m_suppressDrag = true;
    } else if (!m_needDragPassword) {
        if (!m_externalDragTimer) {
            m_externalDragTimer = new QTimer(this);
            m_externalDragTimer->setSingleShot(true);
            connect(m_externalDragTimer, &QTimer::timeout, this, &Q4NavigationView::startExternalDrag);
        }
        m_externalDragTimer->start(kExternalDragDelayMs);
        // The event is gone once this handler returns, so a copy is kept for startExternalDrag,
        // which needs the position of the press.
        m_dragEvent.reset(event->clone());
    }
    if (m_notebook && m_notebook->isLocked())
        m_suppressDrag = true;
}

void Q4NavigationView::mouseMoveEvent(QMouseEvent *event)
{
    dragTab(event->position());
}

void Q4NavigationView::dragTab(QPointF point)
{
    if (m_mode == NavModeIdle || m_needDragPassword || m_suppressDrag)
        return;
    if (m_mode == NavModeTabPressed) {
        const float dx = float(point.x() - m_startDragPoint.x());
        const float dy = float(point.y() - m_startDragPoint.y());
        // The distance is measured in a straight line: a move by (2, 2) is about 2.8 and stays a
        // press, (3, 1) is about 3.2 and starts the drag.
        if (std::sqrt(dx * dx + dy * dy) <= kDragThreshold)
            return;
        m_mode = NavModeTabDrag;
        // A cleared highlight tells releaseTab that this was no click, which keeps it from
        // renaming or closing popovers after a drag.
        m_tabHighlighted = false;
        m_dragToIndex = m_selectedIndex;
        if (m_externalDragTimer)
            m_externalDragTimer->stop();
        m_dragEvent.reset();
    }
    if (m_mode != NavModeTabDrag)
        return;
    // Mouse moves stop arriving while the mouse rests, so the timer repeats dragTab to keep the
    // bar scrolling. releaseTab deletes it.
    if (!m_scrollTimer) {
        m_scrollTimer = new QTimer(this);
        connect(m_scrollTimer, &QTimer::timeout, this, &Q4NavigationView::scrollTimerFired);
        m_scrollTimer->start(kScrollRepeatMs);
    }
    double y = point.y();
    if (QScrollArea *scroll = EnclosingScrollArea(*this)) {
        // Scrolls the bar while the dragged tab leaves the visible part.
        const QRect viewport = scroll->viewport()->rect();
        const double top = mapFrom(scroll->viewport(), viewport.topLeft()).y();
        const double bottom = top + viewport.height();
        if (y - m_tabClickOffset < top) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() - int(m_tabHeight));
            // Scrolling moved the bar under the viewport, so the edge is mapped anew. y is then
            // set so that the dragged tab lies exactly along the visible edge.
            y = mapFrom(scroll->viewport(), viewport.topLeft()).y() + m_tabClickOffset;
        } else if (y - m_tabClickOffset + g_navigatorTabHeight > bottom) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + int(m_tabHeight));
            y = mapFrom(scroll->viewport(), viewport.topLeft()).y() + viewport.height() - g_navigatorTabHeight +
                m_tabClickOffset;
        }
    }
    // Also ends the work at the end of the scroll range, where the timer keeps firing but y no
    // longer changes.
    if (y == m_currentDragPosition)
        return;
    m_currentDragPosition = y;
    update();
    const int64_t row = tabIndexFromPoint(QPointF(point.x(), y), nullptr);
    if (row < 0)
        return;
    int64_t target;
    if (m_dragElementType == kElementSection) {
        const int64_t section = sectionIndexAtOrBefore(row);
        if (section < 0)
            return;
        // Finds the extent of the section under the mouse, since a section may only land before or
        // after a whole section, never between its pages.
        int64_t shownPages = 0;
        while (section + shownPages + 1 < count() &&
               !dynamic_cast<const NBSection *>(m_elements[size_t(section + shownPages + 1)].get()))
            ++shownPages;
        // Above the starting row, the block goes before the section under the mouse, or after it
        // when the mouse is on that section's last shown row. From the starting row down, it goes
        // after the section once the mouse is past the section's own tab.
        if (row < m_selectedIndex)
            target = row < section + shownPages ? section : section + shownPages + 1;
        else
            target = row > section ? section + shownPages + 1 : section;
        // The target must be a row in the bar without the block. A block of 3 from row 0, dragged
        // over a section at row 3 with one page, gets 3 + 1 + 1 = 5, less 3 = 2.
        if (target > m_selectedIndex)
            target -= int64_t(m_draggingCount);
    } else {
        // Row 0 belongs to the first section, and a page has to stay below a section tab.
        target = std::clamp<int64_t>(row, 1, std::max<int64_t>(1, count() - 1));
    }
    if (target < 0)
        return;
    // Nothing to lay out again while the target stays the same, except at the starting row, where
    // the layout is always refreshed.
    if (target == m_dragToIndex && target != m_selectedIndex)
        return;
    m_dragToIndex = target;
    layoutTabs();
}

void Q4NavigationView::scrollTimerFired()
{
    const QPointF point = mapFromGlobal(QCursor::pos());
    QRectF visible = rect();
    if (QScrollArea *scroll = EnclosingScrollArea(*this))
        visible = QRectF(mapFrom(scroll->viewport(), QPoint(0, 0)), QSizeF(scroll->viewport()->size()));
    // While the mouse is over the visible part, its own move events are enough.
    if (!visible.contains(point))
        dragTab(point);
}

void Q4NavigationView::mouseReleaseEvent(QMouseEvent *event)
{
    releaseTab(event);
}

void Q4NavigationView::releaseTab(const QMouseEvent *event)
{
    // Timers and the saved press are dropped before the mode is checked, so they go away even if
    // the drag has already ended.
    if (m_scrollTimer) {
        m_scrollTimer->stop();
        m_scrollTimer->deleteLater();
        m_scrollTimer = nullptr;
    }
    if (m_externalDragTimer)
        m_externalDragTimer->stop();
    m_dragEvent.reset();
    const int32_t formerMode = m_mode;
    if (formerMode == NavModeIdle)
        return;
    // The mode is reset before moveTab runs, so that the rebuild it causes sees an idle bar.
    m_mode = NavModeIdle;
    BW_ASSERT(m_selectedIndex >= 0 && m_selectedIndex < count(), "Bad index", return);
    update();
    if (formerMode == NavModeTabDrag) {
        if (m_dragToIndex != m_selectedIndex) {
            moveTab(m_selectedIndex, m_elements[size_t(m_selectedIndex)]);
        } else {
            clearDragState();
            layoutTabs();
        }
    }
    // Everything from here on applies to a click, not to the end of a drag.
    if (!m_tabHighlighted)
        return;
    m_tabHighlighted = false;
    const std::shared_ptr<NBContainerElement> element = m_elements[size_t(m_selectedIndex)];
    const auto section = std::dynamic_pointer_cast<NBSection>(element);
    const bool lockedSection = section && section->isLocked();
    // A click on a page of a locked section, or on the current section when it is locked, makes
    // the window reload the page it shows.
    if (m_needDragPassword || (lockedSection && element == elementAt(int64_t(m_currentSectionIndex)))) {
        if (NBNotebookWindow *window = notebookWindow())
            window->reloadPage(window->shownPageGuid(), true);
    }
    if (!m_inNotebookWindow) {
        BWPopoverBaseVC::closePopovers();
        return;
    }
    if (event && m_clickCount == 2 && !m_needDragPassword && !renameRefused(*element)) {
        // The row is copied because m_selectedIndex may change before the timer fires. With the
        // bar as context object, Qt drops the call if the bar is destroyed first.
        const int64_t index = m_selectedIndex;
        QTimer::singleShot(kRenameDelayMs, this, [this, index] { renameTab(index); });
    }
}

void Q4NavigationView::cancelOperation()
{
    if (m_mode == NavModeRenaming) {
        stopRenaming(false);
    } else if (m_mode == NavModeTabDrag) {
        // With the target equal to the starting row, releaseTab takes its branch without a move.
        // The null event also rules out a rename, and the mouse release that comes later finds an
        // idle bar.
        m_dragToIndex = m_selectedIndex;
        releaseTab(nullptr);
    }
}

void Q4NavigationView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cancelOperation();
        return;
    }
    BWView::keyPressEvent(event);
}

// Moves the element from the index f to the row m_dragToIndex (already less
// the dragged block when it moved down) in the model; the model's notice
// rebuilds the bar.
void Q4NavigationView::moveTab(int64_t from, const std::shared_ptr<NBContainerElement> &element)
{
    // Has to be read first, as clearDragState sets m_dragToIndex to -1.
    const int64_t to = m_dragToIndex;
    clearDragState();
    if (!m_notebook || !element)
        return;
    if (auto page = std::dynamic_pointer_cast<NBPage>(element)) {
        // The rows still include the page at its old place. Moving up, it goes in front of row to,
        // so the row above decides the section; moving down, it goes behind row to, which decides
        // itself.
        const int64_t sectionIndex = sectionIndexAtOrBefore(to < from ? to - 1 : to);
        const auto section = std::dynamic_pointer_cast<NBSection>(elementAt(sectionIndex));
        if (!section)
            return;
        // With rows S, A, B, T, C, moving A to 2 gives 2 - 0 - 1 = 1, behind B. Moving A to 3
        // lands in T, another section that hasn't lost a page, so the index is 3 - 3 = 0.
        int64_t index = to - sectionIndex - 1;
        if (to > from && section.get() != page->section())
            index = to - sectionIndex;
        section->copyPage(page, size_t(std::max<int64_t>(0, index)), false);
    } else if (auto section = std::dynamic_pointer_cast<NBSection>(element)) {
        size_t newIndex = 0;
        if (to != 0) {
            // Walks over whole sections and counts those other than the moved one until their rows
            // fill the space above to. For to = 2 and another section with one page, that section
            // fills both rows, so newIndex is 1.
            int64_t rows = 0;
            for (int64_t at = 0; at < count() && rows < to;) {
                int64_t span = 1;
                while (at + span < count() && !dynamic_cast<const NBSection *>(m_elements[size_t(at + span)].get()))
                    ++span;
                if (m_elements[size_t(at)] != element) {
                    ++newIndex;
                    rows += span;
                }
                at += span;
            }
        }
        m_notebook->copySection(section, newIndex, false);
    }
    updateNavigator(true, true);
}

// ---- Menus and tooltips ----

void Q4NavigationView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_inNotebookWindow)
        return;
    stopRenaming(true);
    displaySetup();
    if (auto *owner = dynamic_cast<NBPageViewOwner *>(notebookWindow()); owner && owner->fileStatusShowing())
        return;
    showContextMenu(event->pos(), event->globalPos());
}

void Q4NavigationView::showContextMenu(const QPointF &point, const QPoint &globalPoint)
{
    if (QMenu *menu = contextMenuForPoint(point))
        menu->popup(globalPoint);
}

QMenu *Q4NavigationView::contextMenuForPoint(const QPointF &point)
{
    const int64_t index = tabIndexFromPoint(point, nullptr);
    const std::shared_ptr<NBContainerElement> element = elementAt(index);
    // The title and the space below the tabs belong to the notebook as a whole.
    if (!element)
        return m_notebookOptionMenu;
    QMenu *menu = nullptr;
    NBNotebookManager &manager = NBNotebookManager::sharedInstance();
    const std::shared_ptr<NBPage> current = currentPage();
    if (auto section = std::dynamic_pointer_cast<NBSection>(element)) {
        const std::vector<std::shared_ptr<NBPage>> pages = section->pages();
        // The menu acts on what is selected, so the selection moves first: to the section's first
        // page, unless a page of that section is already current.
        if ((!current || current->section() != section.get()) && !pages.empty())
            manager.selectPage(pages.front());
        menu = m_sectionOptionMenu;
    } else if (auto page = std::dynamic_pointer_cast<NBPage>(element)) {
        if (page != current)
            manager.selectPage(page);
        // A page in a locked section is still selected above but gets no menu.
        if (page->section() && page->section()->isLocked())
            return nullptr;
        menu = m_pageOptionMenu;
    }
    if (m_seriousLook) {
        displaySetup();
        m_selectedIndex = element->elementType() == kElementSection ? int64_t(m_currentSectionIndex)
                                                                     : int64_t(m_currentPageIndex);
        update();
    }
    return menu;
}

QString Q4NavigationView::toolTipText(const QPointF &point) const
{
    const int64_t row = tabIndexFromPoint(point);
    if (row >= count())
        return QString();
    const std::shared_ptr<NBContainerElement> element = elementAt(tabIndexAdjustedForDrag(row));
    // Row 0 also stands for the title, so the row alone isn't enough: the tag at the point must be
    // the element's own. Tag 0 means there is no tooltip here.
    const int64_t tag = toolTipTagAt(point);
    if (!element || tag == 0 || element->tooltipTag() != tag)
        return QString();
    return element->safeName();
}

bool Q4NavigationView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipText(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Handled even without a text, so that no other tooltip replaces the one just hidden.
        return true;
    }
    return BWView::event(event);
}

// ---- Following the page shown ----

void Q4NavigationView::newPageSelected()
{
    displaySetup();
    // Without a current page the index becomes -1, for which elementAt gives null.
    m_selectedIndex = m_currentPageIndex == kNotFound ? -1 : int64_t(m_currentPageIndex);
    update();
    ensurePageIsVisible();
}

void Q4NavigationView::revealCurrentPage(bool strong)
{
    newPageSelected();
    // Waits for the event loop, so that the flash starts after the selection and scrolling above
    // have been dealt with.
    if (strong)
        QTimer::singleShot(0, this, [this] { flashTab(); });
}

void Q4NavigationView::elementWasRenamed(const QString &guid)
{
    // Renames of items this bar doesn't list cause no rebuild.
    const bool listed = std::any_of(m_elements.begin(), m_elements.end(),
                                    [&guid](const auto &element) { return element->guid() == guid; });
    if (listed)
        updateNavigator(false, true);
}
