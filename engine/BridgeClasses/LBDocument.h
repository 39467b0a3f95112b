#pragma once

#include "document/LumaretDoc.h"

#include <QSize>
#include <QCursor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>

enum UndoAction : int32_t;
enum UndoDescriptor : int32_t;
#include <memory>
#include <optional>
#include <vector>
#include <utility>

class BWUndoManager;
struct Molecule;
class LBBackgroundOperation;
class LBOperationQueue;
class LBSpellChecker;
class QObject;
class QThreadPool;
enum class LBOperationKind;
struct FormatLineState;
class LumaretObject;
class LumaretPasteboard;
class QFont;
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

// The property indexes of what the selection holds (selectionMaskCore): its
// first character's, its paragraph's and chapter's, the selected table's and
// the enclosing list's; kNoIndex where it holds none.
struct LBSelectionProperties
{
    uint32_t character;
    uint32_t paragraph;
    uint32_t chapter;
    uint32_t table;
    uint32_t list;
};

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
    // The undo manager this document's edits are recorded with: its notebook's.
    BWUndoManager *undoManager() const;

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

    // Edit group: typing, deleting, tabs, case and baseline. Each command runs
    // between the will-change and did-change notices and is one undo step.
    // Inserts text over the selection: each carriage return (with a line feed
    // after it or not) becomes a paragraph mark; with checkControl control
    // characters become spaces. Answers whether the last piece went in.
    bool insert(const QString &text, bool typed, bool checkControl);
    // Deletes the selection or a character (word) before or after the caret;
    // a cell block loses its columns unless structure is preserved.
    bool deleteForward(bool forward, bool byWord, bool preserveStructure);
    // Deletes to the paragraph's (or the display line's) start or end.
    bool deleteForward(bool forward, bool byParagraph);
    // The Tab key (backTab for Shift-Tab), and the tab that ignores field editing.
    void insertOrObeyTab(bool backTab);
    void insertOrObeyForcedTab(bool backTab);
    // Cycles the selection through lower, upper, title and sentence case.
    void changeCase();
    // Raises (direction > 0), lowers (< 0) or resets (0) the baseline; a
    // default step of 0 steps by a quarter of the font size.
    void changeBaseline(int64_t direction, int32_t defaultStep);
    // Hooks of the text note.
    virtual void handleFkey(uint64_t keyCode, uint64_t modifiers);
    virtual void setLastUndoName(int32_t nameCode);
    virtual bool autoCreateList();
    // Return typed in a list or table knot; answers whether the caller goes on
    // inserting the paragraph mark, with a backup code (1 or 2) in backup.
    bool insertOrChangeLevel(const DocRange &knotRange, uint32_t knotType, int32_t *backup);

    // Edit group: check boxes, dividers, links, bookmarks, pictures, kink actions.
    void insertCheckbox();
    void insertDivider(int32_t kind, bool magic);
    void insertLink(const QString &url, const std::optional<QString> &display);
    void createBookmark(const QString &name);
    void updateBookmark(const QString &name, int32_t cp);
    uint64_t pictureCount() const;
    // Every picture entry's image in table order (null for an entry without one).
    std::vector<LumaretObject *> pictures() const;
    LumaretObject *pictureForIndex(uint64_t index) const;
    uint32_t addPicture(LumaretObject *image);
    void addAndInsertPicture(LumaretObject *image);
    void insertPictureWithIndex(uint32_t index);
    // The kinks of the line a context menu opens on; a menu item's tag is the
    // index of its kink here.
    struct KinkInfo
    {
        int32_t cp;
        uint32_t charIndex;
        int32_t lineKink;
    };
    void saveKinkInfo(const FormatLineState &line);
    const std::vector<KinkInfo> &kinkInfos() const { return m_kinkInfos; }
    void executeSpecial(int tag);
    void copyLink(int tag);
    void openLinkFile(int tag);
    void deactivateLink(int tag);

    // Edit group: copy, cut and paste (LBDocument_Copy.cpp, LBDocument_Paste.cpp;
    // the engine's clipboard is LBClipboard.h).
    // Copies the selection into a new global clip document and onto the copy
    // pasteboard in its flavours; answers whether anything was copied.
    bool copySelection();
    // Copies the selection onto the given pasteboard only: the global clip
    // document and the clipboard counter stay as they were. Answers the clip
    // document the copy made, or null.
    LumaretDocPtr copyToPasteboard(LumaretPasteboard *pasteboard);
    // Copies, then deletes the selection when something was copied.
    void cut();
    // Pastes what the pasteboard (null: the general one) offers into the
    // selection; nothing while the document is locked.
    virtual void paste(LumaretPasteboard *pasteboard, bool matchStyle);
    // Pastes the clip document's body into the selection as one undo step
    // "Paste"; answers whether anything was pasted.
    bool pasteInternal(LumaretDoc *clip, bool matchStyle);

    // Edit group: lists, indents, renumbering, sorting and the Normal font.
    void insertList(const PropertyRecord *list);
    void convertList();
    void changeListIndent(bool deeper);
    // The list record that a typed list character ("*", "-", "#", "1") starts.
    virtual void getDefaultProps(PropertyRecord *record, char16_t listCharacter);
    bool handleListTab(bool backTab);
    // 0 to the list's top, 1 up one paragraph, 2 down one, 3 to the bottom.
    void moveInList(int32_t option);
    void selectList();
    void renumber();
    // Sorts with the options word of sort/sort.h (one byte a flag).
    void sortWithOptions(uint64_t options);
    void changeParaIndent(bool increase);

    // Tables: the table commands (LBDocument_Tables.cpp) and the table format
    // getters and applier (LBDocument_TableFormat.cpp).
    // Whether the selection (not a picture) starts in a table; its range to range.
    bool isTableSelected(Pane *pane, DocRange *range);
    void insertNewTableRows(uint64_t rows, uint64_t columns, int32_t width);
    // Text to a table, or the table at the selection back to text.
    void convertTable();
    void fitColumns(bool flag);
    void insertTableDelimiter(bool after);
    void insertInTable(bool rows, bool after);
    void deleteInTable(bool rows);
    void addRow();
    void checkboxTableColumns();
    void selectTable();
    void selectTableColumns();
    void selectTableRows();
    std::optional<QVariantMap> tableProperties(Pane *pane);
    void applyTableFormat(const QString &key, const QVariant &value);
    int32_t colorApplication() const { return m_colorApplication; }

