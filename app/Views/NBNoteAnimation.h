#pragma once

#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>

#include <memory>
#include <vector>

class NBNote;
class NBPageView;

// Moves several zidir from their old frames to their new ones: at each step
// every note's view takes the origin that far along the way, at its new size,
// and the page view is redrawn at once. Its creator sets the duration, the
// curve and the page view, then starts it.
class NBNoteAnimation : public QVariantAnimation
{
    Q_OBJECT

public:
    struct NoteMove {
        std::shared_ptr<NBNote> note;
        QRectF oldFrame;
        QRectF newFrame;
    };

    explicit NBNoteAnimation(QObject *parent = nullptr);

    const std::vector<NoteMove> &noteDicts() const { return m_noteDicts; }
    void setNoteDicts(std::vector<NoteMove> moves) { m_noteDicts = std::move(moves); }
    // The page view, redrawn after each step.
    void setDelegate(NBPageView *pageView) { m_delegate = pageView; }
    // Places the views for the progress, 0 to 1.
    void setCurrentProgress(float progress);

private:
    std::vector<NoteMove> m_noteDicts;
    QPointer<NBPageView> m_delegate;
};
