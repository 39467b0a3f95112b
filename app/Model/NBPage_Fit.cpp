#include "Model/NBPage.h"

#include "Model/NBNotebook.h"
#include "Model/NBUndo.h"

#include <algorithm>

namespace {

// The least room a note counts for, whatever its own size.
constexpr float kLeastNoteWidth = 100;
constexpr float kLeastNoteHeight = 16;

float SideOrLeast(double side, float least)
{
    // An undefined side fails every comparison: it counts as the least.
    return side >= least ? float(side) : least;
}

} // namespace

QSizeF NBPage::sizeOfZidir() const
{
    // Single precision, as stored sizes were always summed: a page fitted
    // again keeps the size it was fitted to.
    float width = 0;
    float height = 0;
    for (const std::shared_ptr<NBNote> &note : notes()) {
        const QRectF &frame = note->frame();
        width = std::max(width, float(frame.x()) + SideOrLeast(frame.width(), kLeastNoteWidth));
        height = std::max(height, float(frame.y()) + SideOrLeast(frame.height(), kLeastNoteHeight));
    }
    return QSizeF(width, height);
}

void NBPage::shrinkToFit(bool recordUndo, bool checkTallZidir, const NoteFrameSetter &setViewFrame)
{
    auto *owner = dynamic_cast<NBNotebook *>(notebook());
    bool repaired = false;
    if (checkTallZidir) {
        for (const std::shared_ptr<NBNote> &note : notes()) {
            QRectF frame = note->frame();
            if (!RationalizeFrame(frame))
                continue;
            if (!repaired && recordUndo)
                SetUndoSingle(NIL_UNDO_ID, kUndoWithChildren, kUndoNameShrinkPage, guid());
            repaired = true;
            if (!setViewFrame || !setViewFrame(*note, frame))
                note->setFrame(frame);
            if (owner && owner->storage())
                owner->storage()->saveElement(note);
        }
    }
    QSizeF needed = sizeOfZidir();
    if (needed.width() <= 0)
        needed.setWidth(kDefaultPageSize.width());
    if (needed.height() <= 0)
        needed.setHeight(kDefaultPageSize.height());
    if (needed == size())
        return;
    if (recordUndo && !repaired) {
        SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameShrinkPage, guid());
        setSize(needed);
        if (owner && owner->storage())
            owner->storage()->saveElement(shared_from_this());
        return;
    }
    setSize(needed);
}
