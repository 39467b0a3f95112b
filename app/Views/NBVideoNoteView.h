#pragma once

#include "Views/NBNoteView.h"
#include "Views/NBPlaybackControl.h"

#include <QPointer>

#include <memory>

class NBMovie;

// A video note: its movie's picture (NBMovieView) over the playback strip.
// A note whose file does not load shows the kind of its file and no strip.
class NBVideoNoteView : public NBNoteView
{
    Q_OBJECT

public:
    explicit NBVideoNoteView(const std::shared_ptr<NBNote> &note);
    // The coordinator stops following the movie, unless it is its current
    // one, and the player is given up, unless playback follows the note.
    ~NBVideoNoteView() override;

    QMenu *menuForEvent(QContextMenuEvent *event) override;
    // The picture's size, or for a file without one the default width of
    // audio notes (100 without one) by 72; at least 100 wide; plus the strip.
    QSizeF bestSize() const override;
    QSizeF minimumSize() const override;
    void resumePlayback(double seconds) override;
    // On a page view the coordinator follows the movie's time.
    void usePageView(NBPageView &pageView) override;
    // The strip takes its own clicks, Alt-clicks included.
    QWidget *clickTarget(const QPointF &globalPoint) const override;
    bool takesAltClicks(const QWidget &content) const override;

    const std::shared_ptr<NBMovie> &movie() const { return m_movie; }
    // Null without a movie.
    NBPlaybackControl *playbackControl() const { return m_playbackControl; }

protected:
    // The inner view above, the strip at the bottom of the content.
    void layoutContent() override;
    double stripHeight() const;

private:
    std::shared_ptr<NBMovie> m_movie;
    QPointer<NBPlaybackControl> m_playbackControl;
};

// The height of an audio note above its strip: a line of the small system
// font under the icon's room.
double AudioNoteContentHeight();

// An audio note: the kind of its file over the playback strip.
class NBAudioNoteView : public NBVideoNoteView
{
    Q_OBJECT

public:
    explicit NBAudioNoteView(const std::shared_ptr<NBNote> &note);
    // The name's width in the small system font and a margin, at least 100,
    // by a line of it, the icon's room and the strip.
    QSizeF bestSize() const override;
    QSizeF minimumSize() const override;
};
