#include "Views/NBNoteHolderView.h"

#include "Views/NBPageView.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The holder and its tiles stay in Qt's hit test, which skips every child of
// a widget transparent for the mouse: a note view that takes its own clicks
// (a link's text, a file's icon) must be reachable. They ignore what reaches
// them, so it goes on to the page view, which tracks the zidir; hover moves
// too, as they are only delivered to a widget that tracks the mouse.
void PassMouseToPageView(QWidget &widget)
{
    widget.setMouseTracking(true);
}

// Frames the tile at the bounds, leaving its views where they are in the
// holder.
void ReframeTile(QWidget &tile, const QRect &bounds)
{
    const QPoint shift = tile.pos() - bounds.topLeft();
    if (!shift.isNull()) {
        for (QObject *child : tile.children()) {
            if (auto *view = qobject_cast<QWidget *>(child))
                view->move(view->pos() + shift);
        }
    }
    tile.setGeometry(bounds);
}

// The views of the order that keep their places when the others move: the
// longest run of them, in the order's sequence, whose present places rise.
QSet<const QWidget *> ViewsInPlace(const QList<QWidget *> &order, const QHash<const QWidget *, qsizetype> &place)
{
    // runEnds[k]: the index in the order of the view ending the rising run of
    // length k + 1 whose last place is lowest.
    std::vector<qsizetype> runEnds;
    std::vector<qsizetype> previous(size_t(order.size()), -1);
    const auto placeAt = [&](qsizetype index) { return place.value(order[index], -1); };
    for (qsizetype index = 0; index < order.size(); ++index) {
        const qsizetype at = placeAt(index);
        if (at < 0)
            continue;
        const auto slot = std::lower_bound(runEnds.begin(), runEnds.end(), at,
                                           [&](qsizetype end, qsizetype value) { return placeAt(end) < value; });
        if (slot != runEnds.begin())
            previous[size_t(index)] = *(slot - 1);
        if (slot == runEnds.end())
            runEnds.push_back(index);
        else
            *slot = index;
    }
    QSet<const QWidget *> staying;
    for (qsizetype index = runEnds.empty() ? -1 : runEnds.back(); index >= 0; index = previous[size_t(index)])
        staying.insert(order[index]);
    return staying;
}

} // namespace

NBNoteHolderView::NBNoteHolderView(NBPageView &pageView)
    : QWidget(&pageView), m_pageView(pageView)
{
    PassMouseToPageView(*this);
    setFocusPolicy(Qt::NoFocus);
}

NBNoteHolderView *NBNoteHolderView::holderOfNoteView(const QWidget &noteView)
{
    const QWidget *tile = noteView.parentWidget();
    return tile ? qobject_cast<NBNoteHolderView *>(tile->parentWidget()) : nullptr;
}

NBPageView *NBNoteHolderView::pageViewOfNoteView(const QWidget &noteView)
{
    const NBNoteHolderView *holder = holderOfNoteView(noteView);
    return holder ? &holder->pageView() : nullptr;
}

QRect NBNoteHolderView::pageGeometry(const QWidget &noteView)
{
    // The holder lies at the page view's origin.
    const QRect local = noteView.geometry();
    return holderOfNoteView(noteView) ? local.translated(noteView.parentWidget()->pos()) : local;
}

void NBNoteHolderView::setPageGeometry(QWidget &noteView, const QRect &rect)
{
    if (NBNoteHolderView *holder = holderOfNoteView(noteView))
        holder->placeInTile(noteView, *noteView.parentWidget(), rect);
    else
        noteView.setGeometry(rect);
}

void NBNoteHolderView::placeInTile(QWidget &noteView, QWidget &tile, const QRect &rect)
{
    const bool alone = tile.children().size() == 1;
    const QRect bounds = alone ? rect : tile.geometry().united(rect);
    if (bounds != tile.geometry())
        ReframeTile(tile, bounds);
    const QRect local = rect.translated(-tile.pos());
    // The tile may have room to give back where the view was.
    if (!alone && noteView.geometry() != local)
        scheduleFit();
    noteView.setGeometry(local);
}

void NBNoteHolderView::addNoteView(QWidget &noteView)
{
    auto *top = children().isEmpty() ? nullptr : qobject_cast<QWidget *>(children().last());
    if (!top || top->children().size() >= kTileRun)
        top = newTile();
    noteView.setParent(top);
}

QList<QWidget *> NBNoteHolderView::noteViews() const
{
    QList<QWidget *> views;
    for (QObject *tile : children()) {
        for (QObject *child : tile->children()) {
            if (auto *view = qobject_cast<QWidget *>(child))
                views.append(view);
        }
    }
    return views;
}

void NBNoteHolderView::stackNoteViews(const QList<QWidget *> &order)
{
    const QList<QWidget *> present = noteViews();
    QHash<const QWidget *, qsizetype> place;
    for (qsizetype index = 0; index < present.size(); ++index)
        place.insert(present[index], index);
    QSet<const QWidget *> staying;
    const qsizetype focusIndex = order.indexOf(focusedNoteView());
    if (focusIndex < 0) {
        staying = ViewsInPlace(order, place);
    } else {
        // The view holding the focus stays (a new parent would take the
        // focus from it), with the longest run of others that fits round it.
        const qsizetype focusPlace = place.value(order[focusIndex], -1);
        QList<QWidget *> around;
        for (qsizetype index = 0; index < order.size(); ++index) {
            const qsizetype at = place.value(order[index], -1);
            if (index == focusIndex || (at >= 0 && (index < focusIndex ? at < focusPlace : at > focusPlace)))
                around.append(order[index]);
        }
        staying = ViewsInPlace(around, place);
        staying.insert(order[focusIndex]);
    }
    // Each view that moves goes right above the one before it in the order,
    // which is in its final place already.
    QWidget *below = nullptr;
    for (QWidget *view : order) {
        if (!place.contains(view))
            continue;
        if (!staying.contains(view))
            placeAbove(*view, below);
        below = view;
    }
}

