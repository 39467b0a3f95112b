#pragma once

#include "PageViewFixture.h"

#include "Model/NBUndo.h"

// A note view that answers what note tracking asks of it: its sizes, whether
// its content takes drags, and whether it hides its casing.
class TrackedBoxView : public BoxNoteView
{
public:
    using BoxNoteView::BoxNoteView;
    QSizeF bestSize() const override { return best; }
    QSizeF minimumSize() const override { return minimum; }
    bool canDragWithin() const override { return dragWithin; }

    QSizeF best{16, 16};
    QSizeF minimum{16, 16};
    bool dragWithin = false;
};

// The page view whose note views are TrackedBoxViews, with an undo stack.
class TrackedPageViewTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        maker.custom = [](const std::shared_ptr<NBNote> &note) -> NBNoteView * { return new TrackedBoxView(note); };
        FocusedPageViewTest::SetUp();
    }
    TrackedBoxView *trackedView(const std::shared_ptr<NBNote> &note) const
    {
        return dynamic_cast<TrackedBoxView *>(pageView->noteView(note.get()));
    }
    // A press, drag steps through the points and a release at the last.
    void dragThrough(QPointF from, const QList<QPointF> &steps, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        sendMouse(QEvent::MouseButtonPress, from, modifiers);
        for (const QPointF &step : steps)
            sendMouse(QEvent::MouseMove, step, modifiers);
        sendMouse(QEvent::MouseButtonRelease, steps.isEmpty() ? from : steps.last(), modifiers);
    }
    // Undoes one step and tells whether another one is left.
    bool undoLeavesMore()
    {
        EXPECT_TRUE(UndoEdit(*notebook));
        return notebook->undoManager()->isUndoAvailable();
    }
};
