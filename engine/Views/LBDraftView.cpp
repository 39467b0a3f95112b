/*
 * Ties a Qt widget to one pane of a document: it paints the pane, converts between view pixels and
 * engine points, follows focus and window changes and finds the rectangles of text. A host calls
 * setDocument first and adoptPane next; from then on pane() looks the pane up afresh at each use,
 * and a null answer makes most operations return without effect. Painting and resizing first bring
 * the pane's scale in line with the view's, so that the lines are laid out for the size drawn. The
 * document's closing notification leads to shutDown, which drops the document, the editor and the
 * running timers.
 */
#include "LBDraftView.h"

#include "BWArrayCP.h"
#include "LBDocument.h"
#include "LBDraftScrollView.h"
#include "LBDraftViewAccessible.h"
#include "LBPaneEditor.h"
#include "LBViewService.h"
#include "NotificationCenter.h"
#include "bwAppearance.h"
#include "bwKolor.h"
#include "bwLog.h"
#include "document/document.h"
#include "draw/drawPrimitives.h"
#include "formatting/brush.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "layout/draftLayout.h"
#include "layout/locator.h"
#include "panes/display.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

namespace {

const QString kCursorChangeNotification = QStringLiteral("lmb.cursorChange");
const QString kFlashNotification = QStringLiteral("lmb.flash");

// The ruler's drag guide is redrawn over a band this wide (at zoom 1).
constexpr double kRuleBand = 4.0;

// A white or missing note background: the one dark mode replaces by the
// system's text background.
bool IsPlainWhite(Kolor kolor)
{
    // An alpha outside 1 to 100 counts as no colour, whatever the other components hold: 0 and 101
    // pass at once, while 50 goes on to the comparison with white.
    return kolor.alphaPercent == 0 || kolor.alphaPercent > 100 || kolor.value() == 0x64FFFFFFu;
}

} // namespace

LBDraftView::LBDraftView(QWidget *parent) : BWView(parent)
{
    // The static's initializer runs once, with the first view made, so the factory is in place
    // before setDocument announces a view to assistive technology.
    static const bool accessible = [] {
        QAccessible::installFactory(LBDraftViewAccessible::factory);
        return true;
    }();
    (void)accessible;
    // Qt sends composition events only to widgets with this attribute.
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button pressed set the cursor and start the table hover.
    setMouseTracking(true);
    m_dragStartTimer.setSingleShot(true);
    m_dragStartTimer.setInterval(750);
    connect(&m_dragStartTimer, &QTimer::timeout, this, [this] { startExternalDrag(); });
    setAcceptDrops(true);
    m_tableHoverTimer.setSingleShot(true);
    m_tableHoverTimer.setInterval(750);
    connect(&m_tableHoverTimer, &QTimer::timeout, this, [this] { tableHovering(); });
    // Unlike the two single-shot timers this one repeats, every 50 ms, until it is stopped.
    m_autoScrollTimer.setInterval(50);
    connect(&m_autoScrollTimer, &QTimer::timeout, this, [this] { autoScrollSelection(); });
    observeWindow();
}

LBDraftView::~LBDraftView()
{
    // The registered handlers capture this view, so none may outlive it.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Only a view whose creation was announced in setDocument announces its end.
    if (m_accessibilityRegistered) {
        QAccessibleEvent destroyed(this, QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&destroyed);
    }
}

// Removing both observers before adding them makes a repeated call harmless: one handler of each
// kind remains. The cursor change is registered without a sender, the flash with this view as its
// sender.
void LBDraftView::observeWindow()
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this, kCursorChangeNotification);
    center.removeObserver(this, kFlashNotification);
    center.addObserver(this, kCursorChangeNotification, nullptr,
                       [this](const platform::Notification &) { forceCursorChange(); });
    center.addObserver(this, kFlashNotification, this,
                       [this](const platform::Notification &) { flashSelection(); });
}

