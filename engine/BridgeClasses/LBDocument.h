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
class LBPaneEditor;
struct Molecule;
class LBBackgroundOperation;
class LBFindOperation;
class LBOperationQueue;
class LBSpellChecker;
struct LBLinkResult;
struct LBSpellReport;
struct LBSpellingRules;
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
extern const QString kIgnoreSpellingNotification;    // "lmb.ignoreSpelling"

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
    TableColumn,  // over a table's first row after a pause: a click selects the column
};

// The cursor's image: Qt's shapes, and small drawn images for the start- and
// end-of-line, format brush and table column cursors.
QCursor CursorImage(LBCursor cursor);


// The object through which the views, the inspector and the notebook use one
// engine document of a note. It owns the engine document, keeps its lock,
// loading and change state, and offers the work that concerns the whole
// document: its life cycle, replacing, its formats and properties, its panes'
// life cycle and drawing. What acts on a pane's selection takes that pane (a
// Pane * of this document); the editing commands of a pane are its editor's
// (LBPaneEditor.h). Subclasses override the hooks (documentWillChange...).
// Main thread only.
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
    // Whether the object (of a notification) is a document alive now.
    static bool isDocument(const void *object);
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
    // The editor of the current pane: the pane whose selection is the active
    // one. Callers without a view of their own (menus, the ruler, the
    // inspector, the model's styles) ask for it once, at their entry.
    LBPaneEditor activeEditor();
    // The application became active or resigned.
    void activate() { redrawSelection(); }
    void deactivate() { redrawSelection(); }
    void selectionChanged();

    // Hooks for subclasses.
    virtual void documentWillChange();
    virtual void documentDidChange();
    virtual void documentWillClose();
    virtual uint32_t newUndoID();

    // Replaces the found text of the pane's selection (every match with all)
    // by the replacement of the last find, matching its case when the find
    // ignores case; with findAgain a single replacement goes on to the next
    // (previous) match. Answers whether that find succeeded (yes without
    // findAgain, and for all).
    bool replace(Pane *pane, bool all, bool findAgain, bool forward, bool setUndo);
    // How many matches the last replace replaced.
    int32_t replaceCount() const { return m_replaceCount; }

    // Properties: getters of the selection's formatting.
    std::optional<QVariantMap> characterProperties(Pane *pane, bool wholeSpan);
    std::optional<QVariantMap> paragraphProperties(Pane *pane, bool wholeSpan, bool headerTabs);

    // Appliers: one format key and its value to the pane's selection.
    void applyCharacterFormat(Pane *pane, const QString &key, const QVariant &value);
    void applyParagraphFormat(Pane *pane, const QString &key, const QVariant &value);

    // Sets the widths of the selected columns of an auto-fitting table; the
    // width may come back changed.
    void changeAutoSizeWidth(Pane *pane, int32_t *width);

    // Whether a change of the atom in the domain begins a new undo step; a run
    // of changes to the same property, domain and selection is one step.
    bool setUndoIDForProperty(const Pane *pane, int32_t atomId, int32_t domain);
    void notifyStyleForDomain(int32_t domain);

    // Hooks of the text note: a function key typed in the editor's pane, the
    // name of the last undo step, whether typed list characters start a list.
    virtual void handleFkey(LBPaneEditor &editor, uint64_t keyCode, uint64_t modifiers);
    virtual void setLastUndoName(int32_t nameCode);
    virtual bool autoCreateList();

    // Pictures of the document.
    uint64_t pictureCount() const;
    // Every picture entry's image in table order (null for an entry without one).
    std::vector<LumaretObject *> pictures() const;
    LumaretObject *pictureForIndex(uint64_t index) const;
    uint32_t addPicture(LumaretObject *image);
    // The list record that a typed list character ("*", "-", "#", "1") starts.
    virtual void getDefaultProps(PropertyRecord *record, char16_t listCharacter);

    // Tables: the table format getters and applier (LBDocument_TableFormat.cpp).
    // Whether the pane's selection (not a picture) starts in a table; its range to range.
    bool isTableSelected(const Pane *pane, DocRange *range);
    std::optional<QVariantMap> tableProperties(Pane *pane);
    void applyTableFormat(Pane *pane, const QString &key, const QVariant &value);
    int32_t colorApplication() const { return m_colorApplication; }

private:
    void changeTableRows(Pane *pane, const KnotInfo &table, int32_t rows);
    int32_t m_colorApplication = 0;  // how a cell colour is applied: the scope of ChangeCellColor

