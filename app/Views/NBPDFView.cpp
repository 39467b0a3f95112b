/*
 * Holds the state of the PDF page view: the document with its pages and layout records, the
 * display settings, and the stored scroll position. The constructor copies the settings from the
 * note, and setDocument() later fills the pages and restores the position once. Each settings
 * change updates the member, writes it back to the note if there is one, lays out or repaints, and
 * saves the note. Delayed work goes through callLater(), whose timers the destructor cancels.
 */
#include "Views/NBPDFView.h"

#include "BWPDFPage.h"
#include "Model/NBNotebook.h"
#include "Model/NBPDFNote.h"
#include "NotificationCenter.h"
#include "OtherSources/uiUtilities.h"

#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace {

// A stored position is restored this long after the document comes.
constexpr int kRestoreDelay = 100;
constexpr double kSmallestPdfZoom = 0.1;
constexpr double kLargestPdfZoom = 16.0;
// Holding the mouse on the selection this long starts a drag of it; while
// a selection is dragged past the edge the view scrolls at this pace.
constexpr int kDragStartDelay = 750;
constexpr int kAutoScrollInterval = 100;

} // namespace

// Without a note the members keep their defaults. WA_OpaquePaintEvent tells Qt not to clear the
// background, so painting must cover the whole exposed area.
NBPDFView::NBPDFView(NBPDFNote *note, QWidget *parent) : BWView(parent), m_note(note)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_dragStartTimer.setSingleShot(true);
    m_dragStartTimer.setInterval(kDragStartDelay);
    connect(&m_dragStartTimer, &QTimer::timeout, this, [this] { startExternalDrag(); });
    m_autoScrollTimer.setInterval(kAutoScrollInterval);
    connect(&m_autoScrollTimer, &QTimer::timeout, this, [this] { scrollTimerFired(); });
    if (note) {
        // A stored mode outside 0 to 3 would match no enumerator, so it is clamped before the
        // cast.
        m_displayMode = PDFDisplayMode(std::clamp(note->displayMode(), 0, 3));
        m_effectiveMode = m_displayMode;
        m_zoomValue = std::clamp(note->zoomValue(), kSmallestPdfZoom, kLargestPdfZoom);
        m_effectiveZoom = m_zoomValue;
        m_autoScales = note->autoScales();
        m_showAnnotations = !note->hideAnnotations();
        // A nonzero x means there is a position to restore; the view stays hidden until
        // setDocument() deals with it, so the pages do not first appear at the top.
        m_scrollPosition = note->scrollPosition();
        if (m_scrollPosition.x() != 0)
            hide();
    }
}

NBPDFView::~NBPDFView()
{
    // The observer's callback captures this and must not outlive the view.
    platform::Center().removeObserver(this);
    cancelDelayedCalls();
}

void NBPDFView::showEvent(QShowEvent *event)
{
    BWView::showEvent(event);
    observeBackgroundPreference();
}

void NBPDFView::observeBackgroundPreference()
{
    // Show events come each time the view reappears; the flag keeps it to one registration.
    if (m_observing)
        return;
    m_observing = true;
    // The background colour of PDF pages changed in the preferences.
    platform::Center().addObserver(this, QStringLiteral("hfquilo.pdfBack"), nullptr,
                                   [this](const platform::Notification &) { update(); });
}