void LBDraftView::setDocument(LBDocument *document)
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // Without this, the closing of the former document would shut down a view that already shows
    // another one.
    if (m_document)
        center.removeObserver(this, kDocClosingNotification, m_document);
    m_document = document;
    m_lumaretDoc = document ? document->lumaretDoc() : nullptr;
    // The editor was built on the former document; adoptPane or editor() makes the next one.
    m_editor.reset();
    if (document) {
        center.addObserver(this, kDocClosingNotification, document,
                           [this](const platform::Notification &) { shutDown(); });
    }
    // The creation is announced at the first call, even one with a null document, and not again
    // when the document changes.
    if (!m_accessibilityRegistered) {
        m_accessibilityRegistered = true;
        QAccessibleEvent created(this, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
    }
}

// At 96 dpi and a zoom of 1.5 this gives 96 / 72 * 1.5 = 2 pixels per point, so a view 800 pixels
// wide is 400 points wide.
double LBDraftView::pointScale() const
{
    return logicalDpiY() / 72.0 * m_zoomValue;
}

QRectF LBDraftView::pointRect() const
{
    const double scale = pointScale();
    return QRectF(0.0, 0.0, width() / scale, height() / scale);
}

QPointF LBDraftView::toPoints(const QPointF &pixels) const
{
    return pixels / pointScale();
}

QRectF LBDraftView::toPixels(const QRectF &points) const
{
    const double scale = pointScale();
    return QRectF(points.topLeft() * scale, points.size() * scale);
}

void LBDraftView::syncPointScale()
{
    Pane *shown = pane();
    const float scale = static_cast<float>(pointScale());
    // The value compared is the very float stored below, so an unchanged scale ends here and
    // painting doesn't lay the text out again.
    if (!shown || shown->zoomValue == scale)
        return;
    shown->zoomValue = scale;
    // A pane that isn't ready only takes the scale; there is no layout to redo yet.
    if (!shown->paneReady)
        return;
    // The lines were measured for the old scale, so they go before new ones are calculated. A
    // full-height pane isn't recalculated here.
    TrashDraft(m_lumaretDoc, shown);
    if (!shown->fullHeight)
        CalculateLines(m_lumaretDoc, shown, nullptr);
}

bool LBDraftView::adoptPane()
{
    // Needs setDocument first. SetupPane records this view as the pane's host, which is what lets
    // pane() find it on the next line.
    if (!m_lumaretDoc || !SetupPane(m_lumaretDoc, this))
        return false;
    m_editor = std::make_unique<LBPaneEditor>(*m_document, pane());
    return true;
}

// The answer points into the document's pane array and isn't kept, because freeing an earlier pane
// shifts the later ones: a pane at index 2 is at index 1 after that. Callers should ask again
// rather than hold the pointer.
Pane *LBDraftView::pane() const
{
    const uint32_t index = m_lumaretDoc ? PaneIndexForView(m_lumaretDoc, this) : kNoIndex;
    return index == kNoIndex ? nullptr : &m_lumaretDoc->panes[index];
}

// The view owns the editor and replaces it when its pane has moved, so a pointer from an earlier
// call may be dead after this one.
LBPaneEditor *LBDraftView::editor()
{
    Pane *shown = pane();
    if (!shown) {
        m_editor.reset();
        return nullptr;
    }
    if (!m_editor || m_editor->pane() != shown)
        m_editor = std::make_unique<LBPaneEditor>(*m_document, shown);
    return m_editor.get();
}

bool LBDraftView::isLocked() const
{
    // A view without a document counts as locked, so callers need no separate null test.
    return !m_document || m_document->isLocked();
}

bool LBDraftView::isFirstResponder() const
{
    return hasFocus();
}

bool LBDraftView::selectionInProgress() const
{
    // A press that is still waiting to become a drag counts too, before any selection type is set.
    return m_selectionType != 0 || m_dragEvent.has_value();
}

bool LBDraftView::columnResizeInProgress() const
{
    return m_selectionType == 10;
}

void LBDraftView::drawSetup(QPainter &, const QRectF &) {}

void LBDraftView::setScrollLimits() {}

bool LBDraftView::shouldTrashOnResize() const
{
    const Pane *shown = pane();
    if (!shown)
        return false;
    return m_lumaretDoc->docProps.ignoreMargins || shown->displayOptions.paneContents == 2;
}