public:
    // Mouse selections and display: the views' interface to the drawing,
    // focusing, scrolling, cursors and mouse selections of their panes. A
    // view is the opaque hostView of its pane. Main thread only.

    // A mouse selection of the pane from the press at the point to the release.
    void startSelection(const QPointF &point, Pane *pane, int32_t selectionType, Qt::KeyboardModifiers modifiers);
    // One step of the mouse selection; the status text of a column resize.
    QString continueSelection(Pane *pane, const QPointF &point);
    void endSelection(Pane *pane);
    bool selectionBegun() const { return m_selectionBegun; }

    void closeAllPanes();
    // The pane becomes the current one, its view the focused one.
    void focusPane(Pane *pane);
    // The pane's view lost the focus: its selection shows inactive.
    void unfocusPane(Pane *pane);
    float leftPaneEdge(const Pane *pane) const;
    // Hooks of the document subclass.
    virtual int32_t paneForDisplayMode(int32_t mode);
    virtual void scrollByPage(bool down, Pane *pane);
    virtual void setDisplayMode(int32_t, Pane *) {}
    virtual void selectPane(int32_t) {}
    virtual void *createAnnotationPaneForRange(int32_t, int32_t) { return nullptr; }
    virtual int32_t createPane(void *, bool) { return -1; }

    int32_t draftWidth(Pane *pane);
    bool draftFitsToWindow(const Pane *pane) const;
    double maxDraftWidth() const;
    std::pair<int32_t, int32_t> paneRange(const Pane *pane) const;
    int32_t draftCpExtent(Pane *pane, int32_t startCp);
    // The farthest first line of the pane: the one from which the text's last
    // line rests at its view's bottom (0 when all of it shows).
    int32_t draftScrollLimit(Pane *pane);
    // The display lines a scroll of delta points moves, 1 to 40.
    int32_t lineCountForDelta(Pane *pane, double delta);

    void trashDisplay(Pane *pane);
    void blinkInsertionPoint(Pane *pane);
    void hideInsertionPoint(Pane *pane);
    bool showingMarks(const Pane *pane) const;
    void toggleShowMarks(Pane *pane);
    bool showingBounds(const Pane *pane) const;
    void toggleShowBounds(Pane *pane);
    void scrollDraft(Pane *pane, int32_t position, int32_t unit, bool vertical);
    // Draws the lines of the pane that meet the rectangle (view coordinates,
    // points) with the painter, whose transform is the pane's view's.
    void drawView(Pane *pane, const QRectF &clip, QPainter *painter);
    // The cursor for a point of the pane's view; the locator gets the located point.
    LBCursor cursorForPoint(const QPointF &point, Pane *pane, PointLocator *locator);

protected:
    LBDocument();
    virtual bool init();

