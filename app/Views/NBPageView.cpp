/*
 * Shows one page at a time and keeps its note views in a map keyed by the note. setPage drives a
 * change of page: it ends typing and gestures, saves the old scroll position, swaps the page, has
 * installPageViews match the views to the page's zidir, and then applies zoom, frame and
 * scrolling. Notifications from windows and notebooks lead into the same methods. A view leaves
 * through detachNoteView, which deletes it at once, or deleteNoteView, which defers that; both
 * take it out of the map first.
 */
#include "Views/NBPageView.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBPageLayout.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteHolderView.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageOverlayView.h"
#include "Views/NBPageViewOwner.h"
#include "Views/NBZoomSteps.h"

#include "NotificationCenter.h"
#include "bwLog.h"

#include <QApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

// Lock statuses of a page whose notebook or section password was not given.
bool PasswordMissing(int32_t lockStatus)
{
    return lockStatus == kLockStatusNotebookLocked || lockStatus == kLockStatusSectionLocked;
}

// Whether a notification names the notebook.
bool NamesNotebook(const platform::Notification &notification, NBNotebook *notebook)
{
    return notebook && notification.object == static_cast<void *>(notebook);
}

} // namespace

NBPageView::NBPageView(NBPageViewOwner *owner, QWidget *parent) : BWView(parent), m_owner(owner)
{
    // Qt no longer clears the background before a paint, so paintEvent has to cover all of the
    // area it is asked to draw.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Hover shows where a click would act.
    setMouseTracking(true);
    // Typing on empty page goes through the input method; drags from
    // outside drop here.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    m_noteHolder = new NBNoteHolderView(*this);
    m_overlay = new NBPageOverlayView(*this);
    m_overlay->raise();
    // Comes last because the handlers can reach setPage and normalize, which use the children made
    // above.
    observeNotifications();
}

void NBPageView::resizeEvent(QResizeEvent *event)
{
    BWView::resizeEvent(event);
    m_noteHolder->resize(event->size());
}

NBPageView::~NBPageView()
{
    // The observers capture this, so they go before anything is torn down; a notice arriving later
    // would call into a dead object.
    platform::Center().removeObserver(this);
    // The queue is a member and is destroyed with the view, so documents that borrowed it must be
    // off it before then.
    returnOperationQueue();
    // The views go with the widget tree; the zidir keep their frames.
    for (NBNoteView *view : std::as_const(m_noteViews))
        view->detachView();
}

void NBPageView::observeNotifications()
{
    // A view without an owner, such as the one that draws thumbnails, has no window and skips the
    // notices tied to one below.
    const void *window = m_owner ? static_cast<const void *>(m_owner->notebookWindow()) : nullptr;
    platform::Center().addObserver(this, QStringLiteral("hfquilo.tagUpdate"), nullptr,
                                   [this](const platform::Notification &) { update(); });
    platform::Center().addObserver(this, QStringLiteral("hfquilo.globalZoom"), nullptr,
                                   [this](const platform::Notification &) { enforceGlobalZoom(); });
    platform::Center().addObserver(this, QStringLiteral("hfquilo.pageBreak"), nullptr,
                                   [this](const platform::Notification &notice) { redraw(notice); });
    platform::Center().addObserver(this, QStringLiteral("hfquilo.normalize"), nullptr,
                                   [this](const platform::Notification &notice) {
                                       normalize(notice.userInfo.value(QStringLiteral("strong")).toBool());
                                   });
    // These observers name no sender, so notebookClosing itself checks that the notice is about
    // the notebook shown; otherwise closing one notebook would empty the page views of others.
    for (const char *name : {"hfquilo.close", "hfquilo.detach"}) {
        platform::Center().addObserver(this, QLatin1String(name), nullptr,
                                       [this](const platform::Notification &notice) { notebookClosing(notice); });
    }
    if (window) {
        platform::Center().addObserver(this, QStringLiteral("hfquilo.closeWindow"), window,
                                       [this](const platform::Notification &) {
                                           setPage(nullptr);
                                           releaseTimers();
                                       });
        platform::Center().addObserver(this, QStringLiteral("hfquilo.setDrawingTool"), window,
                                       [this](const platform::Notification &notice) {
                                           setDrawingTool(notice.userInfo.value(QStringLiteral("tool")).toInt());
                                       });
        platform::Center().addObserver(this, QStringLiteral("hfquilo.selectText"), window,
                                       [this](const platform::Notification &notice) { selectTextNote(notice.userInfo); });
        platform::Center().addObserver(this, QStringLiteral("hfquilo.newTab"), window,
                                       [this](const platform::Notification &notice) {
                                           // A new section shows its first page later, from its own
                                           // notice. The item is asked for in any type: a section is
                                           // no error.
                                           NBNotebookRegistry *registry = m_page ? m_page->notebook() : nullptr;
                                           const QString item = notice.userInfo.value(QStringLiteral("item")).toString();
                                           if (registry && std::dynamic_pointer_cast<NBPage>(registry->elementForGuid(item, 0)))
                                               selectTitle();
                                       });
    }
    platform::Center().addObserver(this, QStringLiteral("hfquilo.resetIP"), nullptr,
                                   [this](const platform::Notification &) { plain(); });
    // With this as the context object Qt drops the connection when the view is destroyed, so the
    // destructor has nothing to undo here.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            becomeActive();
        else
            resignActive();
    });
    platform::Center().addObserver(this, QStringLiteral("hfquilo.delayInval"), this,
                                   [this](const platform::Notification &) { delayedInvalidate(); });
    platform::Center().addObserver(this, QStringLiteral("hfquilo.saveScroll"), nullptr,
                                   [this](const platform::Notification &notice) {
                                       if (NamesNotebook(notice, notebook()))
                                           savePosition();
                                   });
}

