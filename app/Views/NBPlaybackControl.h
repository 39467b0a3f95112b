#pragma once

#include "BWView.h"

#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class NBMovie;
class NBNoteView;
class QPainter;
class QPainterPath;

// The transport strip of audio and video zidir, 16 points high: from left to
// right a volume button, play or pause, the time track with its diamond
// playhead, rewind and unwind; a click on the volume button opens a volume
// bar over the left of the strip. It plays, pauses, seeks by clicking or
// dragging the track, steps one picture on a short click of rewind or
// unwind, scans at double speed while one of them is held (and on after
// release), jumps to the start or the end on an Alt-click, and sets the
// volume. It draws itself in page points at the page view's zoom; an audio
// note's strip has round ends and is not opaque. Main thread only.
class NBPlaybackControl : public BWView
{
    Q_OBJECT

public:
    // The parts, which are also the order of hit testing.
    enum Part : int32_t {
        kVolumeBar = 0,
        kPlayhead = 1,
        kPlayButton = 2,
        kRewindButton = 3,
        kTrack = 4,
        kUnwindButton = 5,
        kVolumeButton = 6,
        kNoPart = 7,
    };
    using Rects = std::array<QRectF, kNoPart>;

    // A strip for the note view (which holds it) and its movie.
    NBPlaybackControl(NBNoteView *noteView, std::shared_ptr<NBMovie> movie, QWidget *parent = nullptr);
    ~NBPlaybackControl() override;

    static constexpr double controlHeight() { return 16; }

    // The parts' rectangles in points for the strip's size in points (by
    // default its own); the volume bar's is empty while it is hidden.
    Rects getRectangles(QSizeF size);
    Rects getRectangles() { return getRectangles(pointSize()); }
    // The first part whose columns hold the point's x; the y is not looked at.
    static Part buttonFromPoint(QPointF point, const Rects &rects);
    // The playhead's x on the track for the movie's time.
    double playheadPosition(const QRectF &track);
    // Seeks the movie to the time at x on the track, less the grab offset.
    void setTimeFromPosition(double x, const QRectF &track);
    // The volume knob's x on the bar.
    double volumePosition(const QRectF &bar) const;
    // Sets the movie's volume from x on the bar; the knob reaches 0 and 1
    // before the pointer reaches the bar's ends.
    void setVolumeFromPosition(double x, const QRectF &bar);
    // The movie's duration, asked again while it is 0.
    double goodDuration();
    // Follows the movie's time: moves the playhead, redraws play or pause.
    void timeChange();

    // Draws the strip, as at the zoom.
    void drawControl(QPainter &painter, double zoom);

    bool volumeBarShowing() const { return m_volumeBarShowing; }
    Part trackingButton() const { return m_trackingButton; }
    NBMovie &movie() const { return *m_movie; }
    // The size in points.
    QSizeF pointSize() const;

    // Told when the user moved playback by the strip (a seek by the playhead
    // or a step or scan by rewind or unwind ended), so that the recording
    // and playback coordinator looks for its next checkpoint afresh. Set by
    // the coordinator; none until it exists.
    static void setPlaybackMovedHook(std::function<void()> hook);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    double zoom() const;
    bool roundEnds() const;
    void rewindTimerFired();
    // Redraws a rectangle given in points.
    void updatePoints(const QRectF &rect);
    void setMouseOwner(bool owns);

    void drawTrack(QPainter &painter, const QRectF &rect, QPainterPath &path);
    void drawPlayhead(QPainter &painter, const QRectF &rect, QPainterPath &path);
    void drawPlayButton(QPainter &painter, const QRectF &rect, QPainterPath &path);
    void drawPauseButton(QPainter &painter, const QRectF &rect, QPainterPath &path);
    void drawRewindButton(QPainter &painter, const QRectF &rect, QPainterPath &path);
    void drawUnwindButton(QPainter &painter, const QRectF &rect, QPainterPath &path);
    void drawVolumeButton(QPainter &painter, const QRectF &rect, QPainterPath &path);
    void drawVolumeTrack(QPainter &painter, const QRectF &rect, QPainterPath &path);
    // Fills the path in the button colour (white while pressed) with the
    // button shadow of this pass (none while pressed), then empties it.
    void fillButton(QPainter &painter, QPainterPath &path, bool pressed);
    void strokeButton(QPainter &painter, QPainterPath &path, bool pressed);

    std::shared_ptr<NBMovie> m_movie;
    QPointer<NBNoteView> m_noteView;
    double m_playheadPosition = -1;
    double m_widthForPosition = 0;
    double m_duration = 0;
    Part m_trackingButton = kNoPart;
    double m_clickOffset = 0;
    QTimer m_rewindTimer;
    // The zoom of this drawing pass while it casts button shadows; 0 for none.
    double m_shadowZoom = 0;
    // The width in points of this drawing pass.
    double m_drawWidth = 0;
    bool m_highlightOn = false;
    bool m_wasPlayingAtClick = false;
    bool m_volumeBarShowing = false;
    bool m_mouseDownReceived = false;
};
