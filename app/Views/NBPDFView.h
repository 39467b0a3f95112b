#pragma once

#include "BWPDFText.h"
#include "BWView.h"
#include "Views/NBMenuBar.h"
#include "Views/NBPDFGeometry.h"
#include "Views/NBScrollViewClient.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class BWPDFDocument;
class BWPDFPage;
class NBPDFNote;
class QMimeData;
class QPrinter;
class QScrollArea;

// The PDF zidir' own page view: it lays the pages of a document out itself,
// draws them, converts points between itself and the pages and makes its own
// text selections. Its groups: layout (NBPDFView_Layout.cpp), geometry and
// drawing (NBPDFView_Geometry.cpp, NBPDFView_Drawing.cpp), scrolling, page
// moves, zoom and menu actions (NBPDFView_Navigation.cpp), text selection and
// drag (NBPDFView_Selection.cpp), mouse and keys (NBPDFView_Events.cpp),
// find results and printing (NBPDFView_Print.cpp). Display mode, zoom,
// fitting and annotations are kept in the note and saved with it. Main
// thread only.
class NBPDFView : public BWView, public NBMenuTarget, public NBScrollViewClient
{
    Q_OBJECT

public:
    // Takes the note's settings and, unless the note's page is being
    // printed, its stored scroll position: the view stays hidden until that
    // position is restored after the document comes.
    explicit NBPDFView(NBPDFNote *note, QWidget *parent = nullptr);
    ~NBPDFView() override;

    // Takes the document, with zeroed page records, and restores a kept
    // scroll position 0.1 seconds later.
    void setDocument(std::shared_ptr<BWPDFDocument> document);
    const std::shared_ptr<BWPDFDocument> &document() const { return m_document; }
    NBPDFNote *note() const { return m_note; }
    uint64_t pageCount() const { return m_pagesInfo.size(); }
    // The page object of an index; none outside the document.
    const BWPDFPage *page(uint64_t index) const;

    // Layout state (the layout fills it).
    PDFPageInfo &pageInfo(uint64_t index) { return m_pagesInfo[index]; }
    const PDFPageInfo &pageInfo(uint64_t index) const { return m_pagesInfo[index]; }
    PDFDisplayMode displayMode() const { return m_displayMode; }
    void setDisplayModeValue(PDFDisplayMode mode) { m_displayMode = mode; }
    PDFDisplayMode effectiveMode() const { return m_effectiveMode; }
    void setEffectiveMode(PDFDisplayMode mode) { m_effectiveMode = mode; }
    const QSizeF &layoutSize() const { return m_layoutSize; }
    void setLayoutSize(const QSizeF &size) { m_layoutSize = size; }
    uint64_t soloPage() const { return m_soloPage; }
    void setSoloPage(uint64_t page) { m_soloPage = page; }
    double zoomValue() const { return m_zoomValue; }
    void setZoomValueField(double zoom) { m_zoomValue = zoom; }
    double effectiveZoom() const { return m_effectiveZoom; }
    void setEffectiveZoom(double zoom) { m_effectiveZoom = zoom; }
    bool autoScales() const { return m_autoScales; }
    void setAutoScalesField(bool autoScales) { m_autoScales = autoScales; }
    bool showAnnotations() const { return m_showAnnotations; }
    void setShowAnnotationsField(bool show) { m_showAnnotations = show; }
    std::vector<BWPDFSelection> &findResults() { return m_findResults; }

    // The settings the note keeps: each is stored in the note and saved;
    // mode, fitting and zoom lay the pages out again and keep the current
    // page in view. The zoom is held to 0.1 to 16 and turns fitting off.
    void setDisplayMode(PDFDisplayMode mode);
    void setAutoScales(bool autoScales);
    void setShowAnnotations(bool show);
    void setZoomValue(double zoom);
    // Keeps the selection and scrolls to it.
    void setCurrentSelection(std::optional<BWPDFSelection> selection);
    // The note, its document or a container of the note is locked.
    bool isLocked() const;

