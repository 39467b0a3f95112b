/*
 * Puts an NBPDFView on the page as the content of one PDF note, inside a scroll area unless the
 * page is being printed. create() builds the view and reads the document at once only if printing
 * or a missing size calls for it; otherwise the first paint loads it through ensurePdfLoaded(),
 * which hands it to the inner view and lays the pages out. Menu, find, zoom and sizing calls then
 * reach the pages through pdfView(), which can be null. Background searches run on a worker and
 * come back to the main thread, where m_searchGeneration decides whether their matches still
 * count.
 */
#include "Views/NBPDFNoteView.h"

#include "BWAsyncOperation.h"
#include "BWPDFPage.h"
#include "BWPDFText.h"
#include "BWPopoverBaseVC.h"
#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBFileRef.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPDFNote.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "OtherSources/uiUtilities.h"
#include "SystemBeep.h"
#include "Views/NBPDFView.h"
#include "Views/NBPageView.h"
#include "Views/NBScrollView.h"
#include "Views/NBScroller.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QThreadPool>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The margins sizing to fit adds around a row of pages.
constexpr double kFitMargin = 4;
// Extra height added only when two or more rows are fitted.
constexpr double kFitRowsMargin = 8;

// Finds every occurrence of a string in a document of its own (a poppler
// document is not shared between threads) and hands the matches to the main
// thread, where they reach the view when it is still there and the search
// still its latest.
class PDFFindOperation : public BWAsyncOperation
{
public:
    using Deliver = std::function<void(std::vector<BWPDFSelection::PageRanges>)>;

    PDFFindOperation(QByteArray data, QString text, Deliver deliver)
        : m_data(std::move(data)), m_text(std::move(text)), m_deliver(std::move(deliver))
    {
    }

    // Runs on a worker, so it touches no widget. A document that does not open still delivers,
    // with an empty list, and the operation reports success either way.
    bool performOperation() override
    {
        const std::shared_ptr<BWPDFDocument> own = BWPDFDocument::open(m_data);
        std::vector<BWPDFSelection::PageRanges> found;
        if (own)
            found = FindAllInDocument(*own, m_text, true);
        // qApp lives in the main thread, so the queued call runs deliver there from the event
        // loop, not here. The matches are moved along, as this operation may be gone by then.
        QMetaObject::invokeMethod(
            qApp, [deliver = m_deliver, found = std::move(found)]() mutable { deliver(std::move(found)); },
            Qt::QueuedConnection);
        return true;
    }

private:
    QByteArray m_data;
    QString m_text;
    Deliver m_deliver;
};

// Copes with both forms makeInnerView() builds: the bare page view used for printing and the one
// held by a scroll area. Null for a null widget or any other kind.
NBPDFView *InnerPDFView(QWidget *inner)
{
    if (auto *view = qobject_cast<NBPDFView *>(inner))
        return view;
    auto *area = qobject_cast<QScrollArea *>(inner);
    return area ? qobject_cast<NBPDFView *>(area->widget()) : nullptr;
}

} // namespace

NBPDFNoteView::NBPDFNoteView(const std::shared_ptr<NBNote> &note) : NBNoteView(note)
{
    // The pages take the mouse; the casing's events go on to the page view.
    takeMouseEvents();
}

// The frame counts as unset when either side is 0. A note that has a size and is not being printed
// gets its view even if the document is not loaded yet, so opening a page does not wait for its
// PDFs.
NBPDFNoteView *NBPDFNoteView::create(const std::shared_ptr<NBNote> &note, QPointF position)
{
    auto *pdf = dynamic_cast<NBPDFNote *>(note.get());
    if (!pdf)
        return nullptr;
    const auto *page = dynamic_cast<const NBPage *>(note->parent().get());
    const bool forPrinting = page && page->forPrinting();
    auto *view = new NBPDFNoteView(note);
    QRectF frame = note->frame();
    const bool place = frame.width() == 0 || frame.height() == 0;
    if (!pdf->cachedPDFDocument() && (forPrinting || place) && !pdf->ensurePDFLoaded()) {
        delete view;
        return nullptr;
    }
    if (place) {
        // A default size with a zero side means that none applies, and the first page decides. A
        // page of 600 by 800 turned by 90 gives a note of 800 by 600; without a readable first
        // page the note is 120 by 120.
        QSizeF size = NBPrefController::sharedInstance().defaultSizeForNoteType(kNoteTypePDF);
        if (size.width() == 0 || size.height() == 0) {
            const std::shared_ptr<BWPDFDocument> document = pdf->cachedPDFDocument();
            const std::unique_ptr<BWPDFPage> first = BWPDFPage::initWithPage(document, 0);
            const auto rotation = first ? int32_t(first->pageRotation()) : 0;
            size = first ? first->mediaBox().size() : QSizeF(kMinimumSide, kMinimumSide);
            if (rotation == 90 || rotation == 270)
                size.transpose();
        }
        frame = QRectF(position, size);
        RationalizeFrame(frame);
        note->setFrame(frame);
    }
    view->makeInnerView(forPrinting);
    if (NBPDFView *pages = view->pdfView())
        pages->layoutPages();
    view->setViewFrame(position, place);
    return view;
}

