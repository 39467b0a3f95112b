#pragma once

#include "BWView.h"
#include "LBFlashAnimation.h"
#include "LBScrollClient.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

class LBDocument;
class LBPaneEditor;
class LBViewService;
class QDrag;
class QMenu;
struct DocRange;
struct LumaretDoc;
struct Pane;

// The commands the text view answers: the standard text commands that keys
// and input methods send, each turned into an engine operation.
enum class LBDraftCommand {
    moveDown, moveDownAndModifySelection,
    moveLeft, moveLeftAndModifySelection,
    moveRight, moveRightAndModifySelection,
    moveUp, moveUpAndModifySelection,
    moveWordLeft, moveWordLeftAndModifySelection,
    moveWordRight, moveWordRightAndModifySelection,
    moveToBeginningOfLine, moveToBeginningOfLineAndModifySelection,
    moveToEndOfLine, moveToEndOfLineAndModifySelection,
    moveToBeginningOfParagraph, moveToBeginningOfParagraphAndModifySelection,
    moveToEndOfParagraph, moveToEndOfParagraphAndModifySelection,
    moveToBeginningOfDocument, moveToBeginningOfDocumentAndModifySelection,
    moveToEndOfDocument, moveToEndOfDocumentAndModifySelection,
    scrollToBeginningOfDocument, scrollToEndOfDocument,
    pageDown, pageUp, scrollPageDown, scrollPageUp,
    pageDownAndModifySelection, pageUpAndModifySelection,
    centerSelectionInVisibleArea,
    deleteBackward, deleteForward, deleteWordBackward, deleteWordForward,
    deleteToBeginningOfLine, deleteToEndOfLine, deleteToBeginningOfParagraph, deleteToEndOfParagraph,
    insertNewline, insertLineBreak, insertTab, insertBacktab, insertTabIgnoringFieldEditor,
    changeCaseOfLetter, selectAll, copy, cut, paste,
};

// The engine's text view: shows one pane of one document, is the input
// method's client (the composition lives in the document as its selected
// text), turns keys, input, the mouse and commands into operations of its
// pane's editor and flashes the selection. It knows nothing of notebooks: it
// asks its view service. The host makes it, sets its document and view
// service, and has it adopt a pane of the document (the pane's hostView is
// the view). Main thread only.
class LBDraftView : public BWView, public LBScrollClient, public LBFlashClient
{
    Q_OBJECT

public:
    explicit LBDraftView(QWidget *parent = nullptr);
    ~LBDraftView() override;

    // Set-up and accessors.
    void setDocument(LBDocument *document);
    LBDocument *document() const { return m_document; }
    LumaretDoc *lumaretDoc() const { return m_lumaretDoc; }
    void setViewService(LBViewService *service) { m_viewService = service; }
    LBViewService *viewService() const { return m_viewService; }
    // Gives the view a pane of its document (SetupPane: the document's pane
    // without a view, else a new one) and makes the editor of that pane.
    // False when the document has no room for another pane.
    bool adoptPane();
    // The pane that shows the view; null while none does.
    Pane *pane() const;
    // The editor of the view's pane, through which keys, input, the mouse and
    // commands act on it; null while no pane shows the view. A pane freed
    // before the view's moves the view's pane down a place: the view then
    // makes the editor of its pane there.
    LBPaneEditor *editor();
    bool initialClick() const { return m_initialClick; }
    void setInitialClick(bool initialClick) { m_initialClick = initialClick; }
    int32_t selectionType() const { return m_selectionType; }
    void setSelectionType(int32_t type) { m_selectionType = type; }
    int32_t zoomType() const { return m_zoomType; }
    void setZoomType(int32_t type) { m_zoomType = type; }
    double zoomValue() const { return m_zoomValue; }
    // Pixels per point: the screen's logical resolution over 72 (1 on a
    // 72-dpi screen) under the zoom. The engine lays out and locates in
    // points; the view draws, takes the mouse and reports rectangles in pixels.
    // A host that draws its own canvas at another scale answers that scale.
    virtual double pointScale() const;
    // The view's rectangle in points, as the engine's host reports it.
    QRectF pointRect() const;
    QPointF toPoints(const QPointF &pixels) const;
    QRectF toPixels(const QRectF &points) const;
    QPointF rulePosition() const { return m_rulePosition; }
    // Moves the ruler's drag guide; (NaN, NaN) hides it.
    void setRulePosition(const QPointF &position);
    // A press, drag or drag start is being handled.
    bool selectionInProgress() const;
    bool columnResizeInProgress() const;