private:
    void changeTableRows(const KnotInfo &table, int32_t rows);
    int32_t m_colorApplication = 0;  // how a cell colour is applied: the scope of ChangeCellColor

public:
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
    // The mask, and with a record the property indexes of the selection.
    uint32_t selectionMaskCore(LBSelectionProperties *properties);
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
    // The farthest first line of the view's pane: the one from which the
    // text's last line rests at the view's bottom (0 when all of it shows).
    int32_t draftScrollLimit(void *view);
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
    LBDocument();
    virtual bool init();

private:
    void redrawSelection();
    void applyMolecule(const Molecule *molecule, int32_t atomId, int32_t domain, int32_t propType,
                       int32_t defaultDescriptor);
    void applyNormalFont(const QFont &font);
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

    // ---- The document's structure, its background operations and spelling
    // hooks, and the formats of borders, pictures, lists and tabs ----
public:
    // Follows the application's activation; the links are up to date.
    void awake();
    // The paper in points, and the printable part of it in EMU.
    QSize paperSize() const;
    QSize pageSize() const;
    // Forgets what refers to the document's structure: the format brush and a
    // find of its knots.
    void wipeDocMemory();
    uint64_t changeLockCount() const { return m_changeLockCount; }

    // Selects the next (previous) match of the current find; answers whether
    // there was one.
    bool performFind(bool flag, bool forward);
    bool findBrokenLink(bool forward);
    // Clears the found-text highlights and starts the page find of the
    // current find in the background; its matches come back as highlights
    // unless a later page find superseded it. False when it cannot start.
    bool startPageFind();
    // Adds a found range to the highlights; a text note takes them over.
    virtual void recordFoundText(int32_t firstCp, int32_t limitCp);

    // Hooks of spelling, links and pictures.
    virtual bool registerPrivatePictures() { return false; }
    virtual bool shouldFindLinks() { return false; }
    virtual void bounceOutOfSubtextPane() {}
    virtual bool shouldCheckSpelling() { return false; }
    virtual bool shouldCorrectSpelling() { return false; }
    virtual void showBadWord(const QString &word);
    virtual bool skipZidirWhenSpelling() { return true; }
    virtual LBSpellChecker *spellChecker() { return nullptr; }

    // Background operations scan copies of the text on the operation queue
    // and hand their results back on the main thread.
    QThreadPool *operationQueue();
    // Another queue (not owned, null: the document's own) for the operations
    // started from now on.
    void setOperationQueue(QThreadPool *queue);
    // Runs the operation as the one of its kind, cancelling the one before;
    // false when background work is disabled.
    bool startOperation(std::unique_ptr<LBBackgroundOperation> operation);
    LBBackgroundOperation *runningOperation(LBOperationKind kind) const;
    // Cancels every operation and waits until none runs.
    void cancelOperations();
    // On the main thread when an operation ended: its result is taken unless
    // it was superseded; every kind but the word count is then released.
    void operationFinished(LBBackgroundOperation *operation);
    bool backgroundEnabled() const { return m_backgroundEnabled; }
    void setBackgroundEnabled(bool enabled) { m_backgroundEnabled = enabled; }
    bool backgroundChanges() const { return m_backgroundChanges; }
    void setBackgroundChanges(bool changes) { m_backgroundChanges = changes; }
    int32_t linkCandidate() const { return m_linkCandidate; }
    void setLinkCandidate(int32_t cp) { m_linkCandidate = cp; }
    int32_t linkInvalidation() const { return m_linkInvalidation; }
    void setLinkInvalidation(int32_t cp) { m_linkInvalidation = cp; }
    int32_t spellCandidate() const { return m_spellCandidate; }
    void setSpellCandidate(int32_t cp) { m_spellCandidate = cp; }
    uint32_t findSequenceID() const { return m_findSequenceID; }
    void setFindSequenceID(uint32_t id) { m_findSequenceID = id; }
    int64_t spellerTag() const { return m_spellerTag; }
    void setSpellerTag(int64_t tag) { m_spellerTag = tag; }
    const QStringList &localDictionary() const { return m_localDictionary; }
    void setLocalDictionary(const QStringList &words) { m_localDictionary = words; }
    const QStringList &languages() const { return m_languages; }
    bool blockSelection() const { return m_blockSelection; }
    void setBlockSelection(bool block) { m_blockSelection = block; }

    // Formats of borders, pictures and lists by format key.
    void applyBorderFormat(const QString &key, const QVariant &value, int32_t domain);
    void applyPictureFormat(const QString &key, const QVariant &value);
    void applyListFormat(const QString &key, const QVariant &value);
    void addListMarker(uint32_t level);
    void deleteListMarker(uint32_t level);
    void changeListMarker(uint32_t level, int32_t type, const QString &prefix, const QString &suffix,
                          int32_t format);
    // Gives the list the stored list record at the index as one undo step of the atom.
    void changeList(const KnotInfo &list, uint32_t atomId, uint32_t propertyIndex);
    // Tabs: a tab word is the position (bits 0-24), leader (26-28) and alignment (29-31).
    void addTab(int32_t position, uint32_t alignment, uint32_t leader);
    void deleteTab(int32_t position);
    void moveTab(uint32_t *tabIndex, int32_t position, const QVariantMap &tab);
    void propagateL1ParaIndents();
    // Loads (1) or empties (255) the format brush.
    void setBrush(int32_t mode);
    // Gives the Normal style the font and size, and every run that had the old
    // Normal font (size) the new one, or with force every run. No undo, no
    // notices: the caller redisplays.
    void setNormalFont(const QFont &font, bool force);

    std::optional<QVariantMap> borderProperties(int32_t domain);
    std::optional<QVariantMap> pictureProperties(Pane *pane);
    std::optional<QVariantMap> listProperties(Pane *pane);
    // The scale of the picture at cp (-1: the selected one) as a measure of
    // percent; a fitted picture's laid-out size goes to width and height.
    int32_t pictureScaling(int32_t cp, int32_t *width, int32_t *height);
    void getProperties(PropertyRecord *primary, PropertyRecord *secondary, int32_t domain);
    QVariantList bookmarks();

