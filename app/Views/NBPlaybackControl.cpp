/*
 * Draws the playback bar of a note and turns mouse input into calls on its NBMovie. Layout and hit
 * testing are in points, the widget's size divided by the page's zoom, and painting scales them
 * back up. A press sets the tracked part, moves act on it, and the release settles it and clears
 * the state, so they depend on coming in that order. The movie's time notices move the playhead,
 * whose cached place is worked out anew when it is negative or the width has changed. Places
 * reached by hand are reported through one hook that all controls share.
 */
#include "Views/NBPlaybackControl.h"

#include "Controllers/NBPrefController.h"
#include "Media/NBMovie.h"
#include "Model/NBNote.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"

#include "NotificationCenter.h"
#include "bwTextDrawing.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// A press on rewind or unwind held this long starts a scan.
constexpr int kHoldMilliseconds = 500;
// The backward scan uses the negative of this speed.
constexpr double kScanSpeed = 2.0;
// The halo around a pressed button.
constexpr double kHaloSize = 18;

QColor Gray(int level)
{
    return QColor(level, level, level);
}

const QColor kButtonGray = Gray(224);
const QColor kPlayheadFill = Gray(144);
const QColor kPlayheadRim = Gray(185);
const QColor kTrackGray = Gray(34);
const QColor kGrooveGray = Gray(240);

// Gradients from the top (at 0) to the bottom (at 1) of a rectangle.
QLinearGradient Downward(const QRectF &rect, const QColor &top, const QColor &bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// Rounds down to a whole point: a 9-point button in a bar 24 high gets (24 - 9) / 2 = 7.5, so 7.
double FloorHalf(double length)
{
    return std::floor(float(length) / 2.0f);
}

// A capsule filling the rectangle, its ends half circles of the radius.
void AddCapsule(QPainterPath &path, const QRectF &rect, double radius)
{
    path.addRoundedRect(rect, radius, radius);
}

std::function<void()> &PlaybackMovedHook()
{
    static std::function<void()> hook;
    return hook;
}

void PlaybackMoved()
{
    if (PlaybackMovedHook())
        PlaybackMovedHook()();
}

} // namespace

void NBPlaybackControl::setPlaybackMovedHook(std::function<void()> hook)
{
    PlaybackMovedHook() = std::move(hook);
}

NBPlaybackControl::NBPlaybackControl(NBNoteView *noteView, std::shared_ptr<NBMovie> movie, QWidget *parent)
    : BWView(parent), m_movie(std::move(movie)), m_noteView(noteView)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    // A control with round ends leaves its corners unpainted, so it must not claim to fill its
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent, !roundEnds());
    m_rewindTimer.setSingleShot(true);
    m_rewindTimer.setInterval(kHoldMilliseconds);
    connect(&m_rewindTimer, &QTimer::timeout, this, &NBPlaybackControl::rewindTimerFired);
    // The registration is for this movie's notices. The handler holds a bare this, so the
    // destructor has to remove it.
    platform::Center().addObserver(this, kMovieTimeChangeNotification, m_movie.get(),
                                   [this](const platform::Notification &) { timeChange(); });
}

NBPlaybackControl::~NBPlaybackControl()
{
    platform::Center().removeObserver(this);
    setMouseOwner(false);
}

// Falls back to 1 without a page view or with a zoom of zero or less, since callers divide by it.
double NBPlaybackControl::zoom() const
{
    const NBPageView *pageView = m_noteView ? m_noteView->pageView() : nullptr;
    return pageView && pageView->zoomValue() > 0 ? pageView->zoomValue() : 1.0;
}

bool NBPlaybackControl::roundEnds() const
{
    return m_noteView && m_noteView->note() && m_noteView->note()->noteType() == kNoteTypeAudio;
}

QSizeF NBPlaybackControl::pointSize() const
{
    return QSizeF(size()) / zoom();
}

void NBPlaybackControl::updatePoints(const QRectF &rect)
{
    const double scale = zoom();
    update(QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect());
}

