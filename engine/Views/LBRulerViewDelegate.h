#pragma once

#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <cstdint>

class LBRulerView;

namespace platform {
struct Notification;
}

// What the text ruler asks of the window it lives in: the window controller
// answers for its page or note. Every request names the ruler. Main thread only.
class LBRulerViewDelegate
{
public:
    virtual ~LBRulerViewDelegate() = default;

    // Asked on every redraw: whether anything but the background is drawn,
    // whether the indent and tab marks show, the distance unit (its code) and
    // the zoom. The unit is also asked when a drag starts, the zoom for every
    // mouse distance.
    virtual bool mayDrawRuler(LBRulerView *ruler) = 0;
    virtual bool rulerShouldDrawIndentsAndTabs(LBRulerView *ruler) = 0;
    virtual int32_t unitsForRuler(LBRulerView *ruler) = 0;
    virtual double zoomForRuler(LBRulerView *ruler) = 0;
    // Asked on every layout: the look, and the text's geometry. The width is
    // the document's line width in EMU; the rectangles arrive as the ruler's
    // bounds and get the x and width the delegate knows, in ruler coordinates:
    // the text area of the owning text view and the area of the margin band.
    // The margin rectangle is not used by the ruler.
    virtual bool useBlueRuler(LBRulerView *ruler) = 0;
    virtual void getDocumentWidth(LBRulerView *ruler, int32_t *width, QRectF *docArea, QRectF *marginRect,
                                  QRectF *marginArea) = 0;
    // The caret stops blinking while a drag runs.
    virtual void blockBlinking(LBRulerView *ruler, bool block) = 0;
    // False draws the table's left edge disabled and keeps it from moving.
    virtual bool canMoveTableLeftIndent(LBRulerView *ruler, int32_t tableAlignment) = 0;
    // A drag changed the document: the delegate posts the notification for it.
    virtual void notifyOfChangedPosition(LBRulerView *ruler, const QString &name) = 0;
    // Whether an observed notification concerns this ruler's window.
    virtual bool shouldHandleNotification(LBRulerView *ruler, const platform::Notification &notification) = 0;
    virtual bool rulerMayDragScaleLine(LBRulerView *ruler) = 0;
    // True refuses drags, menus and the pointing-hand cursor.
    virtual bool rulerShouldBlockActions(LBRulerView *ruler) = 0;
    // The selection's paragraph and table properties (LBDocument's format
    // keys), which the delegate may cache until releaseProperties.
    virtual QVariantMap paragraphPropertiesForRuler(LBRulerView *ruler) = 0;
    virtual QVariantMap tablePropertiesForRuler(LBRulerView *ruler) = 0;
    virtual void releaseProperties() = 0;

    // Optional.
    virtual void doubleClickOnRulerTab(LBRulerView *) {}
    // The scale line moved to x (negative: it hides).
    virtual void invalidateScaleLine(LBRulerView *, double) {}
    // Position reports while a drag runs, when reportsPosition says so; the
    // position 0x7fffffff ends them.
    virtual bool reportsPosition() const { return false; }
    virtual void reportPosition(LBRulerView *, int32_t, bool) {}
    virtual void reportPosition(LBRulerView *, int32_t, int32_t, bool) {}
};