void LBDraftView::paintEvent(QPaintEvent *event)
{
    if (!pane() || !m_lumaretDoc)
        return;
    // Must come before the drawing, which relies on lines laid out for the current scale.
    syncPointScale();
    const QRectF rect = event->rect();
    QPainter painter(this);
    painter.save();
    LumaretHost *host = CurrentLumaretHost();
    // Filled in pixels, before the painter is scaled, and only behind a plain background: a note
    // with a colour of its own keeps it in dark mode.
    if (g_darkMode && g_lumaretConfig.allowDarkMode && host
        && IsPlainWhite(host->DocumentBackgroundKolor(m_lumaretDoc, pane())))
        painter.fillRect(rect, palette().color(QPalette::Base));
    // The engine draws in points.
    const double scale = pointScale();
    painter.scale(scale, scale);
    const QRectF points(rect.topLeft() / scale, rect.size() / scale);
    drawSetup(painter, points);
    m_document->drawView(pane(), points, &painter);
    // Ends the scaling to points. The guide, the flash and the dragged columns below are placed in
    // pixels, and lie over the text because they come after it.
    painter.restore();
    if (std::isfinite(m_rulePosition.x())) {
        DrawRulerScaleLine(&painter, 0.0, height(), static_cast<float>(m_rulePosition.x() / m_zoomValue),
                           static_cast<float>(1.0 / m_zoomValue));
    }
    if (!m_flashRect.isEmpty())
        drawFlash(painter);
    if (m_columnDrag)
        painter.drawImage(toPixels(m_columnDrag->rect), m_columnDrag->image);
}

void LBDraftView::resizeEvent(QResizeEvent *event)
{
    BWView::resizeEvent(event);
    syncPointScale();
    setScrollLimits();
    if (m_document && shouldTrashOnResize())
        m_document->trashDisplay(pane());
}

void LBDraftView::setRulePosition(const QPointF &position)
{
    // The old place is invalidated before the position changes and the new one after, so the
    // former guide is erased as well as the new one drawn. A coordinate that is NaN is skipped.
    if (std::isfinite(m_rulePosition.x()) || std::isfinite(m_rulePosition.y()))
        invalidateDragRule();
    m_rulePosition = position;
    if (std::isfinite(m_rulePosition.x()) || std::isfinite(m_rulePosition.y()))
        invalidateDragRule();
}

void LBDraftView::invalidateDragRule()
{
    // With x = 300 and a zoom of 2 the band is 4 / 2 = 2 wide around 150, so 149 to 151 is
    // redrawn; toAlignedRect rounds outward to whole pixels.
    const double band = kRuleBand / m_zoomValue;
    if (std::isfinite(m_rulePosition.x())) {
        const double x = m_rulePosition.x() / m_zoomValue;
        update(QRectF(x - band / 2, 0, band, height()).toAlignedRect());
    }
    if (std::isfinite(m_rulePosition.y())) {
        // The scroll position is added to y; under another kind of parent it stays 0 and the
        // mismatch is logged.
        double scrolled = 0.0;
        if (auto *container = qobject_cast<LBDraftScrollView *>(parentWidget()))
            scrolled = container->currentPosition(true);
        else
            LogString("Not a draft view");
        const double y = m_rulePosition.y() / m_zoomValue + scrolled;
        update(QRectF(0, y - band / 2, width(), band).toAlignedRect());
    }
}

void LBDraftView::changeEvent(QEvent *event)
{
    BWView::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        activate();
    else
        deactivate();
}

// The focus events that come with a window's activation make the pane
// current or not; these only redraw. A subclass tells a window switch from a
// real loss of focus by the focus-out reason (Qt::ActiveWindowFocusReason).
void LBDraftView::activate()
{
    if (!isFirstResponder())
        return;
    update();
    m_initialClick = false;
}

void LBDraftView::deactivate()
{
    update();
}

void LBDraftView::focusInEvent(QFocusEvent *event)
{
    BWView::focusInEvent(event);
    if (Pane *shown = m_document ? pane() : nullptr)
        m_document->focusPane(shown);
    update();
}

