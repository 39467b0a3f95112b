#pragma once

#include "document/LumaretDoc.h"

#include <QCursor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

struct Molecule;
struct PointLocator;
class QPainter;

// Format domains: what a format change applies to.
inline constexpr int32_t kDomainList = 0;
inline constexpr int32_t kDomainParagraph = 5;
inline constexpr int32_t kDomainPicture = 6;
inline constexpr int32_t kDomainTable = 8;
inline constexpr int32_t kDomainCharacter = 9;
inline constexpr int32_t kDomainNone = 12;

// Notifications of the document.
extern const QString kDocClosingNotification;        // "lmb.docClosing"
extern const QString kSelectionChangeNotification;   // "lmb.selectionChange"
extern const QString kRedrawNotification;            // "lmb.redraw"
extern const QString kStylePropChangeNotification;   // "lmb.stylePropChange"

// What the selection holds (LBDocument::selectionMask).
inline constexpr uint32_t kMaskEditable = 0x0001;
inline constexpr uint32_t kMaskLocked = 0x0004;
inline constexpr uint32_t kMaskAtKnot = 0x0080;
inline constexpr uint32_t kMaskInsertionPoint = 0x0100;
inline constexpr uint32_t kMaskRange = 0x0200;
inline constexpr uint32_t kMaskPicture = 0x0400;
inline constexpr uint32_t kMaskTable = 0x0800;
inline constexpr uint32_t kMaskColumnBlock = 0x1000;
inline constexpr uint32_t kMaskInList = 0x2000;
inline constexpr uint32_t kMaskLineEditor = 0x4000;
inline constexpr uint32_t kMaskInLink = 0x8000;

// The mouse cursors of a pane.
enum class LBCursor {
    NoCursor,  // no pane, or the toolbar is being customised over the view
    Arrow,
    IBeam,
    PointingHand,
    ResizeLeftRight,
    StartOfLine,
    EndOfLine,
    Brush,
};

// The cursor's image: Qt's shapes, and small drawn images for the start- and
// end-of-line and format brush cursors.
QCursor CursorImage(LBCursor cursor);


// The object through which the views, the inspector and the notebook use one
// engine document of a note. It owns the engine document, keeps its lock,
// loading and change state, and offers the engine's operations. Subclasses
// override the hooks (documentWillChange...). Main thread only.
//
// Property dictionaries carry flags as bool, integers and measures (EMU) as
// int, colours as the 32-bit value of their Kolor, texts as strings and the
// font as a QFont. A key that is left out states a mixed value.
class LBDocument
{
public:
    // A new document, loading, with an empty body; null when the engine
    // document cannot be made.
    static std::unique_ptr<LBDocument> create();
    virtual ~LBDocument();
    LBDocument(const LBDocument &) = delete;
    LBDocument &operator=(const LBDocument &) = delete;

    LumaretDoc *lumaretDoc() const { return m_lumaretDoc; }

