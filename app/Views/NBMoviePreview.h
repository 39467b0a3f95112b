#pragma once

#include "BWView.h"

#include <QVideoFrame>
#include <QVideoSink>

// The recorder's live camera picture, shown into a sink (installed by the
// recorder). Without it nothing is shown.
class NBCameraPreviewSource
{
public:
    virtual ~NBCameraPreviewSource() = default;
    // Sends the camera's pictures to the sink; false while there is no camera
    // picture to show.
    virtual bool attachPreview(QVideoSink &sink) = 0;
};
void SetCameraPreviewSource(NBCameraPreviewSource *source);
NBCameraPreviewSource *CameraPreviewSource();

// Shows the recorder's live camera picture inside a video note while it is
// being recorded: black until the recorder has a picture to show.
class NBMoviePreview : public BWView
{
    Q_OBJECT

public:
    explicit NBMoviePreview(QWidget *parent = nullptr);

    // Takes the recorder's picture when there is one and none is shown yet;
    // asked once the view is placed, and again when the camera starts.
    void addPreviewLayer();
    bool showsPreview() const { return m_showsPreview; }
    // The size of the camera picture shown last; empty before the first.
    QSize currentFrameSize() const { return m_sink.videoFrame().size(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QVideoSink m_sink;
    bool m_showsPreview = false;
};
