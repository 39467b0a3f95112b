#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

class NBPageView;

// The page view's topmost child: what must show above the zidir. It takes no
// mouse events and draws in page points scaled to the page's zoom: the label
// of a note being resized, and the page view's drop frame.
class NBPageOverlayView : public QWidget
{
    Q_OBJECT

public:
    explicit NBPageOverlayView(NBPageView &pageView);

    // Shows the text (none hides it) centred above the rectangle, in page
    // points; redraws where the old and the new label lie.
    void setLabel(const QString &label, const QRectF &rect);
    const QString &label() const { return m_label; }
    // Where the label lies in page points: its text with two spaces on each
    // side, 6 points taller than the text, centred above the rectangle but
    // never above the page. Empty without a label.
    QRectF labelRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void invalidateLabel();

    NBPageView &m_pageView;
    QString m_label;
    QRectF m_labelAnchor;
};
