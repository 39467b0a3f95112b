#pragma once

#include "BWView.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <memory>

class BWImage;
class LBDocument;
class LBDraftView;
class LBPaneEditor;
class LBRulerViewDelegate;
class QAction;
class QMenu;
class QPainter;
class QPainterPath;
struct Pane;

namespace platform {
struct Notification;
}

// Set while a mark of a ruler is dragged, on the main thread: the page view
// saves no note that a drag resizes meanwhile.
extern bool g_rulerIsDragging;

// Posted after a drag changes a paragraph's tab stops, or a table's column edges.
inline const QString kTabChangeNotification = QStringLiteral("lmb.tabChange");
inline const QString kTableChangeNotification = QStringLiteral("lmb.tableChange");
// Asks the ruler to show its owner's selection again (after a change of the
// table it shows, say).
inline const QString kUpdateRulerNotification = QStringLiteral("lmb.updateRuler");

// The text ruler above a text view: the scale, the paragraph's indents, tab
// stops and default tab stops, and in a table its left edge and column
// boundaries, which the mouse drags. It serves the text view that last posted
// "lmb.rulerOwner" (the object of that notification is a view as its QObject)
// or that its container gives it, and asks everything about its window of its
// delegate. Two looks: the classic one stacks a scale row, a margin band and
// a tab band; the blue one draws translucent marks over one band and shows
// either the paragraph's or the table's marks. Main thread only.
class LBRulerView : public BWView
{
    Q_OBJECT

public:
    static constexpr int kRectCount = 40;
    using Rectangles = std::array<QRectF, kRectCount>;

    // Slots of the rectangle set, which are also the hit codes of the mouse.
    enum Slot : int32_t {
        kNothing = 0,
        kBounds = 1,
        kDocumentArea = 2,
        kParagraphArea = 3,  // the scale row of the classic look
        kMarginBand = 4,
        kTabBand = 5,
        kScaleTypeButton = 6,
        kLeftIndent = 7,
        kFirstIndent = 8,
        kRightIndent = 9,
        kTableLeft = 13,
        kTableRight = 14,  // an autofit table's right edge
        kFirstColumn = 15, // column c's boundary is in kFirstColumn + c
    };
    // Hit codes beyond the slots.
    static constexpr int32_t kNewTab = 40;
    static constexpr int32_t kLeftIndentWithFirst = 41;
    static constexpr int32_t kFirstTab = 42;  // tab stop i is kFirstTab + i

    // Scale types of the blue look.
    static constexpr uint64_t kParagraphScale = 1;
    static constexpr uint64_t kTableScale = 4;

    // currentPosition while no readout shows.
    static constexpr int32_t kNoReadout = 0x7ffffffe;

    explicit LBRulerView(QWidget *parent = nullptr);
    ~LBRulerView() override;

    // The height a container gives the ruler.
    static double rulerHeight() { return 36.0; }

    LBDocument *document() const { return m_document; }
    LBDraftView *contentView() const { return m_contentView; }
    LBRulerViewDelegate *delegate() const { return m_delegate; }
    // Attaches the text view and its document, and redraws.
    void setContentView(LBDraftView *view);
    void setDocument(LBDocument *document);
    void setDelegate(LBRulerViewDelegate *delegate);

    // Notification handlers; the notification may be null for a direct call.
    void setOwner(const platform::Notification &notification);
    void redraw(const platform::Notification *notification);
    void purgeAndRedraw(const platform::Notification *notification);
    void shutDown(const platform::Notification &notification);

    // Lays the ruler out from the delegate's answers and the selection: the
    // rectangles, the document's line width and the width of the paragraph
    // (EMU) that the marks stand in.
    void getRectangles(Rectangles *rects, int32_t *fullWidth, int32_t *paragraphWidth);
    // The hit code of a point in ruler coordinates, after a layout into rects.
    int32_t identifyMouse(QPointF point, Rectangles *rects);
    // A ruler distance in EMU at the zoom, snapped to the drag's step.
    int32_t scaleToDocument(double distance) const;
    // The rectangle of a tab stop's mark in the band.
    QRectF tabRect(const QVariantMap &tab, const QRectF &band) const;
    // The blue look's next scale type with a table at hand; -1 for none.
    int64_t nextScaleType() const;
    // Whether the readout shows a column's share as a percentage.
    bool reportPercentage() const;
    // The tab stop menu of a point: null when it hits no tab stop.
    std::unique_ptr<QMenu> menuForEvent(QPointF point);
    void setTabType(QAction *item);

