/*
 * Shows a movie's frames in a widget and turns clicks into playing, stopping or selecting.
 * createPlayerLayer is the gate: called after placing and again on the movie's ready notice, it
 * asks the movie for a player while none is ready, and otherwise connects new frames to repaints.
 * setMovie drops both links to the old movie, notice and signal, before it takes the new one.
 */
#include "Views/NBMovieView.h"

#include "Controllers/NBPrefController.h"
#include "Media/NBMovie.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"

#include "NotificationCenter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

NBMovieView::NBMovieView(const QRect &frame, std::shared_ptr<NBMovie> movie, QWidget *parent)
    : BWView(parent), m_movie(std::move(movie))
{
    setGeometry(frame);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    observeMovie();
    // A parent given at construction does not reach this class's event(), so the first try is
    // queued here.
    if (parent)
        QTimer::singleShot(0, this, &NBMovieView::createPlayerLayer);
}

NBMovieView::~NBMovieView()
{
    platform::Center().removeObserver(this);
}

void NBMovieView::setMovie(std::shared_ptr<NBMovie> movie)
{
    platform::Center().removeObserver(this);
    // Without the disconnect, an old movie still held elsewhere would go on repainting this view.
    if (m_movie)
        disconnect(m_movie.get(), nullptr, this, nullptr);
    m_movie = std::move(movie);
    m_showsPlayer = false;
    observeMovie();
    update();
}

void NBMovieView::observeMovie()
{
    if (!m_movie)
        return;
    // A movie that becomes ready after the view was placed still shows here.
    platform::Center().addObserver(this, kMovieReadyNotification, m_movie.get(),
                                   [this](const platform::Notification &) { createPlayerLayer(); });
}

QSizeF NBMovieView::naturalSize() const
{
    return m_movie ? m_movie->naturalSize() : QSizeF();
}

void NBMovieView::createPlayerLayer()
{
    if (!m_movie || m_showsPlayer)
        return;
    if (!m_movie->readyToPlay()) {
        m_movie->createPlayer();
        return;
    }
    // The hook is optional. When it answers no, m_showsPlayer stays false, so a later call asks
    // again.
    if (m_movie->noteIsShown && !m_movie->noteIsShown(*m_movie))
        return;
    m_showsPlayer = true;
    connect(m_movie.get(), &NBMovie::frameChanged, this, qOverload<>(&QWidget::update));
    update();
}

bool NBMovieView::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange && parentWidget())
        QTimer::singleShot(0, this, &NBMovieView::createPlayerLayer);
    return BWView::event(event);
}

void NBMovieView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_showsPlayer || !m_movie || !m_movie->currentFrame().isValid())
        return;
    const QImage picture = m_movie->currentFrame().toImage();
    if (picture.isNull())
        return;
    // Fitted, keeping its proportions, in the middle.
    const QSizeF fitted = QSizeF(picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // A 1600 x 900 picture in a 400 x 400 view is fitted to 400 x 225 and starts at y = 87.5,
    // leaving equal black bands above and below.
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}

void NBMovieView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void NBMovieView::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
}

void NBMovieView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_doubleClick = true;
    event->accept();
}

void NBMovieView::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends press, release, double click, release: the first release may select the note, the
    // second finds the flag set, clears it and toggles playing.
    const bool doubleClick = std::exchange(m_doubleClick, false);
    if (event->button() != Qt::LeftButton || !m_movie)
        return;
    auto *noteView = qobject_cast<NBNoteView *>(parentWidget());
    if (doubleClick) {
        if (m_movie->isPlaying())
            m_movie->stop();
        else
            m_movie->playFromTime(0);
        return;
    }
    const NBPageView *pageView = noteView ? noteView->pageView() : nullptr;
    if (noteView && noteView->note() && !(pageView && pageView->dragged()) &&
        NBPrefController::sharedInstance().clickToSelect())
        SelectSingleNote(noteView->note(), kSelectFocusPage);
}