// Lays out the parts for a size in points. With W = 200 the track runs from 35 to 167, rewind from
// 173 to 180 and unwind from 189 to 196. It is not a pure query: with a known duration, a negative
// cached playhead is worked out and stored here.
NBPlaybackControl::Rects NBPlaybackControl::getRectangles(QSizeF size)
{
    const double W = size.width();
    const double H = size.height();
    Rects rects;
    rects[kVolumeButton] = QRectF(4, FloorHalf(H - 9), 10, 9);
    rects[kPlayButton] = QRectF(23, FloorHalf(H - 7), 6, 7);
    rects[kTrack] = QRectF(35, (H - 10) / 2, W - 68, 10);
    double playhead = m_playheadPosition;
    // Without a duration the playhead rests at 37, the track's left edge plus 2, and the cache is
    // left alone.
    if (goodDuration() == 0) {
        playhead = 37;
    } else if (playhead < 0) {
        playhead = m_playheadPosition = playheadPosition(rects[kTrack]);
        m_widthForPosition = W;
    }
    rects[kPlayhead] = QRectF(playhead, (H - 10) / 2 + 1, 8, 8);
    rects[kRewindButton] = QRectF(W - 27, FloorHalf(H - 7), 7, 7);
    rects[kUnwindButton] = QRectF(W - 11, FloorHalf(H - 7), 7, 7);
    rects[kVolumeBar] = m_volumeBarShowing ? QRectF(21, 2, std::min(160.0, W - 25), H - 4) : QRectF();
    return rects;
}

// Only x counts, so the full height of the control is live. Where parts overlap the lowest enum
// value wins, so an open volume bar covers what is under it. The right edge is excluded, and a gap
// such as x = 16 gives kNoPart.
NBPlaybackControl::Part NBPlaybackControl::buttonFromPoint(QPointF point, const Rects &rects)
{
    for (int32_t part = kVolumeBar; part < kNoPart; ++part) {
        const QRectF &rect = rects[size_t(part)];
        if (point.x() >= rect.left() && point.x() < rect.right())
            return Part(part);
    }
    return kNoPart;
}

// A duration of 0 is asked for again each time, so a length that becomes known later is picked up;
// once positive it is kept. NaN is not below 0 either, so it needs its own test.
double NBPlaybackControl::goodDuration()
{
    if (m_duration == 0) {
        const double duration = m_movie->duration();
        m_duration = std::isnan(duration) || duration < 0 ? 0 : duration;
    }
    return m_duration;
}

// The 12 taken off the width is the playhead's 8 and a margin of 2 at each end. On a track at 35,
// 132 wide, 30 of 60 seconds gives 37 + 30 * 120 / 60 = 97.
double NBPlaybackControl::playheadPosition(const QRectF &track)
{
    const double time = m_movie->currentTime();
    const double duration = goodDuration();
    if (duration == 0 || std::isnan(time) || time < 0)
        return track.x() + 2;
    return track.x() + 2 + time * (track.width() - 12) / duration;
}

// The inverse of playheadPosition(). m_clickOffset is how far into the playhead the pointer holds
// it: on that same track, x = 101 with an offset of 4 gives p = 97, and (97 - 37) * 60 / 120 is 30
// seconds. Past either end the time is exactly 0 or the duration.
void NBPlaybackControl::setTimeFromPosition(double x, const QRectF &track)
{
    const double duration = goodDuration();
    if (duration == 0)
        return;
    const double p = x - m_clickOffset;
    const double left = track.x() + 2;
    const double span = track.width() - 12;
    const double time = p <= left ? 0 : p >= left + span ? duration : (p - left) * duration / span;
    if (time == m_movie->currentTime())
        return;
    m_movie->seekToTime(time);
    // Marks the cached place as stale; the next getRectangles() asks the movie for its time again.
    m_playheadPosition = -1;
    updatePoints(track);
}

double NBPlaybackControl::volumePosition(const QRectF &bar) const
{
    return bar.x() + 2 + m_movie->volume() * (bar.width() - bar.height() - 2);
}

void NBPlaybackControl::setVolumeFromPosition(double x, const QRectF &bar)
{
    const double knob = bar.height() - 5;
    const double p = x - knob / 2;
    const double left = bar.x() + 2;
    const double span = bar.width() - knob - 4;
    const float volume = p <= left ? 0.0f : p >= left + span ? 1.0f : float((p - left) / span);
    if (volume == float(m_movie->volume()))
        return;
    m_movie->setVolume(volume);
    updatePoints(bar);
    updatePoints(getRectangles()[kVolumeButton]);
}