protected:
    uint64_t m_changeLockCount = 0;

private:
    LBOperationQueue &operations();
    struct PictureKink;
    bool selectedPictureKink(PictureKink *picture);
    void changePictureKink(const PictureKink &picture, const KinkEntry &changed, int32_t atomId);
    bool beginFormatStep(int32_t atomId, int32_t domain, const DocRange &range, UndoAction action,
                         UndoDescriptor descriptor);
    void endFormatStep(bool newStep, const DocRange *changed, int32_t descriptor);
    void redrawKink(int32_t cp);
    void applyPictureBorder(const Molecule *molecule, int32_t atomId);
    void applyTableBorder(const Molecule *molecule, int32_t atomId);
    void applyTabMolecule(const Molecule *molecule);
    void changeListKink(const KnotInfo &list, uint32_t atomId, const std::function<uint32_t()> &storedIndex);
    void changeListMarkers(uint32_t level, const std::function<void(ListProperties *)> &change);

    bool m_blockSelection = false;
    bool m_backgroundEnabled = true;
    bool m_backgroundChanges = false;
    int32_t m_linkCandidate = 0;
    int32_t m_linkInvalidation = 0;
    int32_t m_spellCandidate = 0;
    uint32_t m_linkSequenceID = 0;
    uint32_t m_findSequenceID = 0;
    uint32_t m_spellSequenceID = 0;
    int64_t m_spellerTag = 0;
    QStringList m_localDictionary;
    QStringList m_languages;
    std::unique_ptr<LBOperationQueue> m_operations;
    std::unique_ptr<QObject> m_applicationObserver;
    // Edit group.
    std::vector<KinkInfo> m_kinkInfos;
    bool m_selectionBegun = false;
};

// The property type of a format domain; "Unknown domain" gives characters.
int32_t MapPropertyDomain(int32_t domain);

// Notifications of the Edit group: Tab in a title (object: its window, posted
// once the event loop is idle) and a stepped paragraph indent (object: the document).
extern const QString kTabFromTitleNotification;  // "lmb.tabFromTitle"
extern const QString kIndentsNotification;       // "lmb.indents"
