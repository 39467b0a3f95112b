/*
 * Paints a sink's newest video frame over black, once the one registered preview source has agreed
 * to feed that sink; each new frame in the sink asks for a repaint.
 */
#include "Views/NBMoviePreview.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVideoFrame>

namespace {

NBCameraPreviewSource *g_previewSource = nullptr;

} // namespace

void SetCameraPreviewSource(NBCameraPreviewSource *source)
{
    g_previewSource = source;
}

NBCameraPreviewSource *CameraPreviewSource()
{
    return g_previewSource;
}

NBMoviePreview::NBMoviePreview(QWidget *parent) : BWView(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, qOverload<>(&QWidget::update));
}

void NBMoviePreview::addPreviewLayer()
{
    // A refusal leaves the flag false, so a later call tries again.
    if (!m_showsPreview && g_previewSource)
        m_showsPreview = g_previewSource->attachPreview(m_sink);
    update();
}

bool NBMoviePreview::event(QEvent *event)
{
    // The attempt waits for the event loop, after the code that sets the parent has finished;
    // losing the parent queues nothing.
    if (event->type() == QEvent::ParentChange && parentWidget())
        QTimer::singleShot(0, this, &NBMoviePreview::addPreviewLayer);
    return BWView::event(event);
}

void NBMoviePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QVideoFrame frame = m_sink.videoFrame();
    if (m_showsPreview && frame.isValid())
        painter.drawImage(QRectF(rect()), frame.toImage());
}