void NBPlaybackControl::timeChange()
{
    const Rects rects = getRectangles();
    const double position = playheadPosition(rects[kTrack]);
    if (position != m_playheadPosition) {
        m_playheadPosition = position;
        // The width is stored along with the position, or drawControl() would take the position
        // for one of another width and drop it.
        m_widthForPosition = pointSize().width();
        updatePoints(rects[kTrack]);
    }
    // Repainted on every notice, because the button's shape follows isPlaying(), which can change
    // while the playhead stays put.
    updatePoints(rects[kPlayButton].adjusted(-2, -2, 2, 2));
}

void NBPlaybackControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawControl(painter, zoom());
}

// Paints in points: the size is that of the painter's device divided by zoom, so the device must
// be as large as the control itself.
void NBPlaybackControl::drawControl(QPainter &painter, double zoom)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(zoom, zoom);
    const QSizeF size = QSizeF(painter.device()->width(), painter.device()->height()) / zoom;
    const QRectF bounds(QPointF(0, 0), size);
    if (size.width() != m_widthForPosition)
        m_playheadPosition = -1;
    const Rects rects = getRectangles(size);

    const QLinearGradient background = Downward(bounds, Gray(92), Gray(42));
    if (roundEnds()) {
        QPainterPath ends;
        ends.addRoundedRect(bounds, size.height() / 2, size.height() / 2);
        painter.fillPath(ends, background);
    } else {
        painter.fillRect(bounds, background);
    }
    // Below full size the buttons cast no shadow.
    m_shadowZoom = zoom >= 1.0 ? zoom : 0;
    m_drawWidth = size.width();

    // One path serves all the parts; each drawing method has to leave it empty for the next.
    QPainterPath path;
    drawTrack(painter, rects[kTrack], path);
    if (goodDuration() != 0)
        drawPlayhead(painter, rects[kPlayhead], path);

    // While the bar is dragged the halo stays on the volume button. The playhead has none.
    Part halo = m_trackingButton == kVolumeBar ? kVolumeButton : m_trackingButton;
    if (m_highlightOn && halo != kPlayhead && halo != kNoPart) {
        const QPointF centre = rects[size_t(halo)].center();
        QRadialGradient glow(centre, kHaloSize / 2);
        glow.setColorAt(0, QColor(255, 255, 255, 84));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, kHaloSize / 2, kHaloSize / 2);
    }

    const bool playing = m_movie->isPlaying();
    // While the play button is held the triangle shows, so a press that starts the movie brings up
    // the pause bars only at the release.
    if (playing && m_trackingButton != kPlayButton)
        drawPauseButton(painter, rects[kPlayButton], path);
    else
        drawPlayButton(painter, rects[kPlayButton], path);
    drawVolumeButton(painter, rects[kVolumeButton], path);
    drawRewindButton(painter, rects[kRewindButton], path);
    drawUnwindButton(painter, rects[kUnwindButton], path);
    // Drawn last, because the bar lies over the track and its neighbours.
    if (m_volumeBarShowing)
        drawVolumeTrack(painter, rects[kVolumeBar], path);
    m_shadowZoom = 0;
    painter.restore();
}

// Fills the path and empties it. The shadow goes first so that it lies underneath; at zoom 2 the 3
// becomes 1.5 points, which is 3 pixels once scaled. A pressed button has none.
void NBPlaybackControl::fillButton(QPainter &painter, QPainterPath &path, bool pressed)
{
    if (!pressed && m_shadowZoom > 0)
        DrawShadow(painter, path.boundingRect(), QPointF(0, 1), 3 / m_shadowZoom, 1.0,
                   [&path](QPainter &target) { target.fillPath(path, Qt::black); });
    painter.fillPath(path, pressed ? QColor(Qt::white) : kButtonGray);
    path.clear();
}

void NBPlaybackControl::strokeButton(QPainter &painter, QPainterPath &path, bool pressed)
{
    const QPen pen(pressed ? QColor(Qt::white) : kButtonGray, 2, Qt::SolidLine, Qt::FlatCap);
    // Upright lines have a bounding box without width; the point added on each side is half the
    // pen's width of 2. The flat caps add nothing above or below.
    if (!pressed && m_shadowZoom > 0)
        DrawShadow(painter, path.boundingRect().adjusted(-1, 0, 1, 0), QPointF(0, 1), 3 / m_shadowZoom, 1.0,
                   [&path, &pen](QPainter &target) {
                       QPen black = pen;
                       black.setColor(Qt::black);
                       target.strokePath(path, black);
                   });
    painter.strokePath(path, pen);
    path.clear();
}

