/*
 * Carries a tab out of the bar as a GUID with a half transparent picture, and takes drops by
 * working out a container and an index for them. draggingEntered decides once whether the data is
 * usable, draggingUpdated then keeps the target row and kind in m_dragToIndex and
 * m_dragElementType, and performDragOperation reads both, so it must run before draggingExited
 * clears them. A move inside the same bar ends in moveTab, the same path as a tab drag, and relies
 * on m_selectedIndex and m_draggingCount from the press.
 */
#include "Views/NBNavigationBar.h"

#include "Controllers/NBNotebookManager.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBPageViewOwner.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

// Tabs dragged out of the bar, and sections, pages and zidir dropped onto
// it. A drag of a tab carries only the element's GUID, under
// kNavigationDragType; the element is found again among all open notebooks
// when it drops. A drop from another window's bar, or with Alt held, copies;
// a drag out of this bar that comes back to it moves, except the only page
// of a section, which is copied. Zidir dropped on a page's tab are copied to
// that page, which is shown.

namespace {

// Compares addresses, not names or GUIDs. -1 stands for not found, which performDragOperation
// treats as a refused drop.
template <typename List>
int64_t IndexOf(const List &list, const NBElement *element)
{
    const auto found = std::find_if(list.begin(), list.end(), [element](const auto &each) { return each.get() == element; });
    return found == list.end() ? -1 : int64_t(found - list.begin());
}

} // namespace

QMimeData *Q4NavigationView::navigationDragData(const NBContainerElement &element)
{
    // The caller takes over the object; startExternalDrag hands it on to the QDrag, which then
    // owns it.
    auto *data = new QMimeData;
    data->setData(QLatin1String(kNavigationDragType), element.guid().toUtf8());
    return data;
}

// ---- Out of the bar ----