    // --- Layout ---
    // Places every page for the display mode and zoom in the scroll view's
    // content area (or the view's bounds) and sizes the view to hold them.
    void layoutPages();
    // The size of one row of pages at the current zoom (zoom 1 while
    // fitting), from the first page's media box; the gap goes to gap.
    QSizeF rowSizeForPage(double *gap) const;
    // The pages shown now: first index and count; count 0 for none.
    std::pair<uint64_t, uint64_t> rangeOfVisiblePages() const;
    void scrollByRow(bool down);
    // Remembers the page under a context click (a view point) as the context page.
    void recordContextClick(const QPointF &viewPoint);
    // A wheel over the pages: the scroll view scrolls them when they can
    // scroll, and the position is saved; false leaves the wheel to the page.
    bool scrollWheel(const QWheelEvent &event);
    // A scroll-bar run ended: the position is saved.
    void scrollWillBegin(QScrollBar *) override {}
    void scrollDidEnd(QScrollBar *) override { saveScrollPosition(); }

    // --- Find results and printing ---
    // A match of a find: marked in the find colour, the page view told.
    void didMatchString(BWPDFSelection selection);
    void clearFindResults();
    // Asks for a printer with the preferences' page layout and prints the document.
    void print();
    // Each page onto a sheet of its own (BWPDFDocument::printPages); false
    // without a document or when the printer cannot be drawn on.
    bool printTo(QPrinter &printer) const;

    // The menu actions of the PDF note's context menu items meant for this view.
    bool validateMenuItem(const QString &action, QAction *item) override;
    void performAction(const QString &action, QAction *item) override;

    // --- Geometry ---
    QRectF mediaBoxForPage(uint64_t index) const;
    bool showsOnePageColumn() const { return ShowsOnePageColumn(m_effectiveMode); }
    bool showsContinuousPages() const { return ShowsContinuousPages(m_effectiveMode); }
    uint64_t currentPageIndex() const;
    void setEffectiveZoomForSize(const QSizeF &pageSize);
    void positionSolePage(PDFPageInfo &info) const;
    int32_t rotationForPage(uint64_t index);
    QPointF convertPointToPage(const QPointF &viewPoint, uint64_t index, QPointF *characterPoint = nullptr);
    QPointF convertPointFromPage(const QPointF &pagePoint, uint64_t index);
    QPointF convertCharPoint(int32_t characterIndex, uint64_t index, bool rightEdge);

    // --- Drawing ---
    // Draws one page at its pageRect, with the shadow under its white fill.
    void drawPage(uint64_t index, bool withShadow, QPainter &painter);

    // --- Scrolling, page moves and zoom ---
    QScrollArea *scrollView() const;
    // The part of the view the scroll view shows; empty without one.
    QRectF visibleRect() const;
    bool canScroll() const;
    void scrollToPage(uint64_t index);
    void scrollToPrevPosition(const QPointF &position);
    void saveScrollPosition();
    void saveScrollPositionCore();
    void jumpToSelection();
    void copy();
    void moveToNextPage();
    void moveToPreviousPage();
    void zoomIn();
    void zoomOut();
    void setActualSize();
    // Whether a menu action of this view is enabled now, and its check mark.
    enum class Action { copy, moveToNextPage, moveToPreviousPage, zoomIn, zoomOut, setActualSize, autoResize,
                        showAnnotations, setPdfMode };
    struct ActionState
    {
        bool enabled = true;
        std::optional<bool> checked;  // none: left as it is
    };
    ActionState validateAction(Action action, PDFDisplayMode itemMode = PDFDisplayMode::singlePage) const;
    void scrollPoint(const QPointF &point);

