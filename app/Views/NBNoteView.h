#pragma once

#include "BWView.h"
#include "Views/NBMenuBar.h"
#include "bwImageFormat.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class BWImage;
class NBFileRef;
class NBNote;
class NBNotebook;
class NBPage;
class QAction;
class QColor;
class QContextMenuEvent;
class QMenu;
class QMouseEvent;
class QPainter;
class QWheelEvent;
class NBPageView;

// The view of one note on the page canvas, a child of the page view. The page
// view keeps the link between a note and its view (the model builds without
// widgets), places the view at the note's casing times the zoom and stacks it
// in the page's order of children.
//
// The base draws what every kind shares: the casing of a selected or hovered
// note, the tag badge and the border; it relates the note's frame to the
// view's (frame rules, placing, magnification) and answers the context
// actions that are the same for all kinds (NBNoteView_Actions.cpp). Each kind
// adds its inner view, which shows the note's content inside subviewFrame.
// Mouse events pass through to the page view, which tracks zidir itself.
// Focus modes of a note view taking the focus (becomeFirstResponder): the
// caret at the start, all selected, the selection kept.
inline constexpr int32_t kCaretAtStart = 0;
inline constexpr int32_t kSelectAll = 1;
inline constexpr int32_t kKeepSelection = 23;

class NBNoteView : public BWView, public NBMenuTarget
{
    Q_OBJECT

public:
    // Margins of the casing around the note's frame, in page points: the move
    // strip above, room for the handles on the other sides.
    static constexpr double kCasingLeft = 10;
    static constexpr double kCasingTop = 12;
    static constexpr double kCasingRight = 10;
    static constexpr double kCasingBottom = 10;
    // More room on the left for the tag badge of a tagged note, and the badge.
    static constexpr double kTagRoom = 27;
    static constexpr double kTagBadgeSize = 24;
    // The largest valid coordinate or length: the largest 32-bit EMU measure
    // in points.
    static constexpr double kLargestLength = 169093.203125;
    // What an invalid height of a text note becomes when it was too large.
    static constexpr double kTextHeightForHuge = 84546.6015625;
    // The height a text note's frame keeps when given the height.
    static constexpr double KeptTextHeight(double height)
    {
        return height > kLargestLength ? kTextHeightForHuge : height;
    }
    // The base's best and smallest size.
    static constexpr double kBaseSize = 16;
    // A new view's first size, before its kind places it.
    static constexpr double kNewViewSize = 32;
    // An undo ID that groups nothing.
    static constexpr uint32_t kNoUndoID = 0xFFFFFFFF;

    explicit NBNoteView(const std::shared_ptr<NBNote> &note, QWidget *parent = nullptr);
    ~NBNoteView() override;

    // A new view for the note of the class its kind registered (see
    // NBNoteViewFactory.h), placed at the position; null for a kind without a
    // view ("Bad note type") and for a note whose data cannot be loaded and
    // that is to be purged. A position other than (0, 0) moves the note
    // there, rounded down; (0, 0) keeps its origin (see setPosition).
    static NBNoteView *viewForNote(const std::shared_ptr<NBNote> &note, QPointF position);

    NBNote *note() const { return m_note.get(); }
    // The page holding the note when the view was made; null once it is gone.
    std::shared_ptr<NBPage> page() const { return m_page.lock(); }

    // Geometry, in page points.
    // The view's frame: the note's frame grown by the casing margins, the tag
    // badge's room, a text note's text margin and the border's width.
    virtual QRectF frame() const;
    // The note's frame in the view's own coordinates, a text note's widened by
    // its text margin on both sides; the inner view's frame is the same.
    QRectF borderFrame() const;
    QRectF subviewFrame() const { return borderFrame(); }
    virtual QSizeF bestSize() const { return QSizeF(kBaseSize, kBaseSize); }
    virtual QSizeF minimumSize() const { return bestSize(); }
    // Places a new view's note: keeps a sized note's size (and, without the
    // flag, its place); a note without size takes bestSize at the position.
    void setViewFrame(QPointF position, bool setPosition);
    // The origin rules for a position, then the page's grid snap.
    void setPosition(QPointF position, QRectF &frame) const;
    // Repairs the frame (invalid coordinates and lengths, the kind's minimum),
    // stores it in the note and places this view and the inner view for it.
    virtual void setNoteFrame(const QRectF &frame);

    bool keep() const { return m_keep; }
    void setKeep(bool keep) { m_keep = keep; }
    bool suppressCasing() const { return m_suppressCasing; }
    void setSuppressCasing(bool suppress) { m_suppressCasing = suppress; }
    QPointF dragOffset() const { return m_dragOffset; }
    void setDragOffset(QPointF offset) { m_dragOffset = offset; }
    uint32_t zoomUndoID() const { return m_zoomUndoID; }

    // Puts the view in the page view's note holder, above the other note views,
    // when it is not there yet, with its inner view; marks it kept and its note ready.
    void addToView(NBPageView &pageView);
    // The view now lies on the page view: a text's background work runs on
    // the page view's queue.
    virtual void usePageView(NBPageView & /*pageView*/) {}
    // Takes the view off the canvas; the page view then deletes it. The note
    // keeps its frame and loses its ready mark.
    void detachView();
    // The note is being deleted: the page view forgets it and the view leaves
    // the canvas.
    virtual void deleteNoteView();
    // Places the view at its frame times the page view's zoom.
    void layoutForZoom(double zoom);