private:
    // A pane's editor shares the document's state: the lock and the undo
    // grouping of format changes.
    friend class LBPaneEditor;

    void redrawSelection();
    void applyMolecule(Pane *pane, const Molecule *molecule, int32_t atomId, int32_t domain, int32_t propType,
                       int32_t defaultDescriptor);
    void applyNormalFont(Pane *pane, const QFont &font);
    void replaceMatch(Pane *pane, const QString &replacement, bool all);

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

    // Clears the found-text highlights and starts the page find of the
    // current find in the background; its matches come back as highlights
    // unless a later page find superseded it. False when it cannot start.
    bool startPageFind();
    // The same for a page find of its own (an explicit string and options).
    bool startPageFind(std::unique_ptr<LBFindOperation> operation);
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
    // The desktop's spelling service unless a subclass hands out another.
    virtual LBSpellChecker *spellChecker();

    // Spelling (LBDocument_Spelling.cpp). The background check walks the text
    // not yet checked and marks misspelt words once the selection has left
    // them; with correction on it replaces such a word by its first guess.
    // A word is misspelt when every language of the user rejects it and the
    // document does not ignore it (localDictionary).

    // Starts a background check unless a change is under way or one runs.
    void startBackgroundSpellCheck();
    // Applies a finding of the check with the sequence number on the main
    // thread; a finding of an older check, or one after the document began
    // closing, changes nothing.
    void processSpelling(const LBSpellReport &report, uint32_t sequenceID);
    uint32_t spellSequenceID() const { return m_spellSequenceID; }
    // The spelling panel's check: finds the next misspelt word after the
    // selection of the current pane, shows it in the panel, marks and
    // selects it; at the end of the text shows none and beeps (no wrap).
    void checkSpelling();
    void setSpellingLanguages();
    QStringList guessesForWord(const QString &word);
    // Ignores the word in this document (its notebook's list for a note) and
    // removes its marks; "lmb.ignoreSpelling" tells of the new list.
    void rememberWord(const QString &word);
    // Replaces the current pane's selection (deletes it for an empty word).
    void correctWord(const QString &replacement);
    // Removes every mark on the word, compared ignoring case.
    void clearGoodWordMarks(const QString &word);
    // Removes the marks that meet the current pane's selection, or the range.
    void clearSpellingError();
    void clearSpellingErrorFrom(int32_t from, int32_t to);
    bool spellingErrorAt(int32_t cp) const;
    // Forgets every check and every mark: the next check reads the whole body.
    void clearSpelling();
    // Marks the word [first, limit), selecting it first when asked; in a link
    // nothing is marked and the whole link counts as checked.
    void recordSpellingError(DocRange word, bool select);
    // Replaces the range by the word as a change made in the background.
    virtual void autoCorrect(DocRange range, const QString &word);

    // Link detection (LBDocument_Background.cpp): addresses typed as plain
    // text become links once the selection has left them.
    // Starts a scan of the text not yet scanned for links, unless a change is
    // under way or a scan runs.
    void restartLinkScan();
    // Applies a scan's result on the main thread: marks what it scanned, and
    // converts its address into a link in the link style, or remembers it as
    // the candidate while it touches the selection. A result of an older scan,
    // or one after the document began closing, changes nothing.
    void convertLink(const LBLinkResult &result);
    uint32_t linkSequenceID() const { return m_linkSequenceID; }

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

    // Formats of borders, pictures and lists by format key, applied to the
    // pane's selection.
    void applyBorderFormat(Pane *pane, const QString &key, const QVariant &value, int32_t domain);
    void applyPictureFormat(Pane *pane, const QString &key, const QVariant &value);
    void applyListFormat(Pane *pane, const QString &key, const QVariant &value);
    void addListMarker(Pane *pane, uint32_t level);
    void deleteListMarker(Pane *pane, uint32_t level);
    void changeListMarker(Pane *pane, uint32_t level, int32_t type, const QString &prefix, const QString &suffix,
                          int32_t format);
    // Gives the list the stored list record at the index as one undo step of
    // the atom, made for the pane.
    void changeList(Pane *pane, const KnotInfo &list, uint32_t atomId, uint32_t propertyIndex);
    // Gives the Normal style the font and size, and every run that had the old
    // Normal font (size) the new one, or with force every run. No undo, no
    // notices: the caller redisplays.
    void setNormalFont(const QFont &font, bool force);
    // Steps the Normal style's size to the next larger (+1) or smaller (-1)
    // standard size; the runs keep theirs. No undo, no notices.
    void stepNormalFontSize(int32_t step);

    std::optional<QVariantMap> borderProperties(const Pane *pane, int32_t domain);
    std::optional<QVariantMap> pictureProperties(Pane *pane);
    std::optional<QVariantMap> listProperties(Pane *pane);
    // The scale of the picture at cp (-1: the pane's selected one) as a
    // measure of percent; a fitted picture's laid-out size in the pane goes to
    // width and height.
    int32_t pictureScaling(Pane *pane, int32_t cp, int32_t *width, int32_t *height);
    void getProperties(Pane *pane, PropertyRecord *primary, PropertyRecord *secondary, int32_t domain);
    QVariantList bookmarks();

protected:
    uint64_t m_changeLockCount = 0;

private:
    LBOperationQueue &operations();
    LBSpellingRules spellingRules();
    void redrawMarks(const DocRange &range);
    struct PictureKink;
    bool selectedPictureKink(const Pane *pane, PictureKink *picture);
    void changePictureKink(Pane *pane, const PictureKink &picture, const KinkEntry &changed, int32_t atomId);
    bool beginFormatStep(Pane *pane, int32_t atomId, int32_t domain, const DocRange &range, UndoAction action,
                         UndoDescriptor descriptor);
    void endFormatStep(Pane *pane, bool newStep, const DocRange *changed, int32_t descriptor);
    void redrawKink(int32_t cp);
    void applyPictureBorder(Pane *pane, const Molecule *molecule, int32_t atomId);
    void applyTableBorder(Pane *pane, const Molecule *molecule, int32_t atomId);
    void changeListKink(Pane *pane, const KnotInfo &list, uint32_t atomId,
                        const std::function<uint32_t()> &storedIndex);
    void changeListMarkers(Pane *pane, uint32_t level, const std::function<void(ListProperties *)> &change);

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
    bool m_selectionBegun = false;
};

// The property type of a format domain; "Unknown domain" gives characters.
int32_t MapPropertyDomain(int32_t domain);

// Notifications of the Edit group: Tab in a title (object: its window, posted
// once the event loop is idle) and a stepped paragraph indent (object: the document).
extern const QString kTabFromTitleNotification;  // "lmb.tabFromTitle"
extern const QString kIndentsNotification;       // "lmb.indents"