    // State.
    bool isDirty() const;
    virtual bool isLocked() const { return m_locked; }
    void setLocked(bool locked);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }
    bool everEdited() const { return m_everEdited; }
    bool isClosing() const { return m_closing; }
    bool suppressUndo() const { return m_suppressUndo; }
    void setSuppressUndo(bool suppress) { m_suppressUndo = suppress; }
    bool blockChanges() const { return m_blockChanges; }
    void setBlockChanges(bool block) { m_blockChanges = block; }
    int32_t userLength() const;
    int32_t totalLength() const;
    void setActive(bool active);
    // The application became active or resigned.
    void activate() { redrawSelection(); }
    void deactivate() { redrawSelection(); }
    void selectionChanged();

    // Hooks for subclasses.
    virtual void documentWillChange();
    virtual void documentDidChange();
    virtual void documentWillClose();
    virtual uint32_t newUndoID();

    // Replaces the found text (every match with all) by the replacement of the
    // last find, matching its case when the find ignores case; with findAgain
    // a single replacement goes on to the next (previous) match. Answers
    // whether that find succeeded (yes without findAgain, and for all).
    bool replace(bool all, bool findAgain, bool forward, bool setUndo);

    // Properties: getters of the selection's formatting.
    std::optional<QVariantMap> characterProperties(Pane *pane, bool wholeSpan);
    std::optional<QVariantMap> paragraphProperties(Pane *pane, bool wholeSpan, bool headerTabs);

    // Appliers: one format key and its value to the selection.
    void applyCharacterFormat(const QString &key, const QVariant &value);
    void applyParagraphFormat(const QString &key, const QVariant &value);

    // Sets the widths of the selected columns of an auto-fitting table; the
    // width may come back changed.
    void changeAutoSizeWidth(int32_t *width);

    // Whether a change of the atom in the domain begins a new undo step; a run
    // of changes to the same property, domain and selection is one step.
    bool setUndoIDForProperty(int32_t atomId, int32_t domain);
    void notifyStyleForDomain(int32_t domain);

    // Selection and display: the views' interface to the current pane's
    // selection (mouse selections, movement keys, what the selection holds)
    // and to drawing, focusing, scrolling and cursors of panes. A view is the
    // opaque hostView of its pane. Main thread only.

    // Engine modifier bits of Qt's modifiers: Ctrl is command, Alt option,
    // Meta control, Shift shift, the keypad flag numeric pad.
    static uint32_t convertModifiers(Qt::KeyboardModifiers modifiers);
    // The movement key and the engine modifier bits of a key press; false for
    // a key that does not move the selection.
    static bool movementForKey(int qtKey, Qt::KeyboardModifiers modifiers, int32_t *key,
                               uint32_t *bits);
    // What the selection holds (kMask... bits); 0 while loading, 4 when locked.
    uint32_t selectionMask();
    // first cp and length; (kNoCp, 0) for a frame selection.
    std::pair<int32_t, int32_t> selectionRange();
    void setSelection(int32_t firstCp, int32_t length);
    // Brings the selection into view and flashes it; with option held the
    // pane's last insertion point is selected first.
    void showSelection(bool optionHeld);
    void startSelection(const QPointF &point, void *view, int32_t selectionType,
                        Qt::KeyboardModifiers modifiers);
    // One step of the mouse selection; the status text of a column resize.
    QString continueSelection(const QPointF &point);
    void endSelection();
    bool selectionBegun() const { return m_selectionBegun; }
    // Moves the selection by a movement key (0 to 7); forcedModifiers 0 takes
    // the bits from the event's modifiers.
    void performSelectionKey(int32_t key, uint32_t forcedModifiers, void *view,
                             Qt::KeyboardModifiers eventModifiers);

    Pane *paneForView(void *view) const;
    Pane *currentPane() const;
    void *currentPaneView() const;
    void closeAllPanes();
    void focusView(void *view);
    void focusPane(uint32_t index);
    void unfocusView(void *view);
    float leftPaneEdge(void *view) const;
    // Hooks of the document subclass.
    virtual int32_t paneForDisplayMode(int32_t mode);
    virtual void scrollByPage(bool down, void *view);
    virtual void setDisplayMode(int32_t, void *) {}
    virtual void selectPane(int32_t) {}
    virtual void *createAnnotationPaneForRange(int32_t, int32_t) { return nullptr; }
    virtual int32_t createPane(void *, bool) { return -1; }

    int32_t draftWidth(void *view);
    bool draftFitsToWindow(void *view) const;
    double maxDraftWidth() const;
    std::pair<int32_t, int32_t> paneRange(void *view) const;
    int32_t draftCpExtent(void *view, int32_t startCp);
    // The display lines a scroll of delta points moves, 1 to 40.
    int32_t lineCountForDelta(double delta, void *view);

    void trashDisplay(void *view);
    void blinkInsertionPoint();
    void hideInsertionPoint();
    bool showingMarks() const;
    void toggleShowMarks();
    bool showingBounds() const;
    void toggleShowBounds();
    void scrollDraft(void *view, int32_t position, int32_t unit, bool vertical);
    // Draws the lines of the view's pane that meet the rectangle (view
    // coordinates, points) with the painter, whose transform is the view's.
    void drawView(void *view, const QRectF &clip, QPainter *painter);
    // The cursor for a point of the view; the locator gets the located point.
    LBCursor cursorForPoint(const QPointF &point, void *view, PointLocator *locator);

protected:
    LBDocument() = default;
    virtual bool init();

private:
    void redrawSelection();
    void applyMolecule(const Molecule *molecule, int32_t atomId, int32_t domain, int32_t propType,
                       int32_t defaultDescriptor);
    void applyNormalFont(const Molecule *molecule);
    void replaceMatch(const QString &replacement, bool all);

    LumaretDoc *m_lumaretDoc = nullptr;
    uint32_t m_undoID = 0;
    int32_t m_undoDomain = kDomainNone;
    int32_t m_undoProperty = 0;
    uint64_t m_undoFrameIndex = 0xFFFFFFFF;
    int32_t m_undoStartCp = -1;
    int32_t m_undoLimitCp = -1;
    bool m_suppressUndo = false;
    bool m_blockChanges = false;
    bool m_locked = false;
    bool m_everEdited = false;
    bool m_loading = true;
    bool m_closing = false;
    int32_t m_replaceCount = 0;
    bool m_selectionBegun = false;
};

// The property type of a format domain; "Unknown domain" gives characters.
int32_t MapPropertyDomain(int32_t domain);