// The document is set only if the note already holds one; otherwise the pages stay empty until
// ensurePdfLoaded() supplies it. The scroll area takes ownership of the scrollers and the page
// view.
void NBPDFNoteView::makeInnerView(bool forPrinting)
{
    auto *pages = new NBPDFView(&pdfNote());
    if (std::shared_ptr<BWPDFDocument> document = pdfNote().cachedPDFDocument())
        pages->setDocument(std::move(document));
    if (forPrinting) {
        setView(pages);
        return;
    }
    auto *area = new NBScrollView;
    area->setNotifyOnScroll(true);
    area->setFrameShape(QFrame::StyledPanel);
    area->setHorizontalScrollBar(new NBScroller(Qt::Horizontal, NBScroller::ControlSize::small));
    area->setVerticalScrollBar(new NBScroller(Qt::Vertical, NBScroller::ControlSize::small));
    area->setWidget(pages);
    setView(area);
}

// The cast is unchecked. It holds because the constructor is private and create() turns away every
// note that is not an NBPDFNote.
NBPDFNote &NBPDFNoteView::pdfNote() const
{
    return static_cast<NBPDFNote &>(*note());
}

NBPDFView *NBPDFNoteView::pdfView() const
{
    return InnerPDFView(innerView());
}

// The point is global and is mapped into the inner view first. Null means the click misses the
// content; a spot with no child under it, such as the scroll area's frame, yields the inner view
// itself.
QWidget *NBPDFNoteView::clickTarget(const QPointF &globalPoint) const
{
    QWidget *inner = innerView();
    if (!inner || !inner->isVisible())
        return nullptr;
    const QPoint local = inner->mapFromGlobal(globalPoint).toPoint();
    if (!inner->rect().contains(local))
        return nullptr;
    QWidget *child = inner->childAt(local);
    // The scroll view's viewport passes its clicks to the pages on it.
    if (child && child == pdfView()->parentWidget())
        return pdfView();
    return child ? child : inner;
}

// True only if the pointer is over the content and the pages accept the wheel event.
bool NBPDFNoteView::scrollContent(const QWheelEvent &event)
{
    NBPDFView *pages = pdfView();
    return pages && clickTarget(event.globalPosition()) && pages->scrollWheel(event);
}

// A lock on any container of the note counts as much as the note's own.
bool NBPDFNoteView::unlocked() const
{
    return !note()->locked() && !AnyContainerLock(note());
}

// paintEvent() calls this at every drawing, so a failure is remembered in m_loadFailed; otherwise
// each repaint would read the file again. After a successful load the pages must be given the
// document before they are laid out.
bool NBPDFNoteView::ensurePdfLoaded()
{
    if (pdfNote().cachedPDFDocument())
        return true;
    if (m_loadFailed)
        return false;
    if (!pdfNote().ensurePDFLoaded()) {
        m_loadFailed = true;
        return false;
    }
    if (NBPDFView *pages = pdfView()) {
        pages->setDocument(pdfNote().cachedPDFDocument());
        pages->layoutPages();
    }
    return true;
}

void NBPDFNoteView::paintEvent(QPaintEvent *event)
{
    ensurePdfLoaded();
    NBNoteView::paintEvent(event);
}

void NBPDFNoteView::mousePressEvent(QMouseEvent *event)
{
    passMouseToPageView(event);
}

void NBPDFNoteView::mouseMoveEvent(QMouseEvent *event)
{
    passMouseToPageView(event);
}

void NBPDFNoteView::mouseReleaseEvent(QMouseEvent *event)
{
    passMouseToPageView(event);
}

// The menu comes from the application controller rather than being built here, so its targets are
// set anew at each opening; they may still point at another note. The click is recorded in the
// page view's own coordinates.
QMenu *NBPDFNoteView::menuForEvent(QContextMenuEvent *event)
{
    const NBAppController *application = NBAppController::current();
    QMenu *menu = application ? application->pdfNoteMenu() : nullptr;
    if (!menu || fileStatusShowing())
        return nullptr;
    NBPDFView *pages = pdfView();
    if (pages && event)
        pages->recordContextClick(pages->mapFromGlobal(event->globalPos()));
    retargetContextMenu(*menu, pages, true);
    SelectSingleNote(note(), kSelectFocusNote);
    return menu;
}