// Goes from the element to its notebook, to that notebook's window controller and on to the
// controller's page view; a null or a failed cast on the way gives null.
NBPageView *NBPageView::pageViewForElement(NBElement *element)
{
    auto *notebook = element ? dynamic_cast<NBNotebook *>(element->notebook()) : nullptr;
    auto *owner = notebook ? dynamic_cast<NBPageViewOwner *>(notebook->windowController()) : nullptr;
    return owner ? owner->pageView() : nullptr;
}

NBPageView *NBPageView::pageViewForView(QWidget *view)
{
    QWidget *window = view ? view->window() : nullptr;
    if (!window)
        return nullptr;
    // A page view without a parent is its own window, and findChild looks only at descendants, so
    // this case is tested separately.
    if (auto *pageView = qobject_cast<NBPageView *>(window))
        return pageView;
    return window->findChild<NBPageView *>();
}

void NBPageView::stealFirstResponder(NBElement *element)
{
    NBPageView *pageView = pageViewForElement(element);
    // Asks the window, not the application, for its focus widget, so this also works while the
    // window is inactive.
    QWidget *focus = pageView ? pageView->window()->focusWidget() : nullptr;
    if (focus && focus != pageView->window() && focus != pageView && !pageView->isAncestorOf(focus))
        pageView->setFocus(Qt::OtherFocusReason);
}

NBNotebook *NBPageView::notebook() const
{
    return m_page ? dynamic_cast<NBNotebook *>(m_page->notebook()) : nullptr;
}

NBNoteView *NBPageView::noteView(const NBNote *note) const
{
    return m_noteViews.value(note, nullptr);
}

