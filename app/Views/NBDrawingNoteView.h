#pragma once

#include "Views/NBNoteView.h"

class NBDrawingNote;

// Paints a drawing note into its bounds and tells whether a point lies on
// the drawing; without a drawing it paints and holds nothing. Mouse events
// go through to the note view.
class NBDrawingView : public QWidget
{
    Q_OBJECT

public:
    explicit NBDrawingView(NBDrawingNote *note, QWidget *parent = nullptr);

    // The point in the view's coordinates: on a straight line when it is at
    // most 3 points from the line through its ends, however thin; on any
    // other drawing when the closed shape or the band around its line holds it.
    bool isPointInDrawing(QPointF point) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NBDrawingNote *m_note;
};

// The note view of a drawn shape: its inner view is an NBDrawingView; its
// natural size is the size the points were drawn at.
class NBDrawingNoteView : public NBNoteView
{
    Q_OBJECT

public:
    explicit NBDrawingNoteView(const std::shared_ptr<NBNote> &note);

    QSizeF bestSize() const override;
    QSizeF minimumSize() const override;
    bool canDragWithin() const override { return true; }
    QMenu *menuForEvent(QContextMenuEvent *event) override;

    NBDrawingView *drawingView() const;

private:
    NBDrawingNote *drawing() const;
};
