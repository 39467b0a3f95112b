#pragma once

#include "BWPDFText.h"
#include "BWView.h"
#include "Views/NBPDFGeometry.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BWPDFDocument;
class BWPDFPage;
class NBPDFNote;
class QMimeData;
class QScrollArea;
class QTimer;

// The PDF zidir' own page view: it lays the pages of a document out itself,
// draws them, converts points between itself and the pages and makes its own
// text selections. Its groups: geometry and drawing (NBPDFView_Geometry.cpp,
// NBPDFView_Drawing.cpp), scrolling, page moves and zoom
// (NBPDFView_Navigation.cpp), text selection and drag
// (NBPDFView_Selection.cpp). Laying the pages out, mouse and key handling
// and printing arrive with the PDF note view; until then the layout fields are
// set through the accessors below. Main thread only.
class NBPDFView : public BWView
{
    Q_OBJECT

public:
    explicit NBPDFView(NBPDFNote *note, QWidget *parent = nullptr);
    ~NBPDFView() override;

    // Takes the document, with zeroed page records.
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

    // Lays the pages out again. Waits for the PDF note view's layout: until it
    // comes, the effective zoom follows the settings and the view redraws.
    void layoutPages();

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

private:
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

    uint64_t m_scrollRetryCount = 0;
    uint64_t m_jumpRetryCount = 0;
    // The delayed calls of this view (the 0.5-second save and the retries);
    // a new save cancels them all.
    std::vector<QPointer<QTimer>> m_delayedCalls;
};
