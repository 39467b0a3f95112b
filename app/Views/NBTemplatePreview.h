#pragma once

#include "BWView.h"

#include <QImage>

// A template's picture in the templates pane: fitted into the view less a
// point on every side (scaled down only when larger, centred, whole points)
// and framed by a line of one point. Nothing without a picture.
class NBTemplatePreview : public BWView
{
    Q_OBJECT

public:
    using BWView::BWView;

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);
    // Where the picture is drawn in the view's coordinates.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
