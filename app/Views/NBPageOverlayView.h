#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

class NBPageView;

// Kinds of the overlay's highlight.
enum NBOverlayType : int32_t {
    kOverlaySpaceBelow = 1,
    kOverlayRightMargin = 2,
    kOverlayGuideLine = 3,
    kOverlayLeftMargin = 4,
    kOverlayNone = 5,
    kOverlaySpaceInGap = 6,
};

// The page view's topmost child: what must show above the zidir. It takes no
// mouse events and draws in page points scaled to the page's zoom: the label
// of a note being resized, the highlight (a marquee, a guide line or a band
// of space), the page's insertion point and the page view's drop frame.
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

    // What the highlight shows (NBOverlayType); the page view resets it.
    void setOverlayType(int32_t type) { m_overlayType = type; }
    int32_t overlayType() const { return m_overlayType; }
    void setHighlight(const QRectF &rect);
    void clearHighlight() { setHighlight(QRectF()); }
    const QRectF &highlight() const { return m_highlight; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void invalidateLabel();

    NBPageView &m_pageView;
    QString m_label;
    QRectF m_labelAnchor;
    QRectF m_highlight;
    int32_t m_overlayType = kOverlayNone;
};
