#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

class NBPageView;

// The page view's child that holds its note views, below the overlay. It
// covers the page view at (0, 0). Scrolling moves the page view, never the
// holder, so the holder's region of opaque children stays valid. It draws
// nothing (the page view's drawing shows through) and passes the mouse events
// it gets on to the page view, which tracks the zidir.
//
// The note views sit in tiles, the holder's only children: each tile holds a
// run of note views consecutive in stacking order and is framed to their
// bounding rectangle, so that Qt's walk of the children on every frame passes
// over a whole tile that misses the region it paints, not each of its views.
// Like the holder, a tile draws nothing, passes the mouse on and takes no focus.
// Stacking is exact: every view of a later tile lies above every view of an
// earlier one. A tile grows at once when one of its views grows or moves out
// of it (so nothing is clipped); when the events of the moment are over, it
// shrinks to its views, an empty tile goes, and neighbours holding no more
// than a run between them merge. The note view holding the focus never
// changes tiles: a new parent would take the focus from it.
//
// A note view's geometry() is relative to its tile: its frame in the page
// view's coordinates is read and set through pageGeometry / setPageGeometry.
class NBNoteHolderView : public QWidget
{
    Q_OBJECT

public:
    // Note views a tile gets before a new one opens above it; a tile holding
    // twice as many is split in two.
    static constexpr qsizetype kTileRun = 32;

    explicit NBNoteHolderView(NBPageView &pageView);

    NBPageView &pageView() const { return m_pageView; }
    // The page view holding the note view; null when it is on no page view.
    static NBPageView *pageViewOfNoteView(const QWidget &noteView);
    // The view's frame in the page view's coordinates (its geometry when it
    // is on no page view).
    static QRect pageGeometry(const QWidget &noteView);
    // Places the view at the rectangle of the page view, growing its tile to
    // hold it.
    static void setPageGeometry(QWidget &noteView, const QRect &rect);

    // Takes the view in above all the others; the caller places and shows it.
    void addNoteView(QWidget &noteView);
    // The note views, back to front.
    QList<QWidget *> noteViews() const;
    // Stacks the note views in the order given, back to front, moving as few
    // as keeps the order; views not named keep their places.
    void stackNoteViews(const QList<QWidget *> &order);
    // Around placing every note view anew (a change of zoom): tiles open to
    // the whole holder so that no view placement shifts the others of its
    // tile, and close to their views after (and merge, as above).
    void openTiles();
    void fitTiles();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static NBNoteHolderView *holderOfNoteView(const QWidget &noteView);
    QWidget *newTile();
    void placeInTile(QWidget &noteView, QWidget &tile, const QRect &rect);
    void placeAbove(QWidget &noteView, QWidget *below);
    // The note view holding the focus widget; null when none does.
    QWidget *focusedNoteView() const;
    void moveToTile(QWidget &noteView, QWidget &tile);
    void splitTile(QWidget &tile);
    // Makes the two neighbours one tile; answers the one that is left.
    QWidget *mergeTiles(QWidget &lower, QWidget &upper);
    void scheduleFit();

    NBPageView &m_pageView;
    bool m_fitPending = false;
};
