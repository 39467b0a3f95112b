#pragma once

#include "Views/NBNoteView.h"

class NBDrawingNote;

// Paints a drawing note into its bounds and tells whether a point lies on
// the drawing; without a drawing it paints and holds nothing. Inside a note
// view it paints in page points at the page's zoom, so that its lines widen
// with the page. Mouse events go through to the note view.
class NBDrawingView : public QWidget
{
    Q_OBJECT

public:
    explicit NBDrawingView(NBDrawingNote *note, QWidget *parent = nullptr);

    // The point in the page view's coordinates (page points): on a straight
    // line when it is at most 3 points from the line through its ends,
    // however thin; on any other drawing when the closed shape or the band
    // around its line holds it.
    bool isPointInDrawing(QPointF point) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The note view holding this view; null elsewhere.
    const NBNoteView *owner() const;
    // The view's bounds in page points.
    QRectF pageBounds() const;

    NBDrawingNote *m_note;
};

// The note view of a drawn shape: its inner view is an NBDrawingView; its
// natural size is the size the points were drawn at. It rotates the selected
// drawings and takes a drawing back to its native size.
class NBDrawingNoteView : public NBNoteView
{
    Q_OBJECT

public:
    explicit NBDrawingNoteView(const std::shared_ptr<NBNote> &note);

    QSizeF bestSize() const override;
    QSizeF minimumSize() const override;
    bool canDragWithin() const override { return true; }
    QMenu *menuForEvent(QContextMenuEvent *event) override;

    // Turns every selected drawing note of the page to the rotation (degrees
    // times 12,700); other zidir stay as they are. A run of calls with no
    // other change between them is one undo step for all selected zidir.
    // "hfquilo.rotation" is posted also when nothing turned.
    void setRotation(int32_t rotation) override;
    // No rotation and the native size, grown by the shadow's offset on every
    // side; recorded for undo when asked.
    void revert(bool recordUndo);

    bool validateMenuItem(const QString &action, QAction *item) override;
    void performAction(const QString &action, QAction *item) override;

    NBDrawingView *drawingView() const;

private:
    NBDrawingNote *drawing() const;
    // The note and its page can be changed.
    bool unlocked() const;

    uint32_t m_rotateUndoID = 0;
};