void LBDraftView::focusOutEvent(QFocusEvent *event)
{
    // A click into another text moves the focus before the press arrives,
    // and the change of focus empties the format brush: a loaded brush is
    // put aside for the press to take back.
    if (event->reason() == Qt::MouseFocusReason && g_brush.isSet && !g_savedBrush.isSet &&
        qobject_cast<LBDraftView *>(QApplication::focusWidget())) {
        // Qt has already switched its focus widget when focus-out arrives, so the test above sees
        // where the focus is going. A brush saved earlier is not overwritten, and the move has to
        // precede unfocusPane below.
        g_savedBrush = g_brush;
        g_brush = {};
    }
    BWView::focusOutEvent(event);
    if (Pane *shown = m_document ? pane() : nullptr)
        m_document->unfocusPane(shown);
    update();
}

// With both document pointers null, pane() answers null and the handlers return early. The cursor
// and flash observers stay registered, and setDocument can give the view another document.
void LBDraftView::shutDown()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this, kDocClosingNotification);
    m_document = nullptr;
    m_lumaretDoc = nullptr;
    m_editor.reset();
    m_viewService = nullptr;
    m_tableHoverTimer.stop();
    m_dragStartTimer.stop();
    m_autoScrollTimer.stop();
    m_dragEvent.reset();
    m_selectionType = 0;
}

void LBDraftView::forceCursorChange()
{
    // The notification isn't tied to one view, so only the view with the focus responds. NoCursor
    // leaves the present cursor as it is.
    Pane *shown = m_document ? pane() : nullptr;
    if (!shown || !isFirstResponder())
        return;
    PointLocator locator;
    const LBCursor cursor = m_document->cursorForPoint(toPoints(mapFromGlobal(QCursor::pos())), shown, &locator);
    if (cursor != LBCursor::NoCursor)
        setCursor(CursorImage(cursor));
}

void LBDraftView::horizontalScrolling()
{
    Pane *shown = m_document ? pane() : nullptr;
    if (!shown)
        return;
    // Hidden first, while the lines it stands on are still laid out.
    m_document->hideInsertionPoint(shown);
    m_document->trashDisplay(shown);
}

void LBDraftView::scrollDraft(int32_t position, int32_t unit, bool vertical)
{
    if (Pane *shown = m_document ? pane() : nullptr)
        m_document->scrollDraft(shown, position, unit, vertical);
}

QRectF LBDraftView::textRect(int32_t first, int32_t limit, bool wholeRange) const
{
    Pane *shown = pane();
    if (!shown)
        return {};
    PointLocator locator;
    locator.doc = m_lumaretDoc;
    locator.pane = shown;
    locator.cp = first;
    QRectF rect;
    if (first >= limit) {
        if (!GetRectContainingCp(&locator, false, &rect))
            return {};
        // setWidth keeps the left edge, so the caret stands before the character at first.
        rect.setWidth(0.0);
        return toPixels(rect);
    }
    // Only laid-out lines have rectangles.
    const DisplayLines lines = shown->displayLines;
    // Each pass takes the part on one line and goes on where that part ended. With lines starting
    // at 0, 20 and 40, the range 10 to 50 is taken from 10, 20 and 40 and united; without
    // wholeRange only the first part counts. Text past the last laid-out line adds nothing.
    for (int32_t cp = first; cp < limit && lines->count() > 0 && cp < lines->cpAtIndex(lines->count());) {
        locator.cp = cp;
        locator.lineIndex = static_cast<int32_t>(_SafeIndexOfCp(lines, cp, false));
        int32_t lineLimit = limit;
        const QRectF part = RectOfCpRange(&locator, &lineLimit);
        rect = rect.isNull() ? part : rect.united(part);
        // A part that doesn't advance past cp would otherwise repeat for ever.
        if (!wholeRange || lineLimit <= cp)
            break;
        cp = lineLimit;
    }
    return rect.isNull() ? rect : toPixels(rect);
}

void LBDraftView::noteAccessibleCursor()
{
    if (!QAccessible::isActive() || !pane())
        return;
    // Offsets count from the first visible cp, as in LBDraftViewAccessible: a selection ending at
    // 120 with the first visible cp at 100 is reported as 20.
    QAccessibleTextCursorEvent moved(this, pane()->selectState.limitCp - FirstVisibleCp(m_lumaretDoc,
                                                                                        pane()));
    QAccessible::updateAccessibility(&moved);
}