    // --- Text selection and drag ---
    PDFSelectionPoint infoFromViewPoint(const QPointF &viewPoint, bool rawPoints);
    int32_t characterAtPoint(const PDFSelectionPoint &info, uint64_t index) const;
    void setWordRange(PDFSelectionPoint &info, uint64_t index);
    bool shouldSwapAnchor(const PDFSelectionPoint &click, const QPointF &clickPoint, uint64_t index);
    bool canStartDrag(const QPointF &viewPoint, uint64_t index) const;
    bool selectionChanged(const std::optional<BWPDFSelection> &selection) const;
    void setCurrentSelectionCore(std::optional<BWPDFSelection> selection);
    const std::optional<BWPDFSelection> &currentSelection() const { return m_currentSelection; }
    bool copyToPasteboard(QMimeData &pasteboard) const;
    QPointF selectionStartPoint(int64_t pageIndex);
    // Starts dragging the selected text from the kept mouse-down (none: no
    // drag); the drag owns its pasteboard. The mouse-down that may start a
    // drag keeps its point and fires this after a pause.
    void startExternalDrag();
    void setDragEvent(std::optional<QPointF> mouseDown) { m_dragEvent = mouseDown; }
    PDFSelectionPoint &anchorInfo() { return m_anchorInfo; }
    PDFSelectionPoint &stopInfo() { return m_stopInfo; }
    int64_t contextPage() const { return m_contextPage; }
    void setContextPage(int64_t page) { m_contextPage = page; }
    // The selection from the anchor to the stop (word by word in word units).
    std::optional<BWPDFSelection> selectionFromAnchorToStop() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum class SelectionUnit { characters, words };

    void press(QMouseEvent *event, int clickCount);
    // The mouse event at the same place, for the page view.
    void passToPageView(QMouseEvent *event);
    void extendSelection(const QPointF &viewPoint);
    void scrollTimerFired();
    void stopMouseTimers();
    void scrollVisibleBy(const QPointF &delta);
    void moveVertically(bool down);
    void moveHorizontally(bool right);
    void scrollPage(bool down);
    void moveToBeginningOfDocument();
    void moveToEndOfDocument();
    // Lays the pages out and brings the page that was current back into view.
    void relayoutKeepingPage();
    void observeBackgroundPreference();

    PDFPageGeometry geometry(uint64_t index);
    void saveNote();
    void zoomTo(double zoom, bool announce);
    void moveToContinuousPage(uint64_t index);
    void cancelDelayedCalls();
    void callLater(int milliseconds, std::function<void()> call);

    std::shared_ptr<BWPDFDocument> m_document;
    std::vector<std::unique_ptr<BWPDFPage>> m_pages;
    NBPDFNote *m_note;
    std::vector<PDFPageInfo> m_pagesInfo;
    PDFDisplayMode m_displayMode = PDFDisplayMode::singlePageContinuous;
    PDFDisplayMode m_effectiveMode = PDFDisplayMode::singlePageContinuous;
    QSizeF m_layoutSize;
    uint64_t m_soloPage = 0;
    double m_zoomValue = 1.0;
    double m_effectiveZoom = 1.0;
    bool m_autoScales = false;
    bool m_showAnnotations = true;

    std::optional<BWPDFSelection> m_currentSelection;
    std::vector<BWPDFSelection> m_findResults;
    PDFSelectionPoint m_anchorInfo;
    PDFSelectionPoint m_stopInfo;
    int64_t m_contextPage = -1;
    std::optional<QPointF> m_dragEvent;
    QPointF m_scrollPosition;
    SelectionUnit m_selectionUnit = SelectionUnit::characters;
    bool m_mouseDownReceived = false;
    QTimer m_dragStartTimer;
    QTimer m_autoScrollTimer;
    QPointF m_lastDragPoint;
    QElapsedTimer m_lastPress;
    // A wheel is being handed to the scroll view (which may hand it back up).
    bool m_scrollWheeling = false;
    QPointF m_lastPressPoint;
    bool m_observing = false;

    uint64_t m_scrollRetryCount = 0;
    uint64_t m_jumpRetryCount = 0;
    // The delayed calls of this view (the 0.5-second save and the retries);
    // a new save cancels them all.
    std::vector<QPointer<QTimer>> m_delayedCalls;
};