    // Hooks a subclass overrides; the base does what each says.
    virtual void drawSetup(QPainter &painter, const QRectF &rect);  // nothing
    virtual void setScrollLimits();                                 // nothing
    virtual void fixZoomValue(double) {}
    virtual void setZoomValue(double) {}
    // Whether a resize throws the laid-out lines away: the text fits the view.
    virtual bool shouldTrashOnResize() const;

    // Notification handlers.
    void activate();
    void deactivate();
    void shutDown();
    void forceCursorChange();
    void horizontalScrolling();

    // Text input.
    bool hasMarkedText() const { return m_markedText.has_value(); }
    QString markedText() const { return m_markedText.value_or(QString()); }
    // (markedTextCp, length) of the composition; (-1, 0) without one.
    std::pair<int32_t, int32_t> markedRange() const;
    // The pane's selection as first cp and length.
    std::pair<int32_t, int32_t> selectedRange() const;
    // Shows the composition in the document, selected, in place of the last
    // one (or of the selection when none is open).
    void setMarkedText(const QString &text);
    void unmarkText();
    // Types the text over the composition or the selection.
    void insertText(const QString &text);
    // Ends the composition, deleting its text, and tells the input method.
    void shutDownTextInput();
    // Scrolls the selection start into view and answers the selection's rectangle.
    QRectF selectionAnchorRect();
    // The caret's rectangle in view pixels: zero width at the selection
    // start, after the last character of a line when the caret shows there.
    QRectF caretRect() const;
    // The rectangle in view pixels of the text from first to limit on its
    // first line (on all its laid-out lines with wholeRange); a caret's, with
    // no width, when the range is empty.
    QRectF textRect(int32_t first, int32_t limit, bool wholeRange) const;

    // Commands: the standard text commands; nothing while the document is locked.
    void doCommand(LBDraftCommand command);

public Q_SLOTS:
    // The Edit menu's clipboard commands, which the window sends to the focused view.
    void copy();
    void cut();
    void paste();

public:
    void cancelOperation();

    // LBScrollClient: the engine scrolls this view's pane.
    void scrollDraft(int32_t position, int32_t unit, bool vertical) override;