// Also runs for the page already shown, or for none. Showing the same object again without a
// forced reload skips the swap, but views, zoom and frame are still brought up to date. The page
// is grown to its zidir before the frame is set, because the frame is sized from the page.
void NBPageView::setPage(const std::shared_ptr<NBPage> &page)
{
    // The old GUID and zoom are taken before anything changes; the end of the method compares them
    // to decide whether to scroll.
    const QString oldGuid = m_page ? m_page->guid() : QString();
    const double oldZoom = m_zoomValue;

    // Must come while the old page is still set, so that text being typed is saved into the note
    // it belongs to.
    normalize(true);
    m_hoverNote = nullptr;
    m_insertingSpace = false;
    forgetMouseDownEvent();
    m_overlay->setLabel(QString(), QRectF());
    m_overlay->clearHighlight();
    // A gesture cut short by the change of page ends without selecting or
    // moving anything.
    if (m_trackingNote || m_dragged) {
        m_trackingNote = nullptr;
        m_dragged = true;
        finishMouseDrag(QPointF(0, 0));
    }
    m_mouseDownReceived = false;

    if (page != m_page || (m_page && m_page->forceReload())) {
        // Only a real change of page saves the position, and it must do so before m_page is
        // replaced, since savePosition writes to m_page. Another object with the same GUID
        // replaces the old one without this save.
        if (m_page && (!page || page->guid() != oldGuid))
            savePosition();
        if (page != m_page) {
            if (m_page)
                m_page->setReady(false);
            // The map's keys are bare pointers to the old page's zidir, which may go with the last
            // reference to that page, so the views are released first.
            releaseNoteViews();
            m_page = page;
        }
    }
    if (m_page)
        InvalidatePageLayout(m_page.get());

    if (m_page && PasswordMissing(m_page->lockStatus())) {
        // Nothing of the page shows until the window has its password.
        releaseNoteViews();
        // Without an owner, or before the launch is complete, no password is asked for and the
        // page simply stays empty.
        if (m_owner && m_owner->launchComplete()) {
            platform::Center().enqueueNotification(QStringLiteral("hfquilo.needPassword"), m_owner->notebookWindow(),
                                                   {{QStringLiteral("guid"), m_page->guid()}});
        }
    } else {
        installPageViews();
    }
    // Cleared only after the views are installed, because prepareForViewing reads the flag to
    // decide whether to build them anew.
    if (m_page)
        m_page->setForceReload(false);

    if (!m_page) {
        update();
        return;
    }
    // The focus moves on a later turn of the event loop. Qt drops the call if the view is gone by
    // then, as a thumbnail's view is.
    if (QWidget *top = window(); top && top->focusWidget() != this)
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });

    const NBPrefController &preferences = NBPrefController::sharedInstance();
    NBNotebook *owning = notebook();
    // The global zoom wins over the help zoom, which counts only in a help notebook, and both win
    // over the page's own; a preference of 0 means not set. With a global zoom of 1.5, a page kept
    // at 1.0 shows at 1.5.
    double zoom = m_page->zoomValue();
    if (preferences.globalZoom() != 0)
        zoom = preferences.globalZoom();
    else if (owning && owning->notebookType() == kNotebookTypeHelp && preferences.helpZoom() != 0)
        zoom = preferences.helpZoom();
    if (m_owner)
        m_owner->setZoom(zoom);
    setZoomValue(zoom);
    // Needed although setZoomValue does it too: that method returns early when the zoom is
    // unchanged, while the new page may have another size.
    setPageFrame();
    update();
    m_page->setReady(true);
    if (m_owner) {
        m_owner->noteRecentPageVisit(*m_page);
        m_owner->updateToolbar();
    }
    // Showing the same page again at the same zoom leaves the scrolling where the user has it.
    if (m_page->guid() != oldGuid || m_zoomValue != oldZoom) {
        QPointF position(0, 0);
        if (preferences.scrollOnReturn()) {
            // The stored offset is in device pixels and scrollToPoint takes page points: (0, 300)
            // at zoom 1.5 becomes (0, 200).
            position = m_page->scrollPosition();
            if (m_zoomValue != 1.0)
                position /= m_zoomValue;
        }
        scrollToPoint(position);
    }
    if (m_owner) {
        platform::Center().postNotification(QStringLiteral("hfquilo.revealNavigator"), m_owner->notebookWindow(),
                                            {{QStringLiteral("name"), QString()}});
        m_owner->setWindowTitle();
    }
    NotifyNotebookChange(owning, nullptr, QStringLiteral("lmb.selectionPriorityChange"), false);
}

// Needs a page. m_zidirHaveViews makes repeated calls return at once until releaseNoteViews clears
// it or the page asks for a reload.
void NBPageView::prepareForViewing()
{
    if (m_zidirHaveViews && !m_page->forceReload())
        return;
    // Only a password not given hides the zidir: a notebook locked for any
    // other reason (help, backup copy, read-only file) is still read.
    if (PasswordMissing(m_page->lockStatus()))
        return;
    if (m_page->forceReload())
        releaseNoteViews();
    // The canvas always encloses its zidir.
    QRectF extent(QPointF(0, 0), m_page->size());
    for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
        NBNoteView *view = noteView(note.get());
        if (!view) {
            view = NBNoteView::viewForNote(note, QPointF(0, 0));
            if (!view)
                continue;
            m_noteViews.insert(note.get(), view);
        }
        // A page of 612 by 792 with a note from x 100 to 300 that ends at y 900 becomes 612 by
        // 900; the page never shrinks here.
        extent = extent.united(view->frame());
    }
    m_page->setSize(extent.size());
    m_zidirHaveViews = true;
}

