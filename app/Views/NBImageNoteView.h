#pragma once

#include "Views/NBNoteView.h"

class NBImageNote;
class NBImageView;

// The view of a picture on the page (an image note): its inner view paints
// the picture turned and translucent as the note says. It turns and fades
// the picture for the inspector and the rotate gesture, scales it to its
// natural size or a part of it, and turns a PDF picture into a PDF note.
//
// A run of opacity changes (a slider's moves) is one undo step until some
// other change takes a step of its own; so is a run of rotations.
class NBImageNoteView : public NBNoteView
{
    Q_OBJECT

public:
    // The view of a new or shown image note at the position (see
    // NBNoteView::viewForNote). A note without size gets the default size
    // for pictures, else the picture scaled by the preferences' percentage,
    // or, at 0, fitted into the visible area less margins.
    static NBImageNoteView *create(const std::shared_ptr<NBNote> &note, QPointF position);

    // The picture's own size, none (0 × 0) when it cannot be read; the
    // smallest size is 16 points on a side, or the picture's where smaller.
    QSizeF bestSize() const override;
    QSizeF minimumSize() const override;
    bool canDragWithin() const override { return true; }
    QMenu *menuForEvent(QContextMenuEvent *event) override;
    // The size tooltip: the note's and the picture's size in the user's
    // unit; empty for a locked note and when the preference is off.
    QString toolTipText(QPointF pagePoint) const override;

    // The opacity in the model's scale (0 opaque, else 1 + percent × 12,700).
    void setOpacity(int32_t opacity);
    // Turns the picture (degrees × 12,700) keeping its displayed scale: the
    // note becomes the box around the turned picture, its origin kept.
    void setRotation(int32_t rotation) override;
    // Scales the picture: tag 50 to half its natural size, 25 to a quarter,
    // -1 to fit the visible area right and below its origin (no larger than
    // natural), any other to its natural size.
    void scalePictureNote(int64_t tag);
    // No rotation and the natural size; recorded for undo when asked.
    void revert(bool recordUndo);
    // Replaces the note by a selected PDF note on a copy of its file with
    // the same frame, as one undo step.
    void convertImageNote();

    bool validateMenuItem(const QString &action, QAction *item) override;
    void performAction(const QString &action, QAction *item) override;

    NBImageView *imageView() const;

private:
    explicit NBImageNoteView(const std::shared_ptr<NBNote> &note);

    NBImageNote &imageNote() const;
    // The note and everything above it can be changed.
    bool unlocked() const;
    // Opens the undo step of a run of changes under the kept ID, or joins
    // the open one while no other change came between.
    void coalesceUndo(uint32_t &runUndoID, int32_t descriptor);
    // The note takes the size at its origin and is saved.
    void resizeTo(QSizeF size);

    // A new view joins no step that happens to carry the notebook's ID.
    uint32_t m_rotateUndoID = kNoUndoID;
    uint32_t m_opacityUndoID = kNoUndoID;
};
