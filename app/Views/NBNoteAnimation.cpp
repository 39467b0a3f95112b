/*
 * Turns the value of a Qt animation running from 0 to 1 into frames for note views.
 */
#include "Views/NBNoteAnimation.h"

#include "Model/NBNote.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"

NBNoteAnimation::NBNoteAnimation(QObject *parent) : QVariantAnimation(parent)
{
    setStartValue(0.0f);
    setEndValue(1.0f);
    connect(this, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setCurrentProgress(value.toFloat()); });
}

void NBNoteAnimation::setCurrentProgress(float progress)
{
    for (const NoteMove &move : m_noteDicts) {
        // Looked up at each step, so a note whose view is missing, or a page view already gone, is
        // skipped.
        NBNoteView *view = m_delegate ? m_delegate->noteView(move.note.get()) : nullptr;
        if (!view)
            continue;
        // Going from x 100 to 200, progress 0.25 gives 125.
        const QPointF origin = move.oldFrame.topLeft() + progress * (move.newFrame.topLeft() - move.oldFrame.topLeft());
        view->setNoteFrame(QRectF(origin, move.newFrame.size()));
    }
    if (m_delegate)
        m_delegate->repaint();
}
