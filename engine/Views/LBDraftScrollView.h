#pragma once

#include "BWView.h"

#include <cstdint>

class BWScroller;
class LBDocument;
class LBScrollClient;

// Posted when idle after the scroll bar or the wheel scrolled the text; the
// object is the document view.
extern const QString kScrollDoneNotification;  // "lmb.scrollDone"

// Parts of a scroll bar that a scroll request names.
enum class ScrollerPart : int32_t {
    NoPart = 0,
    DecrementPage = 1,
    Knob = 2,
    IncrementPage = 3,
    DecrementLine = 4,
    IncrementLine = 5,
    KnobSlot = 6,
};

// One axis of a text scroll view, in the engine's units for the axis
// (vertically the pane's scroll position, horizontally points).
struct ScrollState {
    BWScroller *scroller = nullptr;  // none when the axis has no scroll bar
    double currentPosition = -1.0;   // -1 until the engine reports a position
    double maxPosition = 0.0;        // vertically the farthest position, 0 when all shows
    double visiblePortion = 0.0;
    double knobFraction = 0.0;       // the knob proportion last shown
    double maxForKnob = 0.0;         // the maximum at which it was last taken fresh
};

// The container of a text view. Unlike a scroll area it never moves the text
// view: the engine scrolls the view's pane and reports each axis's position,
// maximum and visible extent, and the container turns its scroll bars, the
// wheel and drag auto-scrolling back into scroll requests to the engine,
// through the text view's LBScrollClient. Main thread only.
class LBDraftScrollView : public BWView
{
    Q_OBJECT

public:
    explicit LBDraftScrollView(QWidget *parent = nullptr);
    ~LBDraftScrollView() override;

    // Makes the scroll bars (the horizontal one only when asked) and lays out.
    void setup(bool withHorizontal);
    // Takes the view as its child, deleting the previous document view, and
    // lays out. A view that is an LBScrollClient receives the scroll requests.
    void setDocumentView(QWidget *view);
    QWidget *documentView() const { return m_documentView; }
    // Forgets the positions; the document's "lmb.docClosing" cuts the
    // container loose from the document and its view.
    void setDocument(LBDocument *document);
    LBDocument *document() const { return m_document; }
    bool drawLineAbove() const { return m_drawLineAbove; }
    void setDrawLineAbove(bool drawLineAbove);

    const ScrollState &state(bool vertical) const { return vertical ? m_verticalState : m_horizontalState; }
    double currentPosition(bool vertical) const { return state(vertical).currentPosition; }
    // The engine's report for an axis; a zero visible extent is ignored.
    void setScrollPosition(double position, double maximum, double visible, bool vertical);
    void resetKnobs();

    void scrollToHorizontal(double position, bool relative, bool redraw);
    void scrollToVertical(double position, bool relative, bool redraw);
    // Drag and key scrolling: parts 0 and 2 increment a line, 1 and 3
    // decrement one, 4 increments a page and 5 decrements one.
    void autoScroll(int32_t part, bool vertical);
    void handleVerticalScroll(ScrollerPart part);
    void handleHorizontalScroll(ScrollerPart part);

    void scrollLineDown();
    void scrollLineUp();
    void scrollPageDown();
    void scrollPageUp();
    void scrollToBeginningOfDocument();
    void scrollToEndOfDocument();

    void layoutView();
    // Redraws the document view and announces the scrolling of the axis.
    void redisplayDocument(bool vertical);
    // The square where the two scroll bars meet, bottom right.
    QRect cornerRect() const;
    void redrawCornerRect();
    // The width of a scroll bar, taken once from the style.
    static int scrollBarSize();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    ScrollState &mutableState(bool vertical) { return vertical ? m_verticalState : m_horizontalState; }
    BWScroller *makeScroller(Qt::Orientation orientation);
    void scrollerAction(BWScroller *scroller, int action);
    bool scrollState(ScrollState &state, double position);
    void moveVertically(double position);
    void scrollTo(bool vertical, double position, bool relative, bool redraw);
    void postScrollDone();
    LBScrollClient *client() const;

    LBDocument *m_document = nullptr;
    QWidget *m_documentView = nullptr;
    ScrollState m_horizontalState;
    ScrollState m_verticalState;
    bool m_drawLineAbove = false;
    bool m_scrollDonePending = false;
    double m_wheelLines = 0.0;  // the part of a line the wheel has moved, toward the start when positive
};