void NBPlaybackControl::drawTrack(QPainter &painter, const QRectF &rect, QPainterPath &path)
{
    AddCapsule(path, rect, 5);
    painter.fillPath(path, kTrackGray);
    path.clear();
}

void NBPlaybackControl::drawPlayhead(QPainter &painter, const QRectF &rect, QPainterPath &path)
{
    const double x = rect.x();
    const double y = rect.y();
    path.moveTo(x, y + 4);
    path.lineTo(x + 4, y);
    path.lineTo(x + 8, y + 4);
    path.lineTo(x + 4, y + 8);
    path.closeSubpath();
    painter.fillPath(path, m_trackingButton == kPlayhead ? QColor(Qt::white) : kPlayheadFill);
    path.clear();
    path.moveTo(x, y + 4);
    path.lineTo(x + 4, y);
    path.lineTo(x + 8, y + 4);
    painter.strokePath(path, QPen(kPlayheadRim, 1));
    path.clear();
}

void NBPlaybackControl::drawPlayButton(QPainter &painter, const QRectF &rect, QPainterPath &path)
{
    path.moveTo(rect.x(), rect.y());
    path.lineTo(rect.x() + rect.width(), rect.y() + rect.height() / 2);
    path.lineTo(rect.x(), rect.y() + rect.height());
    path.closeSubpath();
    fillButton(painter, path, m_trackingButton == kPlayButton);
}

// With a pen 2 wide the lines cover 0 to 2 and 3 to 5 points of the button, leaving a gap of 1
// between them.
void NBPlaybackControl::drawPauseButton(QPainter &painter, const QRectF &rect, QPainterPath &path)
{
    for (const double x : {rect.x() + 1, rect.x() + 4}) {
        path.moveTo(x, rect.y());
        path.lineTo(x, rect.y() + rect.height());
    }
    strokeButton(painter, path, m_trackingButton == kPlayButton);
}

// The bar is stroked and the triangle filled, so they take two calls. In a rectangle 7 wide the
// triangle covers 0 to 4 and the bar 5 to 7.
void NBPlaybackControl::drawRewindButton(QPainter &painter, const QRectF &rect, QPainterPath &path)
{
    const bool pressed = m_trackingButton == kRewindButton;
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    path.moveTo(x + w - 1, y);
    path.lineTo(x + w - 1, y + h);
    strokeButton(painter, path, pressed);
    path.moveTo(x + w - 3, y);
    path.lineTo(x, y + h / 2);
    path.lineTo(x + w - 3, y + h);
    path.closeSubpath();
    fillButton(painter, path, pressed);
}

// The mirror image of rewind: the bar covers 0 to 2 and the triangle 3 to 7.
void NBPlaybackControl::drawUnwindButton(QPainter &painter, const QRectF &rect, QPainterPath &path)
{
    const bool pressed = m_trackingButton == kUnwindButton;
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    path.moveTo(x + 1, y);
    path.lineTo(x + 1, y + h);
    strokeButton(painter, path, pressed);
    path.moveTo(x + 3, y);
    path.lineTo(x + w, y + h / 2);
    path.lineTo(x + 3, y + h);
    path.closeSubpath();
    fillButton(painter, path, pressed);
}

