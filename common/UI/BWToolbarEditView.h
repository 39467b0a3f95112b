#pragma once

#include "BWToolbarView.h"

#include <QPointer>

#include <array>
#include <vector>

class QPushButton;

// The panel that customising lays over the window below the toolbar: every
// tool the data source offers (the palette) and the default set, each to be
// dragged into the bar, a pop-up of the display mode and "Done". Return,
// Escape, Enter, Done or closing the window end customising with the mode
// chosen. Made and released by the toolbar; it is a child of the bar's
// parent and covers what lies below the bar.
//
// Main thread only.
class BWToolbarEditView : public BWView
{
    Q_OBJECT

public:
    // The panel's parts, by the index of their rectangles.
    enum PanelRect : size_t {
        Panel = 0,
        DefaultBox = 1,
        DoneButton = 2,
        FirstText = 3,
        SecondText = 4,
        Separator = 5,
        ModePopup = 6,
        ShowLabel = 7,
        Palette = 9,
        RectCount = 10
    };

    explicit BWToolbarEditView(BWToolbarView &toolbar);
    ~BWToolbarEditView() override;

    // Whether the panel covers the window of the widget.
    static bool isCustomizingOver(const QWidget *widget);

    BWToolbarView &toolbar() const { return m_toolbar; }
    BWToolbarMode displayMode() const { return m_displayMode; }
    void setMode(BWToolbarMode mode);
    // Ends customising with the mode chosen.
    void done();
    QPushButton *doneButton() const { return m_doneButton; }
    QPushButton *modePopup() const { return m_modePopup; }

    const std::vector<BWToolbarView::Tool> &tools() const { return m_tools; }
    const std::vector<BWToolbarView::Tool> &defaultTools() const { return m_defaultTools; }
    // The palette's tools, handed back for release as the panel goes.
    std::vector<BWToolbarView::Tool> takeTools();

    // Lays the panel out for its size when that changed; rectangles are in
    // the view's coordinates.
    void layoutPanel();
    QRectF panelRect(PanelRect index) const;
    // Where a palette or default tool is drawn, in the view's coordinates.
    QRectF paletteToolRect(size_t index) const;
    QRectF defaultToolRect(size_t index) const;
    // What a press at the point drags: a tool's GUID, the default set, or
    // nothing (empty).
    QString dragPayloadAt(QPointF point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The positions of a row of tools wrapped against the width; the widest
    // row's end and the row count.
    struct RowLayout {
        std::vector<QRectF> slots;
        double width = 0;
        size_t rows = 0;
    };
    RowLayout layoutRows(const std::vector<BWToolbarView::Tool> &tools, double left, double rowHeight,
                         double maxWidth) const;
    void placeInToolbarParent();
    QRectF toolPictureRect(const BWToolbarView::Tool &tool, const QRectF &slot, double top) const;
    void drawTools(QPainter &painter, const std::vector<BWToolbarView::Tool> &tools, const std::vector<QRectF> &slots,
                   QPointF origin, double top) const;
    QPixmap pictureOfDefaultSet() const;
    void startDrag(const QString &payload, const QPixmap &picture, QPointF hotSpot);
    double rowHeightOfDefaults() const;

    BWToolbarView &m_toolbar;
    QPushButton *m_doneButton;
    QPushButton *m_modePopup;
    QSize m_layoutSize;
    std::array<QRectF, RectCount> m_panelRects{};
    std::vector<BWToolbarView::Tool> m_tools;
    std::vector<BWToolbarView::Tool> m_defaultTools;
    RowLayout m_paletteLayout;
    RowLayout m_defaultLayout;
    BWToolbarMode m_displayMode;
    BWToolbarMode m_originalDisplayMode;
    QPointer<QWidget> m_observedWindow;
};