    // The flash of the selection.
    void flashSelection();
    void flashProgress(double progress) override;
    QRectF flashRect() const { return m_flashRect; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Column drags (LBDraftView_ColumnDrag.cpp): a block of table columns
    // dragged by its header (points; the image of the block at rect) takes the
    // place of the columns whose middles it passes; the drag ends with the
    // mouse-up, and Escape puts the columns back in one step.
    void startColumnDrag(const QPointF &point, const QRectF &rect, const QImage &image);
    void continueColumnDrag(double x);
    void endColumnDrag();
    void cancelColumnDrag();

    // Context menus (LBDraftView_Menus.cpp). The menu of a right click at the
    // point (view pixels): the paragraph's beside a line, the picture's on a
    // picture, else the text's, each a copy of the view service's with the
    // engine's items added; the view keeps it until the next one. Null for none.
    QMenu *menuForEvent(const QPointF &point);
    // The spelling items' commands on the word the menu was made for.
    void correctBadWord(const QString &word);
    void ignoreWord();
    void learnWord(const QString &word);
    void unlearnWord(const QString &word);

protected:
    // Adds the engine's items to the text menu: spelling, the character's code,
    // the knots at the word's start and the table commands. A host adds its own.
    virtual void modifyTextMenu(QMenu &menu, const DocRange &wordRange, Pane *pane, bool spellError);
    virtual void modifyPictureMenu(QMenu &, const DocRange &, Pane *) {}
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Runs a drag of the view's selection to its end, answering what the
    // destination did.
    virtual Qt::DropAction runDrag(QDrag &drag);
    // A drop target for text, links and pictures (LBDraftView_Drag.cpp).
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool) override { return false; }
    void inputMethodEvent(QInputMethodEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool isLocked() const;
    // Gives the pane the view's point scale; a new scale lays the lines out anew.
    void syncPointScale();
    bool isFirstResponder() const;
    void observeWindow();
    void invalidateDragRule();
    // Keys (LBDraftView_Keys.cpp).
    void handleKeyPress(QKeyEvent *event);
    bool performBinding(QKeyEvent *event, bool standardKeys);
    void interpretKeyEvent(QKeyEvent *event);
    void performSelectionKey(int32_t key, uint32_t forcedModifiers);
    void movementKey(QKeyEvent *event);
    void pageKey(QKeyEvent *event, bool down);
    // Text input (LBDraftView_Input.cpp).
    void replaceMarkedRange(int32_t first, int32_t limit, const QString &text, bool typed);
    // Takes the composition's text out of the document, leaving the caret at its anchor.
    void removeMarkedText();
    // Ends the composition, taking its text out where the document allows.
    void discardMarkedText();
    // Mouse (LBDraftView_Mouse.cpp).
    void mouseDown(QMouseEvent *event, int clickCount);
    // Whether a press comes soon enough after the last one, and near enough, to
    // add to its clicks.
    bool followsLastPress(const QMouseEvent &event) const;
    void startMouseSelection(const QPointF &point, Qt::KeyboardModifiers modifiers);
    // The drag's point again while it stays outside the view.
    void autoScrollSelection();
    void tableHovering();
    void setBlockBlink(bool block);
    // Tells assistive technology where the caret went after an event.
    void noteAccessibleCursor();
    // Drags (LBDraftView_Drag.cpp).
    // Whether a press at the point (points) grabs the selection for a drag:
    // on its text, or on the header of a selected column block that leaves
    // other columns to pass.
    bool canStartDrag(const QPointF &point) const;
    // Drags the selection out, held pressed long enough.
    void startExternalDrag();
    // The image of the selection in the rectangle (points), drawn at the scale.
    QImage dragImage(const QRectF &rect, double scale) const;
    // What a drop at the event's point would do; moves the drop mark there.
    Qt::DropAction dragOperation(const QDropEvent &event);
    // Moves the pane's drop mark to the cp (0: none), redrawing both places.
    void setDragMark(int32_t cp);
    void postDragStatus(bool drag);
    // Drops the text dragged from a text view at the mark: moved within its
    // own document, else copied.
    void dropFromLumaret(Qt::DropAction action);
    // Menus (LBDraftView_Menus.cpp).
    // Selects what a right click at the cp acts on and answers its range.
    DocRange selectForContext(int32_t cp, bool spellError);
    void modifyContextMenu(QMenu &menu);
    // Flash (LBDraftView_Flash.cpp).
    QRectF selectionImageRect() const;
    void drawFlash(QPainter &painter);

    LBDocument *m_document = nullptr;
    LumaretDoc *m_lumaretDoc = nullptr;
    std::unique_ptr<LBPaneEditor> m_editor;
    LBViewService *m_viewService = nullptr;
    std::optional<QString> m_markedText;
    int32_t m_markedTextCp = -1;
    double m_zoomValue = 1.0;
    int32_t m_zoomType = 0;
    QPointF m_rulePosition{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    QRectF m_flashRect;
    double m_flashProgress = 0.0;
    bool m_accessibilityRegistered = false;
    // A press that may become a drag: where and with which modifiers.
    struct PendingPress
    {
        QPointF point;
        Qt::KeyboardModifiers modifiers;
    };
    std::optional<PendingPress> m_dragEvent;
    QTimer m_dragStartTimer;
    int32_t m_selectionType = 0;
    // Clicks are counted from the presses: Qt's double-click event does not
    // come when the press moved the view (a note brought to the front).
    QElapsedTimer m_lastPressTime;
    QPointF m_lastPressPoint;  // global
    int m_clickCount = 0;
    bool m_initialClick = false;
    bool m_tableHover = false;
    QTimer m_tableHoverTimer;
    // A drag held still outside the view keeps selecting and scrolling.
    QTimer m_autoScrollTimer;
    QPointF m_dragPoint;  // the drag's last point, in points
    std::unique_ptr<QMenu> m_contextMenu;
    struct ColumnDrag
    {
        QImage image;
        QRectF rect;         // where the image is drawn, in points
        double dragOffset;   // the mouse's x less the image's left
        double previousX;
        uint32_t undoID;
        bool moved;  // whether a step of the drag rearranged the columns
    };
    std::optional<ColumnDrag> m_columnDrag;
    // The pasteboard data type (PasteboardCategory) of the drag over the view; 0 none.
    int32_t m_dragDataType = 0;
};