// The selection and find results belong to the old document and are dropped with it. m_pages and
// m_pagesInfo get the same length, so one index serves both.
void NBPDFView::setDocument(std::shared_ptr<BWPDFDocument> document)
{
    m_document = std::move(document);
    m_pages.clear();
    m_currentSelection.reset();
    m_findResults.clear();
    const int count = m_document ? m_document->pageCount() : 0;
    for (int index = 0; index < count; ++index)
        m_pages.push_back(BWPDFPage::initWithPage(m_document, index));
    m_pagesInfo.assign(size_t(count), PDFPageInfo());
    if (m_scrollPosition.x() != 0) {
        // x holds the page index plus one, leaving 0 for no position. An x of 3 means index 2,
        // restored in a document of 5 pages; with 2 pages it lies past the end and the view is
        // simply shown.
        if (m_scrollPosition.x() - 1 < double(count)) {
            // Copied because the member is cleared below, before the timer fires. The clearing
            // also keeps a later document from being scrolled to this position.
            const QPointF position = m_scrollPosition;
            callLater(kRestoreDelay, [this, position] { scrollToPrevPosition(position); });
        } else {
            show();
        }
    }
    m_scrollPosition = QPointF();
    m_layoutSize = QSizeF();
    update();
}

void NBPDFView::setDisplayMode(PDFDisplayMode mode)
{
    m_displayMode = mode;
    if (m_note)
        m_note->setDisplayMode(int32_t(mode));
    relayoutKeepingPage();
    saveNote();
}

void NBPDFView::setAutoScales(bool autoScales)
{
    m_autoScales = autoScales;
    if (m_note)
        m_note->setAutoScales(autoScales);
    relayoutKeepingPage();
    saveNote();
}

// Annotations do not alter page sizes, so a repaint is enough.
void NBPDFView::setShowAnnotations(bool show)
{
    m_showAnnotations = show;
    update();
    if (m_note)
        m_note->setHideAnnotations(!show);
    saveNote();
}

void NBPDFView::setZoomValue(double zoom)
{
    // Held to the range: 20 becomes 16 and 0.05 becomes 0.1. An equal zoom is skipped only when
    // autoscaling is off, since setting a zoom must also end autoscaling.
    const double held = float(std::clamp(zoom, kSmallestPdfZoom, kLargestPdfZoom));
    if (!m_autoScales && held == m_zoomValue)
        return;
    m_zoomValue = held;
    m_autoScales = false;
    if (m_note) {
        m_note->setAutoScales(false);
        m_note->setZoomValue(held);
    }
    relayoutKeepingPage();
    saveNote();
}

void NBPDFView::setCurrentSelection(std::optional<BWPDFSelection> selection)
{
    setCurrentSelectionCore(std::move(selection));
    jumpToSelection();
}

bool NBPDFView::isLocked() const
{
    // A locked (encrypted) document is never opened, so only the note and
    // its containers can lock the view.
    return m_note && (m_note->locked() || AnyContainerLock(m_note));
}

// Null for an index past the end, which includes kPDFNotFound.
const BWPDFPage *NBPDFView::page(uint64_t index) const
{
    return index < m_pages.size() ? m_pages[index].get() : nullptr;
}

// Does nothing without a note, a notebook or its storage.
void NBPDFView::saveNote()
{
    auto *notebook = m_note ? dynamic_cast<NBNotebook *>(m_note->notebook()) : nullptr;
    if (notebook && notebook->storage())
        notebook->storage()->saveElement(m_note->shared_from_this());
}

void NBPDFView::callLater(int milliseconds, std::function<void()> call)
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [timer, call = std::move(call)] {
        // deleteLater() waits for the event loop, so the timer and the call it holds are still
        // alive while call() runs.
        timer->deleteLater();
        call();
    });
    // Timers that have fired and been deleted leave null pointers behind; they are swept out here
    // so that the list does not grow.
    m_delayedCalls.erase(std::remove(m_delayedCalls.begin(), m_delayedCalls.end(), nullptr), m_delayedCalls.end());
    m_delayedCalls.push_back(timer);
    timer->start(milliseconds);
}

void NBPDFView::cancelDelayedCalls()
{
    for (const QPointer<QTimer> &timer : m_delayedCalls) {
        if (timer) {
            // Stopped first, because a timer waiting for deleteLater() could otherwise still fire.
            timer->stop();
            timer->deleteLater();
        }
    }
    m_delayedCalls.clear();
}