void NBNoteHolderView::placeAbove(QWidget &noteView, QWidget *below)
{
    QWidget *tile = below ? below->parentWidget() : qobject_cast<QWidget *>(children().value(0));
    if (!tile)
        return;
    if (noteView.parentWidget() != tile)
        moveToTile(noteView, *tile);
    const QObjectList &views = tile->children();
    QObject *above = views.value(below ? views.indexOf(below) + 1 : 0);
    if (above != &noteView) {
        if (auto *aboveView = qobject_cast<QWidget *>(above))
            noteView.stackUnder(aboveView);
        else
            noteView.raise();
    }
    if (views.size() > 2 * kTileRun)
        splitTile(*tile);
}

QWidget *NBNoteHolderView::focusedNoteView() const
{
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget->parentWidget() && widget->parentWidget()->parentWidget() == this)
            return widget;
    }
    return nullptr;
}

void NBNoteHolderView::moveToTile(QWidget &noteView, QWidget &tile)
{
    // Never the view holding the focus: a new parent hides the view, which
    // sends the focus away (and a note left empty goes with its focus).
    const QRect rect = pageGeometry(noteView);
    const bool shown = !noteView.isHidden();
    noteView.setParent(&tile);
    placeInTile(noteView, tile, rect);
    noteView.setVisible(shown);
}

void NBNoteHolderView::splitTile(QWidget &tile)
{
    const QObjectList views = tile.children();
    const qsizetype half = views.size() / 2;
    // The half without the focus moves to a new tile beside this one.
    const bool lowerMoves = views.indexOf(focusedNoteView()) >= half;
    QObject *next = children().value(children().indexOf(&tile) + 1);
    QWidget *other = newTile();
    if (lowerMoves)
        other->stackUnder(&tile);
    else if (auto *nextTile = qobject_cast<QWidget *>(next))
        other->stackUnder(nextTile);
    for (qsizetype index = lowerMoves ? 0 : half; index < (lowerMoves ? half : views.size()); ++index) {
        if (auto *view = qobject_cast<QWidget *>(views[index]))
            moveToTile(*view, *other);
    }
    scheduleFit();
}

QWidget *NBNoteHolderView::mergeTiles(QWidget &lower, QWidget &upper)
{
    // The views of the tile without the focus move to the other.
    const QWidget *focused = focusedNoteView();
    const bool lowerMoves = !(focused && focused->parentWidget() == &lower);
    QWidget &from = lowerMoves ? lower : upper;
    QWidget &into = lowerMoves ? upper : lower;
    auto *firstAbove = lowerMoves ? qobject_cast<QWidget *>(upper.children().value(0)) : nullptr;
    const QObjectList views = from.children();
    for (QObject *child : views) {
        if (auto *view = qobject_cast<QWidget *>(child)) {
            moveToTile(*view, into);
            if (firstAbove)
                view->stackUnder(firstAbove);
        }
    }
    delete &from;
    return &into;
}

QWidget *NBNoteHolderView::newTile()
{
    auto *tile = new QWidget(this);
    PassMouseToPageView(*tile);
    tile->setFocusPolicy(Qt::NoFocus);
    tile->setGeometry(QRect());
    // A view leaving the tile may leave it room to give back.
    tile->installEventFilter(this);
    tile->show();
    return tile;
}

void NBNoteHolderView::openTiles()
{
    for (QObject *child : children()) {
        if (auto *tile = qobject_cast<QWidget *>(child))
            ReframeTile(*tile, rect());
    }
}

void NBNoteHolderView::fitTiles()
{
    m_fitPending = false;
    const QObjectList tiles = children();
    for (QObject *child : tiles) {
        auto *tile = qobject_cast<QWidget *>(child);
        if (!tile)
            continue;
        std::optional<QRect> bounds;
        for (QObject *viewObject : tile->children()) {
            if (auto *view = qobject_cast<QWidget *>(viewObject))
                bounds = bounds ? bounds->united(view->geometry()) : view->geometry();
        }
        if (!bounds)
            delete tile;
        else if (const QRect fitted = bounds->translated(tile->pos()); fitted != tile->geometry())
            ReframeTile(*tile, fitted);
    }
    // Neighbours holding no more than a run between them become one tile.
    QObjectList kept = children();
    for (qsizetype index = kept.size() - 1; index > 0; --index) {
        auto *upper = qobject_cast<QWidget *>(kept[index]);
        auto *lower = qobject_cast<QWidget *>(kept[index - 1]);
        if (upper && lower && lower->children().size() + upper->children().size() <= kTileRun)
            kept[index - 1] = mergeTiles(*lower, *upper);
    }
}

bool NBNoteHolderView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildRemoved)
        scheduleFit();
    return QWidget::eventFilter(watched, event);
}

void NBNoteHolderView::scheduleFit()
{
    if (m_fitPending)
        return;
    m_fitPending = true;
    QTimer::singleShot(0, this, &NBNoteHolderView::fitTiles);
}