    // The inner view, which the view shows in subviewFrame; the old one is
    // deleted. Null for none.
    void setView(QWidget *view);
    virtual QWidget *innerView() const { return m_view; }

    // Tooltips: kinds that show one over their content set hasToolTip and
    // answer toolTipText; the page view asks for it over subviewFrame.
    bool hasToolTip() const { return m_hasToolTip; }
    bool hasToolTipTag() const { return m_toolTipRect.has_value(); }
    // The registered tooltip area in page points, when one is.
    const std::optional<QRectF> &toolTipRect() const { return m_toolTipRect; }
    void resetTooltip();
    void removeToolTip();
    virtual QString toolTipText(QPointF /*pagePoint*/) const { return QString(); }

    // Drawing. The current casing colour, as the last casing drawn chose it.
    static QColor currentCasingColor();
    void drawNoteCasing(QPainter &painter);

    // What the page view asks of a note's view; each kind answers for
    // itself, the base as a view without an inner view.
    // Takes the focus into the inner view; for text, mode 0 puts the caret at
    // the start, 23 keeps the selection, any other selects all. Other kinds
    // log the call.
    virtual void becomeFirstResponder(int32_t mode);
    // Scrolls the note into the page's visible area when less than a strip
    // of it shows.
    virtual void ensureSelectionVisible();
    // Accepts or refuses mouse events (inserting space disables zidir).
    virtual void enable(bool /*enabled*/) {}
    bool hovering() const { return m_hovering; }
    virtual void setHovering(bool hovering) { m_hovering = hovering; }
    // Text: the engine's idle edit step and the caret's blink.
    virtual void idleEdit() {}
    virtual void blinkInsertionPoint() {}
    // Whether the inner view's caret must not blink now.
    virtual bool blockBlink() const { return false; }
    // A title: the page name follows the title text.
    virtual void forceTitleMatch() {}
    // File zidir: the picture shown; null looks it up again at the next drawing.
    virtual void setIconImage(const std::shared_ptr<BWImage> & /*image*/) {}
    // Audio and video: plays from the position in seconds.
    virtual void resumePlayback(double /*seconds*/) {}
    // Whether the note holds the string; a match is shown. The base matches
    // the note as a whole (its title, file name or address) with the search
    // preferences' whole-words and ignore-case options, and on a match makes
    // the note the only one selected and scrolls it into view. Text, title
    // and PDF look inside their text, from the start or the selection.
    virtual bool find(const QString &text, bool fromStart, bool ignoreCase);
    virtual void clearFindResults() {}
    // Text: the range of the bookmark (start, length); none when missing.
    virtual std::optional<std::pair<int32_t, int32_t>> rangeOfBookmark(const QString & /*name*/) const
    {
        return std::nullopt;
    }
    virtual void setSelectedRange(int32_t /*start*/, int32_t /*length*/) {}
    virtual void showFindResults(int32_t /*start*/, int32_t /*length*/) {}
    // Text: whether a picture of the text lies under the page point.
    virtual bool isImageUnderPoint(QPointF /*point*/) const { return false; }
    // Scales the note's size by a pinch step, one undo step per gesture.
    virtual void magnifyBy(double factor);
    virtual void setRotation(int32_t /*rotation*/) {}
    // The widget of the content that takes a click at the global point
    // itself (a PDF note's pages and scroll bars); none where the page view
    // handles it.
    virtual QWidget *clickTarget(const QPointF & /*globalPoint*/) const { return nullptr; }
    // Whether that content takes Alt-clicks too (a control whose buttons
    // mean something with Alt); otherwise Alt moves the note.
    virtual bool takesAltClicks(const QWidget & /*content*/) const { return false; }
    // Scrolls the content for a wheel over it; false leaves the wheel to the page.
    virtual bool scrollContent(const QWheelEvent & /*event*/) { return false; }
    // Whether the content takes drags inside the note; whether the kind sets
    // its own cursors.
    virtual bool canDragWithin() const { return false; }
    virtual bool managesCursor() const { return false; }
    // Told by the note or the page view when the note's state changes.
    virtual void selectedStateChanged() {}
    virtual void lockedStateChanged();
    virtual void tagChanged() {}
    // Text only: other kinds log the call.
    virtual void insertText(const QString &text);
    virtual void pasteLink(const QString &link, const QString &name);
    virtual void changeTextFont() {}
    virtual void changeTextColor() {}
    virtual bool mouseClick(QPointF /*point*/, int32_t /*clickCount*/) { return false; }
    // The note's own menu for a right click; the base has none and logs it.
    virtual QMenu *menuForEvent(QContextMenuEvent *event);