// An item that opens a submenu gets no target itself; its items are visited instead. Inside a
// submenu, an item that is neither marked "text" nor sizeToFit keeps the target it had. Separators
// and items with a title of at most one character are skipped.
void NBPDFNoteView::retargetContextMenu(QMenu &menu, NBPDFView *pages, bool topLevel)
{
    const QList<QAction *> items = menu.actions();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        QAction &item = **it;
        if (QMenu *submenu = item.menu()) {
            retargetContextMenu(*submenu, pages, false);
            continue;
        }
        if (item.isSeparator() || item.text().size() <= 1)
            continue;
        if (NBMenuBar::aim(item) == QLatin1String("text"))
            NBMenuBar::setTarget(item, pages);
        else if (topLevel || NBMenuBar::actionName(item) == QLatin1String("sizeToFit"))
            NBMenuBar::setTarget(item, this);
    }
}

void NBPDFNoteView::becomeFirstResponder(int32_t)
{
    if (NBPDFView *pages = pdfView())
        pages->setFocus(Qt::OtherFocusReason);
}

bool NBPDFNoteView::find(const QString &text, bool fromStart, bool ignoreCase)
{
    ensurePdfLoaded();
    NBPDFView *pages = pdfView();
    const std::shared_ptr<BWPDFDocument> document = pages ? pages->document() : nullptr;
    if (!document)
        return false;
    // The search goes on from the end of the last range on the last selected page, so repeated
    // finds move forward instead of hitting the same match. Without a selection, or with
    // fromStart, the default position is used.
    BWPDFTextPosition from;
    if (!fromStart && pages->currentSelection()) {
        const BWPDFSelection &selection = *pages->currentSelection();
        const std::vector<int> selected = selection.pages();
        if (!selected.empty()) {
            const std::vector<BWPDFRange> &ranges = selection.rangesOnPage(selected.back());
            from = {selected.back(), ranges.empty() ? 0 : ranges.back().end()};
        }
    }
    std::optional<BWPDFSelection> match = FindInDocument(document, text, from, ignoreCase);
    if (!match)
        return false;
    // The note is selected and the pages focused only once there is a match, so a failed find
    // leaves the selection and focus as they were.
    SelectSingleNote(note(), kSelectFocusNote);
    pages->setFocus(Qt::OtherFocusReason);
    pages->setCurrentSelection(std::move(match));
    return true;
}

// Raising the generation makes a search still under way drop its matches when they arrive, which
// would otherwise bring the cleared marks back.
void NBPDFNoteView::clearFindResults()
{
    ++m_searchGeneration;
    if (NBPDFView *pages = pdfView())
        pages->clearFindResults();
}

void NBPDFNoteView::startBackgroundSearch()
{
    const QString text = NBPrefController::sharedInstance().searchString();
    NBPDFView *pages = pdfView();
    const std::shared_ptr<BWPDFDocument> document = pages ? pages->document() : nullptr;
    if (text.isEmpty() || !document)
        return;
    // Each search keeps the number it started with. If search 4 is running when search 5 starts,
    // the matches of 4 arrive to find the counter at 5 and are dropped.
    const uint64_t generation = ++m_searchGeneration;
    // The view can be destroyed while the worker runs; the guarded pointer then reads null in
    // deliver.
    QPointer<NBPDFNoteView> self(this);
    auto deliver = [self, generation](std::vector<BWPDFSelection::PageRanges> found) {
        NBPDFView *shown = self ? self->pdfView() : nullptr;
        if (!shown || self->m_searchGeneration != generation || !shown->document())
            return;
        // The worker searched its own document, so only page indexes and ranges cross over; the
        // selections are built here on the document the view shows.
        for (const BWPDFSelection::PageRanges &page : found) {
            for (const BWPDFRange &range : page.ranges)
                shown->didMatchString(BWPDFSelection::forRange(shown->document(), page.pageIndex, range));
        }
    };
    auto operation = std::make_unique<PDFFindOperation>(document->data(), text, std::move(deliver));
    NBPageView *holder = pageView();
    (holder ? holder->operationQueue() : QThreadPool::globalInstance())->start(operation.release());
}

// The pages scroll to their own selection only while they have the focus; otherwise the note as a
// whole is brought into view.
void NBPDFNoteView::ensureSelectionVisible()
{
    NBPDFView *pages = pdfView();
    if (pages && pages->hasFocus() && pages->currentSelection())
        pages->jumpToSelection();
    else
        NBNoteView::ensureSelectionVisible();
}