void Q4NavigationView::startExternalDrag()
{
    // From here on the press is over for the bar: later moves and the release find it idle and
    // change nothing.
    m_mode = NavModeIdle;
    m_tabHighlighted = false;
    // Moving the saved press out leaves m_dragEvent empty. It is also empty when a tab drag has
    // begun or the button is up, and then no drag starts.
    const std::unique_ptr<QMouseEvent> pressed = std::move(m_dragEvent);
    const std::shared_ptr<NBContainerElement> element = elementAt(m_selectedIndex);
    if (!pressed || !element)
        return;
    // The tab, and an open section's pages with it, at half opacity.
    QRectF area = tabRect(m_selectedIndex);
    // The block's rows follow each other, so an open section with two pages joins rows
    // m_selectedIndex to m_selectedIndex + 2.
    for (uint64_t extra = 1; extra < m_draggingCount; ++extra)
        area = area.united(tabRect(m_selectedIndex + int64_t(extra)));
    // grab paints the widget before it returns, so the flag is needed only around this call.
    m_suppressBackground = true;
    const QPixmap tabs = grab(area.toAlignedRect());
    m_suppressBackground = false;
    // The size is in device pixels. Without the same pixel ratio as the grabbed picture, the image
    // would appear at twice its size on a screen with ratio 2.
    QPixmap image(tabs.size());
    image.setDevicePixelRatio(tabs.devicePixelRatio());
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(0.5);
        painter.drawPixmap(0, 0, tabs);
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(navigationDragData(*element));
    drag->setPixmap(image);
    // The place where the tab was pressed, relative to the picture, so that the picture stays
    // under the mouse as the tab did.
    drag->setHotSpot((pressed->position() - area.topLeft()).toPoint());
    // The result isn't needed: the bar that takes the drop changes the model itself, and nothing
    // is removed here afterwards.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

// ---- Onto the bar ----

Qt::DropAction Q4NavigationView::draggingEntered(const QMimeData &data, const QPointF &point)
{
    // Worked out on entry and reused for every move of the same drag. Bars outside a notebook
    // window and locked notebooks refuse everything.
    m_validDragType = m_inNotebookWindow && m_notebook && !m_notebook->isLocked() &&
                      (data.hasFormat(QLatin1String(kNavigationDragType)) ||
                       data.hasFormat(QLatin1String(kZidirPasteboardType)));
    const Qt::DropAction action = draggingUpdated(data, point);
    if (m_validDragType) {
        m_mode = NavModeDropTarget;
        update();
    }
    return action;
}

void Q4NavigationView::dragEnterEvent(QDragEnterEvent *event)
{
    const Qt::DropAction action = draggingEntered(*event->mimeData(), event->position());
    if (!m_validDragType) {
        event->ignore();
        return;
    }
    // Accepted as a whole, so that moves over refused places still arrive.
    event->setDropAction(action == Qt::IgnoreAction ? Qt::CopyAction : action);
    event->accept();
}

void Q4NavigationView::dragMoveEvent(QDragMoveEvent *event)
{
    const Qt::DropAction action = draggingUpdated(*event->mimeData(), event->position());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void Q4NavigationView::dragLeaveEvent(QDragLeaveEvent *)
{
    draggingExited();
}

void Q4NavigationView::dropEvent(QDropEvent *event)
{
    // Qt gives the source widget only for drags from this program, so a drag from elsewhere never
    // counts as coming from here.
    const bool fromHere = event->source() == this;
    const bool done = performDragOperation(*event->mimeData(), fromHere, event->modifiers() & Qt::AltModifier);
    // Comes after the drop has been carried out, because it resets the target row and kind that
    // performDragOperation reads.
    draggingExited();
    if (done)
        event->acceptProposedAction();
    else
        event->ignore();
}

void Q4NavigationView::draggingExited()
{
    update();
    m_mode = NavModeIdle;
    clearDragState();
}

Qt::DropAction Q4NavigationView::draggingUpdated(const QMimeData &data, const QPointF &point)
{
    const int64_t entries = count();
    int64_t target = -1;
    int32_t type = NavDragNothing;
    std::shared_ptr<NBElement> element;
    // Zidir are looked for first and need a tab right under the mouse. A section tab, a free area
    // or a page for which AnyContainerLock holds leaves target at -1.
    if (m_validDragType && m_notebook && data.hasFormat(QLatin1String(kZidirPasteboardType))) {
        const int64_t row = tabIndexFromPoint(point, nullptr);
        const std::shared_ptr<NBContainerElement> entry = row >= 0 ? elementAt(row) : nullptr;
        if (auto *page = dynamic_cast<NBPage *>(entry.get()); page && !AnyContainerLock(page)) {
            target = row;
            type = NavDragZidir;
            element = entry;
        }
    } else if (m_validDragType && m_notebook) {
        const QString guid = QString::fromUtf8(data.data(QLatin1String(kNavigationDragType)));
        element = NBNotebookManager::sharedInstance().elementForGuid(guid, 0);
        const int64_t row = tabIndexFromPoint(point);
        if (std::dynamic_pointer_cast<NBSection>(element)) {
            if (m_notebook->notebookType() != kNotebookTypeScratchpad) {
                // A section can only go in front of another one, so a point on a page counts as
                // its section's row. Below the last tab the target is entries, which means at the
                // end.
                target = row < entries ? sectionIndexAtOrBefore(row) : entries;
                // Scratchpad notebooks never reach this line, so sections dropped on them are
                // refused.
                type = NavDragSection;
            }
        } else if (std::dynamic_pointer_cast<NBPage>(element) && row != 0 && entries > 0) {
            const std::shared_ptr<NBContainerElement> entry = elementAt(row < entries ? row : entries - 1);
            auto *section = dynamic_cast<NBSection *>(entry.get());
            if (!section)
                section = static_cast<NBPage *>(entry.get())->section();
            // An entry that isn't a section is taken to be a page, so a third kind of element in
            // m_elements would break this cast.
            if (section && !section->isLocked()) {
                target = row;
                type = NavDragPage;
            }
        }
    }
    if (target < 0) {
        // Over a refused place the old mark is removed, and repainting is needed only if there was
        // one.
        if (m_dragElementType != NavDragNothing) {
            clearDragState();
            update();
        }
        return Qt::IgnoreAction;
    }
    // Repaints only when the target changes, as moves arrive for every small step of the mouse.
    if (target != m_dragToIndex || type != m_dragElementType) {
        clearDragState();
        m_dragToIndex = target;
        update();
    }
    m_dragElementType = type;
    if (type == NavDragZidir)
        return Qt::CopyAction;
    // This only sets the action offered to the user. performDragOperation chooses between copy and
    // move by itself, from the source of the drag and the Alt key.
    return element->notebook() == static_cast<NBNotebookRegistry *>(m_notebook) ? Qt::MoveAction : Qt::CopyAction;
}

bool Q4NavigationView::performDragOperation(const QMimeData &data, bool fromThisView, bool forceCopy)
{
    // Set by the last draggingUpdated. After a refused place they are -1 and NavDragNothing, which
    // ends the drop below.
    const int64_t to = m_dragToIndex;
    const int32_t type = m_dragElementType;
    if (type == NavDragZidir)
        return dropZidir(data, to);
    const int64_t entries = count();
    const QString guid = QString::fromUtf8(data.data(QLatin1String(kNavigationDragType)));
    // The element is looked up again because it may have been deleted during the drag, in which
    // case the drop is refused.
    const std::shared_ptr<NBElement> element = NBNotebookManager::sharedInstance().elementForGuid(guid, 0);
    if (!m_notebook || !element || to < 0 || type == NavDragNothing)
        return false;

    // Where the element goes: the container and the index in it.
    std::shared_ptr<NBElement> container;
    int64_t index = 0;
    const auto section = std::dynamic_pointer_cast<NBSection>(element);
    const auto page = std::dynamic_pointer_cast<NBPage>(element);
    if (section && type == NavDragSection) {
        container = m_notebook->shared_from_this();
        // Below the last tab the section goes behind all sections of the notebook.
        if (to >= entries) {
            index = int64_t(m_notebook->children().size());
        } else {
            const std::shared_ptr<NBContainerElement> entry = elementAt(to);
            // Rows and the notebook's children are numbered differently, since rows include pages.
            // So the row is first turned into its section, and that into an index.
            const NBElement *shown = dynamic_cast<NBSection *>(entry.get()) ? entry.get() : entry->parent().get();
            index = IndexOf(m_notebook->children(), shown);
        }
    } else if (page && type == NavDragPage && to >= 1) {
        if (to >= entries) {
            // Below the last tab the page goes to the end of the last section, whether the last
            // row is one of its pages or the section's own tab.
            const std::shared_ptr<NBContainerElement> last = m_elements.back();
            container = dynamic_cast<NBSection *>(last.get()) ? last : last->parent();
            index = container ? int64_t(container->children().size()) : -1;
        } else {
            // The row above decides the place. With rows S, A, B, T a drop at 3 finds B and gives
            // S with index 2, the end of S; a drop at 1 finds S itself and gives index 0.
            const std::shared_ptr<NBContainerElement> before = elementAt(to - 1);
            if (dynamic_cast<NBSection *>(before.get())) {
                container = before;
                index = 0;
            } else {
                container = before->parent();
                index = container ? IndexOf(container->children(), before.get()) + 1 : -1;
            }
        }
    }
    const auto targetSection = std::dynamic_pointer_cast<NBSection>(container);
    // Past this check a page always has a section to go to, so targetSection can be used without
    // further tests.
    if (!container || index < 0 || (page && !targetSection))
        return false;

    if (!fromThisView || forceCopy) {
        if (section)
            m_notebook->copySection(section, size_t(index), forceCopy);
        else
            targetSection->copyPage(page, size_t(index), forceCopy);
        updateNavigator(true, true);
        return true;
    }
    // The gaps directly before and after the block are where it already is: a page at row 1
    // dropped at 1 or 2 stays put, and the drop is reported as not done.
    if (element->parent() == container && (to == m_selectedIndex || to == m_selectedIndex + int64_t(m_draggingCount)))
        return false;
    // Moving the only page away would leave its section empty, which pressTab also prevents for
    // drags inside the bar.
    if (page && page->section() && page->section()->children().size() == 1) {
        targetSection->copyPage(page, size_t(index), true);
        updateNavigator(true, true);
        return true;
    }
    // The selection can change while the drag is under way, and moveTab must not move whatever
    // element now has the old row.
    if (m_selectedIndex < 0 || elementAt(m_selectedIndex) != element)
        return false;
    // moveTab expects the row with the block already taken out: a block of 3 at row 0 dropped at
    // row 5 gives 2, while a move up keeps its row.
    m_dragToIndex = to > m_selectedIndex ? to - int64_t(m_draggingCount) : to;
    m_dragElementType = type;
    moveTab(m_selectedIndex, elementAt(m_selectedIndex));
    return true;
}

bool Q4NavigationView::dropZidir(const QMimeData &data, int64_t to)
{
    const auto page = std::dynamic_pointer_cast<NBPage>(elementAt(to));
    NBNotebookWindow *window = notebookWindow();
    // Without a notebook window the cast gives null as well, so the test below covers both cases.
    auto *owner = dynamic_cast<NBPageViewOwner *>(window);
    if (!page || !owner)
        return false;
    // The owner is given no page, so the target has to be shown before pasting. If it is shown
    // already, it isn't selected again.
    if (window->shownPageGuid() != page->guid())
        NBNotebookManager::sharedInstance().selectPage(page);
    owner->pasteZidir(data);
    return true;
}
