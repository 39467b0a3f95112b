#include "Model/NBEngineHost.h"
#include "Model/NBHostViews.h"

#include "BWArrayCP.h"
#include "FormatPanelControllers/NBPropertyCache.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBTextNote.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "panes/paneRecords.h"

// Text in a notebook window never scrolls by itself: the engine's requests
// become scrolls of the page view, by 32-point steps or by pages, and only
// while the text's edge lies beyond the part of the page shown. Text in any
// other window scrolls in the engine's own scroll view.

namespace {

NBHostViews *g_hostViews = nullptr;

// How far one automatic scroll of the page moves.
constexpr double kAutoScrollStep = 32;

// Directions of the engine's scroll requests.
constexpr int32_t kTowardsEnd = 0;
constexpr int32_t kTowardsStart = 3;
constexpr int32_t kPageDown = 4;
constexpr int32_t kPageUp = 5;

using WindowType = NBHostViews::WindowType;

WindowType WindowTypeOf(void *view)
{
    return view && g_hostViews ? g_hostViews->windowTypeForView(view) : WindowType::kNone;
}

NBNotebook *NotebookOfDocument(const LumaretDoc *document)
{
    NBTextNote *note = TextNoteOfDocument(document);
    return note ? dynamic_cast<NBNotebook *>(note->notebook()) : nullptr;
}

// The first display line shown as a vertical scroll position: a single tall
// line scrolled part way counts by the part of it scrolled out.
double ScrollPosition(const Pane &pane)
{
    const DisplayLines lines = pane.displayLines;
    if (pane.partialScroll == 0 || !lines || lines->count() != 1)
        return pane.displayStart;
    DisplayLine line{};
    lines.getEntry(&line, 0);
    const double height = line.frame[3];
    return height > 0 ? pane.displayStart + double(pane.partialScroll) / height : double(pane.displayStart);
}

// One step of the page towards the text's edge beyond the visible part of
// the page; false when that edge already shows.
bool PageStepTowardsText(double visibleStart, double visibleLength, double textStart, double textLength,
                         int32_t direction, double *position)
{
    if (direction == kTowardsEnd) {
        *position = visibleStart + visibleLength;
        return textStart + textLength > *position;
    }
    if (direction == kTowardsStart) {
        *position = visibleStart - kAutoScrollStep;
        return visibleStart > textStart;
    }
    return false;
}

} // namespace

void SetHostViews(NBHostViews *views)
{
    g_hostViews = views;
}

NBHostViews *HostViews()
{
    return g_hostViews;
}

QRectF NBEngineHost::ViewRectForPane(LumaretDoc *document, Pane *pane)
{
    if (pane && pane->hostView && g_hostViews)
        return g_hostViews->bounds(pane->hostView);
    if (!document)
        return QRectF();
    // Laid out without a view: the note's own size; a text note's text
    // reaches into the inset on both sides.
    const NBTextNote *note = TextNoteOfDocument(document);
    if (!note)
        return QRectF(0, 0, 0, 0);
    QSizeF size = note->frame().size();
    if (note->noteType() == kNoteTypeText)
        size.rwidth() += 2 * double(g_lumaretConfig.textMarginWidth);
    return QRectF(QPointF(0, 0), size);
}

QRectF NBEngineHost::VisibleRectForPane(void *view, bool floater)
{
    if (!view || !g_hostViews)
        return QRectF();
    if (floater)
        return g_hostViews->visibleRect(view);
    const QRectF bounds = g_hostViews->bounds(view);
    const QRectF inPage = g_hostViews->boundsInPage(view);
    const QRectF shown = g_hostViews->pageVisibleRect(view);
    if (shown.isEmpty() || inPage.isEmpty())
        return QRectF();
    // The page's visible part in the view's coordinates.
    return bounds.intersected(shown.translated(bounds.topLeft() - inPage.topLeft()));
}

bool NBEngineHost::ViewIsFocused(void *view)
{
    return view && g_hostViews && g_hostViews->isFocused(view);
}

void NBEngineHost::InvalView(Pane *pane)
{
    void *view = pane ? pane->hostView : nullptr;
    if (!view || !g_hostViews)
        return;
    if (pane->floater) {
        g_hostViews->setNeedsDisplay(view, g_hostViews->bounds(view));
        return;
    }
    // The page view draws the note, border and all.
    if (const NBTextNote *note = TextNoteOfDocument(g_hostViews->documentOfView(view)))
        g_hostViews->invalidateNoteCasing(view, *note);
}

void NBEngineHost::InvalViewRect(Pane *pane, const QRectF &rect)
{
    if (pane && pane->hostView && g_hostViews)
        g_hostViews->setNeedsDisplay(pane->hostView, rect);
}