    // Context actions (NBNoteView_Actions.cpp). Menus built by the kinds
    // aim their items at the view through hookUpMenu; each item's data is
    // its action's name ("bringForward", "lockNote", ...).
    void bringForward();
    void sendBackward();
    void bringToFront();
    void sendToBack();
    // Copies the note to the clipboard; false when nothing was copied.
    bool copy();
    void copyNoteLink();
    void copyFileLink();
    void cut();
    // Asks the page view to delete the note; from a menu on the next turn of
    // the event loop, so that the menu closes first.
    void deleteNote(bool fromMenu);
    virtual void openNoteFile();
    // The note copies its outside file into the notebook.
    void importFile();
    virtual void lockNote();
    // Asks where to save a copy of the note's file, then saves it there.
    virtual void saveNoteFile();
    // Writes a copy of the note's file to the path, replacing what is there
    // only once the copy is whole; tells the user when it fails.
    bool saveNoteFileTo(const QString &path);
    void showInFinder();
    // Whether the action (its name as above) may run now; closes popovers.
    bool validateMenuItem(const QString &action, QAction *item) override;
    // Aims the menu's items at this view and selects the note.
    void hookUpMenu(QMenu &menu);
    // Runs the action an item of a hooked-up menu names; kinds add theirs.
    void performAction(const QString &action, QAction *item) override;
    // Replaces the note by a new note of the type holding a copy of its file
    // (in the image format when one is given), with the same frame, as one
    // undo step; the new note's view is installed and selected, then given
    // to prepare within that step, and both the note and its page are saved.
    // Null, with the step withdrawn, when the copy or the note cannot be made.
    NBNoteView *replaceByNoteWithCopiedFile(int32_t noteType, std::optional<ImageFormat> imageFormat,
                                            const std::function<void(NBNoteView &)> &prepare = {});
    // The text a file link to the note's file is named by; none in the base.
    virtual QString displayText() const { return QString(); }

    // The view of the topmost PDF note of the page overlapping this note,
    // whose file is kept in the notebook; null when none or when anything is
    // locked.
    NBNoteView *underlyingPdf() const;
    // PDF views answer whether their document is locked (encrypted).
    virtual bool isDocumentLocked() const { return false; }
    // Text: whether the note grows with its text as it is typed.
    virtual void setAutoExpand(bool /*autoExpand*/) {}
    // Text and title: hidden text formats are taken out of the whole text.
    virtual void removeHiddenFormats() {}

    // The note's view and its inner view draw scaled to the page's zoom, in
    // page points relative to their frames' origins.
    double zoom() const { return m_zoom; }
    // The page view holding the view; null off the canvas.
    NBPageView *pageView() const;
    // Whether the window's progress window of long file work shows: the note
    // then offers no menu and its controls take no clicks.
    bool fileStatusShowing() const;
    // The note's notebook; null when it has none.
    NBNotebook *noteNotebook() const;
    // The notebook saves the note.
    void saveNote();

protected:
    void paintEvent(QPaintEvent *event) override;
    void setHasToolTip(bool has) { m_hasToolTip = has; }
    void setZoomUndoID(uint32_t undoID) { m_zoomUndoID = undoID; }
    // A kind's menu for a right click: the application's menu of the kind,
    // hooked up to this view; null while the progress window shows.
    QMenu *hookedUpMenu(QMenu *menu);
    // Kinds that take the mouse over their content (the view is then not
    // transparent for the mouse) hand every event they do not handle to the
    // page view, which tracks zidir.
    void takeMouseEvents();
    void passMouseToPageView(QMouseEvent *event);
    // Kinds with an icon over their name: while no button is held, an arrow
    // over the icon, an I-beam over the rest of the content, and the page's
    // cursors over the casing.
    void showIconCursor(const QMouseEvent &event, bool overIcon);
    // Places the inner view in subviewFrame at the zoom; kinds with further
    // subviews place those too.
    virtual void layoutContent();
    // The note's file reference; null when it has none.
    std::shared_ptr<NBFileRef> noteFileRef() const;

private:
    void drawTagBadge(QPainter &painter);
    void drawBorder(QPainter &painter);
    // The casing colour for this view now (also kept as the current one).
    QColor casingColorNow() const;

    std::shared_ptr<NBNote> m_note;
    std::weak_ptr<NBPage> m_page;
    QPointer<QWidget> m_view;
    double m_zoom = 1.0;
    uint32_t m_zoomUndoID = 0;
    QPointF m_dragOffset;
    bool m_suppressCasing = false;
    bool m_keep = false;
    bool m_hovering = false;
    bool m_hasToolTip = false;
    std::optional<QRectF> m_toolTipRect;
};

// Makes the view of a note in place of the registered kinds, loading the
// note's data included: tests and benchmarks install theirs. Null removes it.
class NBNoteViewMaker
{
public:
    virtual ~NBNoteViewMaker() = default;
    virtual NBNoteView *makeView(const std::shared_ptr<NBNote> &note) = 0;
};
void SetNoteViewMaker(NBNoteViewMaker *maker);


// The note frame grown by the casing margins alone (no tag, text margin or
// border): the casing of a plain note.
QRectF CasingForNoteFrame(const QRectF &noteFrame);
// A rectangle in page points as the canvas places it: device pixels at the zoom.
QRect DeviceRectForPageRect(const QRectF &rect, double zoom);