void NBPDFNoteView::magnifyBy(double factor)
{
    NBPDFView *pages = pdfView();
    if (!pages)
        return;
    // Leaving fit-to-width starts from 1.0 and ignores this step's factor. After that the steps
    // multiply: 2.0 with a factor of 1.1 gives 2.2. setZoomValue() holds the result to its range.
    const double zoom = pages->autoScales() ? 1.0 : pages->zoomValue() * factor;
    SelectSingleNote(note(), kSelectFocusPage);
    // A pinch is not undone; its steps only share one ID, so that no other
    // change joins them.
    NBNotebook *notebook = noteNotebook();
    // With the notebook at ID 7, the first step moves it to 8 and stores 8; later steps find the
    // two equal and keep it. If another change has moved the notebook to 9, the next step takes
    // 10.
    if (notebook && (zoomUndoID() == kNoUndoID || zoomUndoID() != notebook->currentUndoID())) {
        notebook->setCurrentUndoID(notebook->currentUndoID() + 1);
        setZoomUndoID(notebook->currentUndoID());
    }
    pages->setZoomValue(zoom);
    platform::Center().postNotification(QStringLiteral("hfquilo.pdfZoom"),
                                        notebook ? notebook->windowController() : nullptr);
}

bool NBPDFNoteView::isDocumentLocked() const
{
    // Encrypted documents are never opened: no document shown is locked.
    return false;
}

void NBPDFNoteView::printPDFNote()
{
    if (NBPDFView *pages = pdfView())
        pages->print();
}

void NBPDFNoteView::sizeToFit()
{
    ensurePdfLoaded();
    NBPDFView *pages = pdfView();
    NBNotebook *notebook = noteNotebook();
    if (!pages || pages->pageCount() == 0 || !notebook) {
        platform::SystemBeep();
        return;
    }
    // The row size is read once, before the frame changes, and serves both passes below.
    double gap = 0;
    const QSizeF row = pages->rowSizeForPage(&gap);
    // In two-page mode an odd last page still takes a row: 5 pages give (5 + 1) / 2 = 3 rows. The
    // modes that do not scroll through pages fit one row.
    uint64_t rows = 1;
    if (pages->displayMode() == PDFDisplayMode::singlePageContinuous)
        rows = pages->pageCount();
    else if (pages->displayMode() == PDFDisplayMode::twoUpContinuous)
        rows = (pages->pageCount() + 1) / 2;
    const double scroller = NBScroller::kSmallThickness;
    // Registered while the note still has its old frame.
    SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameResizeNote, note()->guid());
    QRectF frame(note()->frame().topLeft(),
                 QSizeF(row.width() + kFitMargin, row.height() * double(rows) + scroller + kFitMargin));
    setNoteFrame(frame);
    pages->layoutPages();
    // The second pass adds the gap and margins, and for several rows room for both scrollers. With
    // three rows of 600 by 800, a gap of 10 and a scroller of s, the first frame is 604 by 2404 +
    // s and the final one 608 + s by 2436 + 2s.
    frame.setSize(frame.size() + QSizeF(kFitMargin, gap + kFitMargin));
    if (rows >= 2)
        frame.setSize(frame.size() + QSizeF(scroller, gap + scroller + kFitRowsMargin));
    setNoteFrame(frame);
    pages->layoutPages();
    // Saved only now, so that storage gets the final frame and not that of the first pass.
    if (notebook->storage())
        notebook->storage()->saveElement(std::static_pointer_cast<NBNote>(note()->shared_from_this()));
    if (NBPageView *holder = pageView())
        holder->updatePageSize(note());
    NotifyNotebookChange(notebook, nullptr, QStringLiteral("hfquilo.noteSize"), false);
    platform::Center().postNotification(QStringLiteral("hfquilo.pdfScroll"), pages);
}

// Validating one of the actions handled here also closes open popovers. Converting and sizing need
// an unlocked note; printing needs only a loaded document, so it stays available on a locked one.
bool NBPDFNoteView::validateMenuItem(const QString &action, QAction *item)
{
    if (action == QLatin1String("saveNoteFile")) {
        BWPopoverBaseVC::closePopovers();
        const std::shared_ptr<NBFileRef> file = noteFileRef();
        return file && file->canExport();
    }
    if (action == QLatin1String("convertImageNote") || action == QLatin1String("convertToTextNote") ||
        action == QLatin1String("sizeToFit")) {
        BWPopoverBaseVC::closePopovers();
        return unlocked();
    }
    if (action == QLatin1String("printPDFNote")) {
        BWPopoverBaseVC::closePopovers();
        const NBPDFView *pages = pdfView();
        return pages && pages->document();
    }
    return NBNoteView::validateMenuItem(action, item);
}

// saveNoteFile is validated above but has no branch here: it goes to the base class with the other
// actions.
void NBPDFNoteView::performAction(const QString &action, QAction *item)
{
    if (action == QLatin1String("sizeToFit"))
        sizeToFit();
    else if (action == QLatin1String("convertImageNote"))
        convertImageNote();
    else if (action == QLatin1String("convertToTextNote"))
        convertToTextNote();
    else if (action == QLatin1String("printPDFNote"))
        printPDFNote();
    else
        NBNoteView::performAction(action, item);
}