    // State the layout rebuilds and the drag keeps.
    uint64_t blueScaleType() const { return m_blueScaleType; }
    uint64_t blueTypesAvailable() const { return m_blueTypesAvailable; }
    bool autoFitTable() const { return m_autoFitTable; }
    bool inForcedList() const { return m_inForcedList; }
    uint64_t tableColumnCount() const { return m_tableColumnCount; }
    int32_t currentPosition() const { return m_currentPosition; }
    double scaleRulePosition() const { return m_scaleRulePosition; }
    uint64_t dragIndex() const { return m_dragIndex; }
    // The readout's text while a drag shows one; empty otherwise.
    QString readoutText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // A number of a property dictionary; a missing key reads as 0.
    static int32_t valueOf(const QVariantMap &map, const char *key);
    bool accepts(const platform::Notification *notification);
    void observeContent();
    void observeDocument();
    // The image of a scale type (kept by the image cache); null when missing.
    static BWImage *scaleTypeImage(int64_t type);
    // The pane of the content view, and the editor through which the ruler's
    // changes act on it; null without one.
    Pane *pane() const;
    LBPaneEditor *editor() const;
    QVariantMap paragraphProperties();
    void layTable(Rectangles *rects, Pane *pane, const QRectF &mark, int32_t fullWidth, int32_t *paragraphWidth);
    void layIndents(Rectangles *rects, const QRectF &mark);
    // Drawing (LBRulerView_Drawing.cpp).
    void drawScale(QPainter &painter, const QRectF &area);
    void drawMarks(QPainter &painter, QPainterPath *path, const Rectangles &rects, int32_t paragraphWidth);
    void drawTabs(QPainter &painter, const Rectangles &rects, int32_t right, QPainterPath *path);
    void drawReadout(QPainter &painter);
    void drawMark(QPainter &painter, int32_t kind, QPainterPath *path, bool disabled, const QRectF &r) const;
    QRectF blueTabBand(const QRectF &band) const;
    // Mouse (LBRulerView_Mouse.cpp).
    void mouseDown(QMouseEvent *event, int clickCount);
    void mouseDragged(QPointF point);
    void mouseUp();
    void mouseMoved(QPointF point);
    void prepareToDragTable(const Rectangles &rects, Pane *pane, Qt::KeyboardModifiers modifiers);
    void invalidateDragRule();
    double anchorOf(int32_t code, const Rectangles &rects, const QVariantMap &tab) const;
    int32_t forcedIntervalFor(int32_t code, Qt::KeyboardModifiers modifiers);
    // The new value of a drag on the ruler (or back at its start off it),
    // applied; answers the position the readout shows and the notification.
    int32_t applyDrag(QPointF point, bool onRuler, const Rectangles &rects, int32_t fullWidth, QString *notice);
    void applyValue(const QString &key, int32_t value);

    LBDocument *m_document = nullptr;
    LBDraftView *m_contentView = nullptr;
    LBRulerViewDelegate *m_delegate = nullptr;
    uint64_t m_blueScaleType = kParagraphScale;
    uint64_t m_blueTypesAvailable = 0;
    bool m_delegateReportsPosition = false;
    bool m_registeredForViewNotifications = false;
    bool m_registeredForDocNotifications = false;
    bool m_autoFitTable = false;
    bool m_inForcedList = false;
    bool m_blueRuler = false;
    int32_t m_tableAlignment = 0;
    double m_zoomValue = 1.0;
    int32_t m_rulerUnits = 0;
    uint64_t m_dragIndex = 0;
    double m_scaleRulePosition = -1.0;
    double m_dragOffset = 0.0;
    QString m_propertyKey;
    uint64_t m_propertyType = 0xff;
    QPointF m_lastDragPoint;
    double m_originalClick = 0.0;
    int32_t m_originalPosition = 0;
    int32_t m_currentPosition = kNoReadout;
    int32_t m_forcedInterval = 0;
    uint64_t m_dragTabIndex = 0xffffffff;
    QVariantMap m_dragTabDict;
    int32_t m_originalWidth = 0;
    uint64_t m_tableColumnCount = 0;
    uint32_t m_undoID = 0;
    bool m_draggingTable = false;
};