// Works as mark and sweep: the keep flag of each view is cleared, the page's zidir have their
// views added again, and a view whose flag is still off afterwards is detached. Without a page
// that takes off whatever is left.
void NBPageView::installPageViews()
{
    const QList<NBNoteView *> snapshot = m_noteViews.values();
    for (NBNoteView *view : snapshot) {
        view->setKeep(false);
        view->note()->setReady(false);
    }
    if (m_page) {
        prepareForViewing();
        for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
            if (NBNoteView *view = noteView(note.get()))
                view->addToView(*this);
        }
    }
    // values() returns a list of its own, so detachNoteView may remove entries from the map during
    // the loop.
    for (NBNoteView *view : m_noteViews.values()) {
        if (!view->keep())
            detachNoteView(view);
    }
}

void NBPageView::releaseNoteViews()
{
    for (NBNoteView *view : m_noteViews.values())
        detachNoteView(view);
    // Without this the next prepareForViewing would return early and the canvas would stay empty.
    m_zidirHaveViews = false;
}

void NBPageView::takeFocusFrom(const NBNoteView *view)
{
    // The focus leaving with the view comes to the page.
    if (QWidget *focus = QApplication::focusWidget(); focus && (focus == view || view->isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
}

// Moves the focus and clears the map entry and the gesture pointers while the view still exists,
// then deletes it at once. It must therefore not be called from code the view itself is running;
// deleteNoteView and removeEmptyNote defer the deletion for that case.
void NBPageView::detachNoteView(NBNoteView *view)
{
    takeFocusFrom(view);
    m_noteViews.remove(view->note());
    forgetNote(view->note());
    view->detachView();
    delete view;
}

void NBPageView::deleteNoteView(const NBNote *note)
{
    NBNoteView *view = noteView(note);
    if (!view)
        return;
    takeFocusFrom(view);
    view->deleteNoteView();
    m_noteViews.remove(note);
    // The view may be running the command that deletes it (its own menu).
    view->deleteLater();
}

void NBPageView::obscureZidir()
{
    releaseNoteViews();
    update();
}

void NBPageView::installZidir(const QStringList &guids)
{
    // Clearing the selection first leaves exactly the zidir added below selected.
    unselectAll();
    NBNotebookRegistry *registry = m_page ? m_page->notebook() : nullptr;
    if (!registry)
        return;
    std::optional<QPointF> position;
    for (const QString &guid : guids) {
        // A GUID that is unknown or names something other than a note is passed over; the rest are
        // still installed.
        auto note = std::dynamic_pointer_cast<NBNote>(registry->elementForGuid(guid, kElementNote));
        if (!note)
            continue;
        // Asked for once, at the first note found, because the place depends on that note's type
        // and insertionPoint also removes the insertion point.
        if (!position)
            position = insertionPoint(note->noteType());
        const QRectF before = note->frame();
        NBNoteView *view = noteView(note.get());
        if (!view) {
            view = NBNoteView::viewForNote(note, *position);
            if (!view)
                continue;
            m_noteViews.insert(note.get(), view);
        }
        view->addToView(*this);
        updatePageSize(note.get());
        note->setSelected(true);
        scrollRectToCenter(view->frame());
        // Saved only when placing the note changed its frame; a note that kept its frame causes no
        // write.
        if (NBNotebook *owning = notebook(); owning && owning->storage() && note->frame() != before)
            owning->storage()->saveElement(note);
        // The next note goes to the left edge directly below this one: after a note at y 50 that
        // is 80 high, it starts at (9, 130).
        position = QPointF(kNoteRoom, note->frame().bottom());
    }
    postSelectionNotification();
}

// The page view owns the view from here on, since the map entry is what later leads detachNoteView
// to delete it.
void NBPageView::installNote(NBNoteView *view)
{
    if (!view || !view->note())
        return;
    NBNote *note = view->note();
    m_noteViews.insert(note, view);
    view->addToView(*this);
    updatePageSize(note);
    unselectAll();
    note->setSelected(true);
    invalidateNoteCasing(note);
    postSelectionNotification();
}

void NBPageView::previewWasUpdated(const NBNote &note)
{
    NBNoteView *view = noteView(&note);
    if (!view)
        return;
    view->setIconImage(nullptr);
    if (singleSelectedNote().get() == &note)
        NotifyNotebookChange(notebook(), nullptr, QStringLiteral("lmb.selectionChange"), false);
}

// Works through the selection: the note becomes the only one selected and the owner deletes what
// is selected. Without an owner the note stays selected and is not deleted.
void NBPageView::deleteNote(NBNoteView *view)
{
    normalize(true);
    if (!view || !view->note())
        return;
    unselectAll();
    view->note()->setSelected(true);
    postSelectionNotification();
    if (m_owner)
        m_owner->deleteSelection();
}

void NBPageView::removeEmptyNote(NBNoteView *view)
{
    if (!view || !m_page)
        return;
    NBNote *note = view->note();
    invalidateNoteCasing(note);
    note->setSelected(false);
    forgetNote(note);
    view->hide();
    m_page->deleteNote(std::static_pointer_cast<NBNote>(note->shared_from_this()));
    QTimer::singleShot(0, this, [this, gone = QPointer<NBNoteView>(view)] {
        // By now a change of page may have removed the view. The guarded pointer is null if it was
        // deleted, and the map test skips a view already taken out, so none is deleted twice.
        if (gone && m_noteViews.value(gone->note()) == gone)
            detachNoteView(gone);
    });
}

// Both members are bare pointers that do not keep the note alive, so they must be cleared before
// it can go.
void NBPageView::forgetNote(NBNote *note)
{
    if (m_trackingNote == note)
        m_trackingNote = nullptr;
    if (m_hoverNote == note)
        m_hoverNote = nullptr;
}

bool NBPageView::mayDeleteZidir()
{
    if (m_trackingNote || m_drawingNote || m_rotating || AnyContainerLock(m_page.get()))
        return false;
    if (m_hoverNote) {
        invalidateNoteCasing(m_hoverNote);
        m_hoverNote = nullptr;
    }
    // The drawing that the pencil would go on with may be among the zidir about to be deleted.
    m_resumePencil = false;
    return true;
}

std::shared_ptr<NBNote> NBPageView::titleNote() const
{
    if (!m_page)
        return nullptr;
    const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    // The last child is the frontmost, so the search runs backwards; of two title notes the one in
    // front is found.
    const auto title = std::find_if(notes.rbegin(), notes.rend(), [](const std::shared_ptr<NBNote> &note) {
        return note->noteType() == kNoteTypeTitle;
    });
    return title == notes.rend() ? nullptr : *title;
}

void NBPageView::setZoomValue(double zoom)
{
    // Resolved before the range check, which would otherwise reject 0; without a page a 0 does
    // reach the check.
    if (zoom == 0 && m_page)
        zoom = m_page->zoomValue();
    BW_ASSERT(zoom >= kSmallestZoom && zoom <= kLargestZoom, "Bad zoom value", zoom = 1.0);
    if (zoom == m_zoomValue)
        return;
    // Taken in page points before the zoom changes. A top left of (0, 200) at zoom 1 must be 400
    // pixels down at zoom 2 to show the same spot.
    const QPointF origin = visibleArea().topLeft();
    if (m_page)
        m_page->setZoomValue(zoom);
    m_zoomValue = zoom;
    layoutSubviews();
    setPageFrame();
    // Scrolling comes after the frame is resized, because the scroll range depends on the new
    // size.
    scrollToPoint(origin);
    update();
    NotifyNotebookChange(notebook(), nullptr, QStringLiteral("lmb.zoomChange"), false);
}

void NBPageView::layoutSubviews()
{
    m_noteHolder->openTiles();
    for (NBNoteView *view : std::as_const(m_noteViews))
        view->layoutForZoom(m_zoomValue);
    m_noteHolder->fitTiles();
}

void NBPageView::savePosition()
{
    if (!m_page)
        return;
    // With the preference off the kept position is reset in memory and nothing is written to
    // storage.
    if (!NBPrefController::sharedInstance().scrollOnReturn()) {
        m_page->setScrollPosition(QPointF(0, 0));
        return;
    }
    // The position is kept as the scroll view's offset, in device pixels.
    const QPointF position = visibleArea().topLeft() * m_zoomValue;
    // An unchanged position ends here, so leaving a page that was not scrolled costs no save.
    if (position == m_page->scrollPosition())
        return;
    m_page->setScrollPosition(position);
    NBNotebook *owning = notebook();
    // Under a locked page, section or notebook the position is kept in memory but not saved.
    if (owning && owning->storage() && !AnyContainerLock(m_page.get()))
        owning->storage()->saveElement(m_page);
}

void NBPageView::notebookClosing(const platform::Notification &notification)
{
    if (NamesNotebook(notification, notebook()))
        setPage(nullptr);
}

QAbstractScrollArea *NBPageView::scrollArea() const
{
    // Inside a scroll area the parent is the viewport and the viewport's parent is the area
    // itself, hence the two steps up; anywhere else the cast gives null.
    QWidget *clip = parentWidget();
    return clip ? qobject_cast<QAbstractScrollArea *>(clip->parentWidget()) : nullptr;
}