void NBEngineHost::DocumentHeightChanged(LumaretDoc *document)
{
    if (!document || !g_hostViews)
        return;
    for (uint32_t index = 0; index < document->paneCount; ++index) {
        const Pane &pane = document->panes[index];
        if (pane.hostView && pane.fullHeight)
            g_hostViews->documentHeightChanged(pane.hostView);
    }
}

namespace {

// Tells the installed views about every view of the document's panes.
void ForEachHostView(LumaretDoc *document, void (NBHostViews::*tell)(void *))
{
    if (!document || !g_hostViews)
        return;
    for (uint32_t index = 0; index < document->paneCount; ++index) {
        if (void *view = document->panes[index].hostView)
            (g_hostViews->*tell)(view);
    }
}

} // namespace

void NotifyViewsOfTextChange(LumaretDoc *document)
{
    ForEachHostView(document, &NBHostViews::textChanged);
}

void NotifyViewsOfChangeState(LumaretDoc *document, bool willChange)
{
    ForEachHostView(document, willChange ? &NBHostViews::textWillChange : &NBHostViews::textDidChange);
}

void NotifyViewsOfFoundText(LumaretDoc *document)
{
    ForEachHostView(document, &NBHostViews::foundTextShown);
}

void NBEngineHost::UpdateRulers(LumaretDoc *document)
{
    if (document)
        ::NotifyNotebookChange(NotebookOfDocument(document), nullptr, QStringLiteral("lmb.updateRuler"), true);
}

int32_t NBEngineHost::NoteNewScrollPosition(LumaretDoc *, Pane *pane)
{
    void *view = pane ? pane->hostView : nullptr;
    const WindowType type = WindowTypeOf(view);
    if (type == WindowType::kOther) {
        g_hostViews->setScrollLimits(view);
        g_hostViews->scrollToVertical(view, ScrollPosition(*pane));
    }
    return int32_t(type);
}

void NBEngineHost::ScrollRectToCenter(Pane *pane, const QRectF &rect)
{
    void *view = pane ? pane->hostView : nullptr;
    if (!view || !g_hostViews)
        return;
    const QRectF inPage = g_hostViews->boundsInPage(view);
    if (inPage.isEmpty())
        return;
    // A text taller than its note reaches below the view: the page shows
    // the view's end, where that text is cut.
    const QRectF bounds = g_hostViews->bounds(view);
    QRectF target = rect;
    if (target.bottom() > bounds.bottom())
        target.moveBottom(bounds.bottom());
    // From the view's points to the page's.
    g_hostViews->scrollPageRectToCenter(view, target.translated(inPage.topLeft() - bounds.topLeft()));
}

void NBEngineHost::AutoScroll(Pane *pane, int32_t axis, int32_t part)
{
    void *view = pane ? pane->hostView : nullptr;
    if (!view || !g_hostViews)
        return;
    const bool vertical = axis == 1;
    if (WindowTypeOf(view) == WindowType::kOther) {
        if (vertical && (part == kTowardsEnd || part == kTowardsStart))
            g_hostViews->autoScrollVertically(view, part);
        return;
    }
    if (vertical && (part == kPageDown || part == kPageUp)) {
        g_hostViews->scrollPageByPage(view, part == kPageDown);
        return;
    }
    const QRectF shown = g_hostViews->pageVisibleRect(view);
    const QRectF text = g_hostViews->boundsInPage(view);
    if (shown.isEmpty())
        return;
    QRectF target(shown.topLeft(), QSizeF(kAutoScrollStep, kAutoScrollStep));
    double position = 0;
    if (vertical) {
        if (!PageStepTowardsText(shown.y(), shown.height(), text.y(), text.height(), part, &position))
            return;
        target.moveTop(position);
    } else {
        if (!PageStepTowardsText(shown.x(), shown.width(), text.x(), text.width(), part, &position))
            return;
        target.moveLeft(position);
    }
    g_hostViews->scrollPageRectToVisible(view, target);
}

void NBEngineHost::ReleaseCachedProperties()
{
    NBPropertyCache::sharedInstance().releaseProperties();
}

void NBEngineHost::NoteSelectionChanged(LumaretDoc *document)
{
    if (!document || document->docType != kDocNote || document->ignoreSelectionChange)
        return;
    ReleaseCachedProperties();
    NBTextNote *note = TextNoteOfDocument(document);
    ::NotifyNotebookChange(NotebookOfDocument(document), note ? note->document() : nullptr,
                         QStringLiteral("lmb.selectionPriorityChange"), true);
}