void NBPlaybackControl::drawVolumeButton(QPainter &painter, const QRectF &rect, QPainterPath &path)
{
    const double x = rect.x();
    const double y = rect.y();
    const double h = rect.height();
    const double t = h / 3;
    path.moveTo(x, y + t);
    path.lineTo(x + t - 1, y + t);
    path.lineTo(x + 2 * t, y);
    path.lineTo(x + 2 * t, y + h);
    path.lineTo(x + t - 1, y + h - t);
    path.lineTo(x, y + h - t);
    path.closeSubpath();
    // White while the volume is being set; no shadow while the button is held.
    const bool setting = m_trackingButton == kVolumeBar || m_trackingButton == kVolumeButton;
    if (m_shadowZoom > 0 && m_trackingButton != kVolumeButton)
        DrawShadow(painter, path.boundingRect(), QPointF(0, 1), 3 / m_shadowZoom, 1.0,
                   [&path](QPainter &target) { target.fillPath(path, Qt::black); });
    painter.fillPath(path, setting ? QColor(Qt::white) : kButtonGray);
    path.clear();

    const double volume = m_movie->volume();
    const double wave = x + 2 * t;
    // Below 0.33 there is no wave, from there one short line, from 0.67 a longer bracket instead,
    // and at full volume the short line returns inside a still larger bracket. So 0.5 draws one
    // line, 0.8 one bracket and 1 both shapes.
    if (volume >= 0.33 && (volume < 0.67 || volume >= 1)) {
        path.moveTo(wave + 1.5, y + t);
        path.lineTo(wave + 1.5, y + 2 * t);
    }
    if (volume >= 0.67 && volume < 1) {
        path.moveTo(wave + 1.5, y + t - 0.5);
        path.lineTo(wave + 2.5, y + t);
        path.lineTo(wave + 2.5, y + 2 * t + 1);
        path.lineTo(wave + 1.5, y + 2 * t + 1.5);
    } else if (volume >= 1) {
        path.moveTo(wave + 2.5, y + t - 2);
        path.lineTo(wave + 3.5, y + t);
        path.lineTo(wave + 3.5, y + 2 * t);
        path.lineTo(wave + 2.5, y + 2 * t + 2);
    }
    painter.strokePath(path, QPen(Qt::white, 1));
    path.clear();
}

void NBPlaybackControl::drawVolumeTrack(QPainter &painter, const QRectF &rect, QPainterPath &path)
{
    const double h = rect.height();
    const QRectF backing(rect.x() + h / 2, rect.y(), m_drawWidth - rect.x() - h / 2, h);
    if (roundEnds())
        path.addRoundedRect(backing, h / 2, h / 2);
    else
        path.addRect(backing);
    painter.fillPath(path, QColor(0, 0, 0, 128));
    path.clear();
    AddCapsule(path, rect, h / 2);
    painter.fillPath(path, kGrooveGray);
    path.clear();
    const QRectF knob(volumePosition(rect), rect.y() + 1, h - 2, h - 2);
    path.addEllipse(knob);
    painter.fillPath(path, Downward(knob, Gray(92), Gray(25)));
    path.clear();
}

// Giving up the mouse touches the page view only if this control is still the owner, so a late
// call cannot take the mouse from another.
void NBPlaybackControl::setMouseOwner(bool owns)
{
    NBPageView *pageView = m_noteView ? m_noteView->pageView() : nullptr;
    if (!pageView)
        return;
    if (owns)
        pageView->setMouseEventOwner(this);
    else if (pageView->mouseEventOwner() == this)
        pageView->setMouseEventOwner(nullptr);
}

// Presses that return early leave m_mouseDownReceived unset, so the moves and the release that
// follow them are ignored.
void NBPlaybackControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || (m_noteView && m_noteView->fileStatusShowing()))
        return;
    const QPointF point = event->position() / zoom();
    const Rects rects = getRectangles();
    const Part part = buttonFromPoint(point, rects);
    // Read before the cases below stop the movie; after a drag of the playhead the release uses it
    // to decide whether to play on.
    m_wasPlayingAtClick = m_movie->isPlaying();
    if (m_volumeBarShowing && part != kVolumeBar) {
        // That click only closes the bar.
        m_volumeBarShowing = false;
        update();
        return;
    }
    const double duration = goodDuration();
    const bool alt = event->modifiers() & Qt::AltModifier;
    bool hold = false;
    switch (part) {
    case kVolumeBar:
        setVolumeFromPosition(point.x(), rects[kVolumeBar]);
        break;
    case kPlayhead:
        if (m_wasPlayingAtClick)
            m_movie->stop();
        if (duration == 0)
            return;
        // Keeps the playhead from jumping to the pointer: grabbed 3 points in, its left edge stays
        // 3 points behind.
        m_clickOffset = point.x() - rects[kPlayhead].x();
        break;
    case kPlayButton:
        if (m_wasPlayingAtClick)
            m_movie->stop();
        else
            m_movie->play();
        break;
    case kRewindButton:
    case kUnwindButton:
        if (duration == 0)
            return;
        if (alt) {
            if (m_wasPlayingAtClick)
                m_movie->stop();
            if (part == kRewindButton)
                m_movie->rewind();
            else
                m_movie->unwind();
        }
        hold = !alt;
        break;
    case kTrack:
        if (m_wasPlayingAtClick)
            m_movie->stop();
        if (duration == 0)
            return;
        // Half the playhead's width, which centres it on the click.
        m_clickOffset = 4;
        setTimeFromPosition(point.x(), rects[kTrack]);
        break;
    case kVolumeButton:
        // The bar stays open after the release, until a press lands outside it.
        m_volumeBarShowing = true;
        break;
    case kNoPart:
        return;
    }
    // From a click on the track on, the playhead is dragged.
    m_trackingButton = part == kTrack ? kPlayhead : part;
    m_mouseDownReceived = true;
    m_highlightOn = true;
    update();
    setMouseOwner(true);
    if (hold && !m_rewindTimer.isActive())
        m_rewindTimer.start();
}

void NBPlaybackControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Each click of a double click is a click of its own.
    mousePressEvent(event);
}

// The button was held for the full half second, so the press becomes a scan. With the tracked part
// cleared, the release neither steps nor stops the movie.
void NBPlaybackControl::rewindTimerFired()
{
    if (m_trackingButton == kUnwindButton) {
        m_movie->setSpeed(kScanSpeed);
    } else {
        // Backward from the very end needs a picture behind it.
        if (m_movie->currentTime() >= m_movie->duration())
            m_movie->step(-1);
        m_movie->setSpeed(-kScanSpeed);
    }
    if (!m_movie->isPlaying())
        m_movie->play();
    // The press is over; the scan goes on until stopped or at an end.
    m_trackingButton = kNoPart;
    m_highlightOn = false;
    update();
}

void NBPlaybackControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_mouseDownReceived) {
        event->ignore();
        return;
    }
    if (m_trackingButton == kNoPart)
        return;
    const QPointF point = event->position() / zoom();
    const Rects rects = getRectangles();
    switch (m_trackingButton) {
    case kVolumeBar:
        setVolumeFromPosition(point.x(), rects[kVolumeBar]);
        break;
    case kVolumeButton:
        // Press the button, drag onto the bar.
        if (point.x() >= rects[kVolumeBar].left() && point.x() < rects[kVolumeBar].right()) {
            setVolumeFromPosition(point.x(), rects[kVolumeBar]);
            // From here on the bar itself is tracked, so dragging past its ends holds the volume
            // at 0 or 1.
            m_trackingButton = kVolumeBar;
        }
        break;
    case kPlayhead:
        setTimeFromPosition(point.x(), rects[kTrack]);
        break;
    case kPlayButton:
    case kRewindButton:
    case kUnwindButton: {
        // Only the highlight follows the pointer; the tracked part stays, so moving back lights
        // the button again.
        const bool over = buttonFromPoint(point, rects) == m_trackingButton;
        if (over != m_highlightOn) {
            m_highlightOn = over;
            updatePoints(rects[size_t(m_trackingButton)].adjusted(-9, -9, 9, 9));
        }
        break;
    }
    default:
        break;
    }
}

void NBPlaybackControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_mouseDownReceived) {
        event->ignore();
        return;
    }
    m_mouseDownReceived = false;
    if (m_noteView && m_noteView->note() && NBPrefController::sharedInstance().clickToSelect())
        SelectSingleNote(m_noteView->note(), kSelectFocusPage);
    if (m_rewindTimer.isActive()) {
        // A short click steps one picture.
        m_rewindTimer.stop();
        m_movie->step(m_trackingButton == kRewindButton ? -1 : 1);
        timeChange();
    }
    // After a scan the tracked part is kNoPart, so this branch is for short clicks and clicks with
    // Alt.
    if (m_trackingButton == kRewindButton || m_trackingButton == kUnwindButton) {
        m_movie->stop();
        PlaybackMoved();
    } else if (m_trackingButton == kPlayhead) {
        // The hook runs before the movie resumes, while it still stands where the drag left it.
        PlaybackMoved();
        if (m_wasPlayingAtClick)
            m_movie->play();
    }
    m_trackingButton = kNoPart;
    m_highlightOn = false;
    update();
    setMouseOwner(false);
}

// Leaving drops only the highlight; the press itself lasts until the release.
void NBPlaybackControl::leaveEvent(QEvent *event)
{
    if (m_highlightOn && m_trackingButton != kNoPart) {
        m_highlightOn = false;
        update();
    }
    BWView::leaveEvent(event);
}
