#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class NBPageView;
class QContextMenuEvent;
class QMenu;

// Kinds of the overlay's highlight.
enum NBOverlayType : int32_t {
    kOverlayNothing = 0,
    kOverlaySpaceBelow = 1,   // an arrow pointing down, as tall as the highlight
    kOverlayRightMargin = 2,  // an arrow pointing left, as wide as the highlight
    kOverlayGuideLine = 3,    // a tracking line: the highlight has no height or no width
    kOverlayLeftMargin = 4,   // an arrow pointing right
    kOverlayMarquee = 5,      // the selection rectangle, filled and outlined
    kOverlaySpaceInGap = 6,   // an arrow pointing up
};

// The page view's topmost child, above every note view: what must show over
// the zidir. It takes no mouse events and has no behaviour of its own: the
// page view sets its fields while it tracks the mouse, and the overlay
// redraws what changed. It draws in page points scaled to the page's zoom,
// its lines one screen pixel wide: the highlight (the selection rectangle,
// the arrows and tracking line of inserting space), the ruler's guide line,
// the page's insertion point, a label (sizes while resizing or drawing) and
// a grey wash over the whole page while "hfquilo.dimPage" asks for it. It is
// hidden while none of these shows.
class NBPageOverlayView : public QWidget
{
    Q_OBJECT

public:
    explicit NBPageOverlayView(NBPageView &pageView);
    ~NBPageOverlayView() override;

    // Shows the text (none hides it) centred above the rectangle, in page
    // points; redraws where the old and the new label lie.
    void setLabel(const QString &label, const QRectF &rect);
    const QString &label() const { return m_label; }
    // Where the label lies in page points: its text with two spaces on each
    // side, 6 points taller than the text, centred above the rectangle but
    // never above the page. Empty without a label.
    QRectF labelRect() const;
    void invalidateLabel();

    // What the highlight shows (NBOverlayType); the page view resets it.
    void setOverlayType(int32_t type) { m_overlayType = type; }
    int32_t overlayType() const { return m_overlayType; }
    void setTwoHeadedArrow(bool twoHeaded) { m_twoHeadedArrow = twoHeaded; }
    bool twoHeadedArrow() const { return m_twoHeadedArrow; }
    // The highlight in page points, its origin rounded down and its size up.
    void setHighlight(const QRectF &rect);
    void clearHighlight();
    const QRectF &highlight() const { return m_highlight; }

    // The ruler's guide line, x in device pixels of the visible area (0 or
    // less: none); kept in page points.
    void setRulePosition(double x);
    double rulePosition() const { return m_rulePosition; }
    bool dimPage() const { return m_dimPage; }

    // The arrow of the highlight's type at the zoom, placed over the
    // highlight; none for a type without one.
    std::optional<QPainterPath> arrowPath(double zoom) const;

    // The page view's menu for a right click on the overlay.
    QMenu *menuForEvent(QContextMenuEvent *event);

    // Shows the overlay while it has something to draw (a highlight, the
    // guide line, a label, the dimming, the page's insertion point, the drop
    // frame) and hides it otherwise; the page view calls it when its own
    // insertion point or drop frame comes or goes. Hidden, the overlay costs
    // nothing when the page scrolls; shown, its frame follows every step and
    // it draws over every strip the scroll uncovers.
    void showWhileDrawing();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // "hfquilo.dimPage": the page is dimmed while "dim" is set.
    void setDimPage(bool dim);
    void drawHighlight(QPainter &painter, double zoom);
    void drawArrow(QPainter &painter, const QPainterPath &path, double zoom);
    void drawTrackingLine(QPainter &painter, double zoom);
    void drawInsertionPoint(QPainter &painter);
    void drawLabel(QPainter &painter, double zoom);
    // Redraws the page rectangle.
    void invalidate(const QRectF &rect);

    NBPageView &m_pageView;
    QString m_label;
    QRectF m_labelAnchor;
    QRectF m_highlight;
    double m_rulePosition = -1.0;
    int32_t m_overlayType = kOverlayMarquee;
    bool m_twoHeadedArrow = false;
    bool m_dimPage = false;
};
