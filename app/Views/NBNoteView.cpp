/*
 * Ties a note's frame, kept in page points, to the widget that shows it, and draws the casing, tag
 * badge and border around the content. Proposed frames are repaired in setNoteFrame, stored in the
 * note, and then turned into device pixels by layoutForZoom, which also places the inner view. The
 * view's own frame is not stored but computed from the note on each call, so the note must be
 * updated before the layout runs. The page view is likewise looked up when needed, and code that
 * uses it copes with there being none.
 */
#include "Views/NBNoteView.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBFileRef.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBPageLayout.h"
#include "Model/NBTagManager.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteHolderView.h"
#include "Views/NBPageView.h"
#include "Views/NBPageViewOwner.h"

#include "borders/borderDrawing.h"
#include "borders/borderRenderer.h"
#include "bwAppearance.h"
#include "bwLog.h"
#include "bwQtColor.h"
#include "bwSpecialtyDrawing.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A casing drawn while the window does not have the user's attention.
const QColor kInactiveCasingColor(170, 170, 170);
// The opacity of the casing of the note being typed.
constexpr int kDimmedCasingAlpha = 64;
// The double-line form a note's border always takes.
constexpr uint32_t kNoteDoubleBorderForm = 21;
// Invalid coordinates become these.
constexpr double kInvalidX = 9;
constexpr double kInvalidY = 11;
// Placed zidir keep this far from the page's top-left corner.
constexpr float kSmallestX = 8;
constexpr float kSmallestY = 11;
// Where a note placed at the page's origin goes.
constexpr QPointF kOriginReplacement(45, 108);
// How much of a note must show for it to count as visible.
constexpr float kVisibleStrip = 24;
// The tag badge's place in the view.
constexpr QPointF kTagBadgeOrigin(10, 12);
constexpr double kSmallBadgeInset = 4;
constexpr double kGrabDotSize = 9;

// NaN, infinities and negative numbers fail. A minus zero passes, since it compares equal to zero,
// and is normalised in setNoteFrame.
bool ValidLength(double value)
{
    return std::isfinite(value) && value >= 0 && value <= NBNoteView::kLargestLength;
}

// Raised to the minimum, compared in single precision.
double AtLeast(double length, double minimum)
{
    // The result has float precision, and NaN gives the minimum: with a minimum of 16, both 15.5
    // and NaN become 16.
    const float value = float(length);
    return std::isnan(value) || value < float(minimum) ? float(minimum) : value;
}

double TextMargin(const NBNote &note)
{
    return note.noteType() == kNoteTypeText ? double(g_lumaretConfig.textMarginWidth) : 0.0;
}

bool HasBorder(const NBNote &note)
{
    return note.borderSpec().borderType != kBorderSpecNoneGiven;
}

} // namespace

// A note at (100, 100) of 200 by 50 gets a casing at (90, 88) of 220 by 72.
QRectF CasingForNoteFrame(const QRectF &noteFrame)
{
    return noteFrame.adjusted(-NBNoteView::kCasingLeft, -NBNoteView::kCasingTop, NBNoteView::kCasingRight,
                              NBNoteView::kCasingBottom);
}

QRect DeviceRectForPageRect(const QRectF &rect, double zoom)
{
    // Both corners are rounded alike, so that neighbouring rectangles meet
    // without gaps whatever the zoom.
    const int left = int(std::floor(rect.left() * zoom));
    // Rounding outwards means the result covers the whole scaled rectangle: a left edge of 10.5
    // and a right edge of 110.5 at zoom 1.5 are 15.75 and 165.75, giving 15 to 166.
    const int top = int(std::floor(rect.top() * zoom));
    const int right = int(std::ceil(rect.right() * zoom));
    const int bottom = int(std::ceil(rect.bottom() * zoom));
    return QRect(left, top, right - left, bottom - top);
}

NBNoteView::NBNoteView(const std::shared_ptr<NBNote> &note, QWidget *parent) : BWView(parent), m_note(note)
{
    // Mouse events go to the page view, which tracks zidir itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Held weakly, so the view does not keep the page alive. It stays empty when the note's parent
    // is not a page.
    if (m_note)
        m_page = std::dynamic_pointer_cast<NBPage>(m_note->parent());
    const QPointF origin = m_note ? m_note->frame().topLeft() : QPointF(0, 0);
    // A provisional place at zoom 1; layoutForZoom sets the real geometry.
    setGeometry(int(std::floor(float(origin.x()))), int(std::floor(float(origin.y()))), int(kNewViewSize),
                int(kNewViewSize));
}

NBNoteView::~NBNoteView() = default;

NBPageView *NBNoteView::pageView() const
{
    return NBNoteHolderView::pageViewOfNoteView(*this);
}

QRectF NBNoteView::frame() const
{
    // The tag's room is added on the left only, so tagging a note shifts the content to the right
    // within the view while its place on the page stays the same.
    QRectF view = CasingForNoteFrame(m_note->frame());
    if (!m_note->tagGuid().isEmpty())
        view.setLeft(view.left() - kTagRoom);
    const double margin = TextMargin(*m_note);
    view.adjust(-margin, 0, margin, 0);
    if (HasBorder(*m_note)) {
        const double width = BorderWidth(m_note->borderSpec());
        view.adjust(-width, -width, width, width);
    }
    return view;
}

QRectF NBNoteView::borderFrame() const
{
    const double margin = TextMargin(*m_note);
    const QRectF note = m_note->frame();
    // Subtracting the two origins accounts for whatever frame() added. For a tagged note at x 100
    // without margin or border, the view starts at 100 - 10 - 27 = 63, so the content starts at
    // 37.
    return QRectF(note.topLeft() - frame().topLeft(), note.size()).adjusted(-margin, 0, margin, 0);
}

void NBNoteView::setViewFrame(QPointF position, bool setPosition)
{
    QRectF noteFrame = m_note ? m_note->frame() : QRectF();
    // A height of zero counts as sized only for a note of fixed height.
    const bool sized =
        m_note && noteFrame.width() != 0 && (noteFrame.height() != 0 || m_note->isHeightFixed());
    if (!sized)
        noteFrame.setSize(bestSize());
    // The size is settled before this call because the grid snap works on the whole rectangle.
    if (!sized || setPosition)
        this->setPosition(QPointF(std::floor(float(position.x())), std::floor(float(position.y()))), noteFrame);
    RationalizeFrame(noteFrame);
    setNoteFrame(noteFrame);
}

void NBNoteView::setPosition(QPointF position, QRectF &noteFrame) const
{
    const int32_t type = m_note ? m_note->noteType() : 0;
    // Title notes have one fixed place, whatever position is asked for.
    if (type == kNoteTypeTitle) {
        noteFrame.moveTopLeft(QPointF(kTitleNoteX, kTitleNoteY));
    } else if (position == QPointF(0, 0)) {
        // A position of (0, 0) means "keep the origin", so a note is moved only if its own origin
        // is still (0, 0).
        if (noteFrame.topLeft() == QPointF(0, 0))
            noteFrame.moveTopLeft(kOriginReplacement);
    } else {
        // Each coordinate is raised separately: (3, 50) becomes (8, 50).
        const float x = float(position.x());
        const float y = float(position.y());
        noteFrame.moveTopLeft(QPointF(std::isnan(x) ? kSmallestX : std::max(kSmallestX, x),
                                      std::isnan(y) ? kSmallestY : std::max(kSmallestY, y)));
    }
    // Snapping comes after the limits above and works on their result; it is skipped once the page
    // is gone.
    if (const std::shared_ptr<NBPage> holder = page())
        SnapRectangleToGrid(holder->pageGrid(), false, false, type == kNoteTypeText, noteFrame);
}

void NBNoteView::setNoteFrame(const QRectF &proposed)
{
    const QSizeF minimum = minimumSize();
    const QRectF current = m_note->frame();
    // Negative coordinates are replaced rather than clamped to zero: an x of -5 becomes 9.
    const double x = ValidLength(proposed.x()) ? proposed.x() : kInvalidX;
    const double y = ValidLength(proposed.y()) ? proposed.y() : kInvalidY;
    double width = proposed.width();
    // An invalid width falls back to the note's current one, and to the minimum only if that is
    // invalid too.
    if (!ValidLength(width))
        width = ValidLength(current.width()) ? current.width() : minimum.width();
    // KeptTextHeight runs before the validity test, so a text height that is too large, infinity
    // included, becomes the fixed large height instead of falling back to the current one. NaN
    // passes through it and does fall back.
    double height = m_note->noteType() == kNoteTypeText ? KeptTextHeight(proposed.height()) : proposed.height();
    if (!ValidLength(height))
        height = ValidLength(current.height()) ? current.height() : minimum.height();
    // A minus zero is stored as zero.
    m_note->setFrame(QRectF(x + 0.0, y + 0.0, AtLeast(width, minimum.width()), AtLeast(height, minimum.height())));
    // Must follow setFrame, because frame() and subviewFrame() read the stored frame. The tooltip
    // area depends on the same values.
    layoutForZoom(m_zoom);
    if (m_hasToolTip && m_toolTipRect)
        resetTooltip();
}

void NBNoteView::layoutForZoom(double zoom)
{
    m_zoom = zoom;
    NBNoteHolderView::setPageGeometry(*this, DeviceRectForPageRect(frame(), zoom));
    layoutContent();
    update();
}

void NBNoteView::layoutContent()
{
    // m_view is a QPointer, so it reads as null if the widget was deleted elsewhere.
    if (m_view)
        m_view->setGeometry(DeviceRectForPageRect(subviewFrame(), m_zoom));
}

void NBNoteView::setView(QWidget *view)
{
    if (m_view == view)
        return;
    // The view owns its inner widget, so a caller must not use the old one after this.
    delete m_view;
    m_view = view;
    if (view) {
        // setParent hides the widget; addToView shows it when the note view goes onto the canvas.
        view->setParent(this);
        layoutContent();
    }
}

void NBNoteView::addToView(NBPageView &pageView)
{
    // A view already on this page view is neither restacked nor laid out again, but the steps
    // after this block run on each call.
    if (NBNoteHolderView::pageViewOfNoteView(*this) != &pageView) {
        // On top of the page's other note views.
        pageView.noteHolder()->addNoteView(*this);
        layoutForZoom(pageView.zoomValue());
        show();
    }
    if (m_view)
        m_view->show();
    // Has to follow the adding above, since no tooltip area is set while pageView() is null.
    resetTooltip();
    m_note->setReady(true);
    m_keep = true;
    // Called last, so that a kind's override finds the view placed and its note ready.
    usePageView(pageView);
}

void NBNoteView::detachView()
{
    // Only hides and unmarks the view; it does not delete it or change its parent.
    hide();
    removeToolTip();
    m_note->setReady(false);
    m_keep = false;
}

void NBNoteView::deleteNoteView()
{
    if (NBPageView *holder = pageView())
        holder->forgetNote(m_note.get());
    detachView();
}

void NBNoteView::resetTooltip()
{
    if (!m_hasToolTip || !pageView())
        return;
    // subviewFrame is in the view's coordinates; adding the view's origin gives page points.
    m_toolTipRect = subviewFrame().translated(frame().topLeft());
}

void NBNoteView::removeToolTip()
{
    m_toolTipRect.reset();
}

QColor NBNoteView::currentCasingColor()
{
    // The inactive colour stands in while no casing colour has been recorded.
    return g_casingColor.value_or(kInactiveCasingColor);
}

QColor NBNoteView::casingColorNow() const
{
    // Tested first, so in an inactive window even a note in conflict gets the grey casing.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive || window() != QApplication::activeWindow())
        return kInactiveCasingColor;
    const NBPageView *holder = pageView();
    const std::shared_ptr<NBPage> holderPage = page();
    // A locked page cancels the dimming even if the page view still names this note as the one
    // being typed.
    const bool dimmed = holder && holder->typingNote().get() == m_note.get() && !(holderPage && holderPage->locked());
    // A conflict shows black, and while dimmed the solid grey instead of a transparent colour.
    if (m_note->conflict())
        return dimmed ? kInactiveCasingColor : QColor(Qt::black);
    QColor color = QColorFromColor(NBPrefController::sharedInstance().casingColor());
    if (dimmed)
        color.setAlpha(kDimmedCasingAlpha);
    return color;
}

void NBNoteView::paintEvent(QPaintEvent *event)
{
    const QRectF device(event->rect());
    // The event's rectangle is in device pixels, while everything compared and drawn below is in
    // page points.
    const QRectF dirty(device.topLeft() / m_zoom, device.size() / m_zoom);
    const QRectF bounds(QPointF(0, 0), frame().size());
    const QRectF content = bounds.adjusted(kCasingLeft, kCasingTop, -kCasingRight, -kCasingBottom);
    // A repaint lying wholly inside the casing, such as one for the content alone, leaves the
    // casing out. For a view of 220 by 72 that inner area runs from (10, 12) to (210, 62).
    const bool casing = !m_suppressCasing && (m_note->isSelected() || m_hovering) && !content.contains(dirty);
    const bool badge = !m_note->tagGuid().isEmpty();
    const bool border = HasBorder(*m_note);
    // Most notes on a scrolled page draw nothing of their own (their content
    // view draws the text): they set up no painter.
    if (!casing && !badge && !border)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_zoom, m_zoom);
    if (casing)
        drawNoteCasing(painter);
    if (badge)
        drawTagBadge(painter);
    if (border)
        drawBorder(painter);
}

void NBNoteView::drawNoteCasing(QPainter &painter)
{
    const QColor casing = casingColorNow();
    // Recorded for currentCasingColor, which has no view to ask.
    g_casingColor = casing;
    const QSizeF size = frame().size();
    const double w = size.width();
    const double h = size.height();
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // A pen 11 wide centred on y 5.5 fills the move strip from 0 to 11.
    painter.setPen(QPen(casing, 11, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(4, 5.5), QPointF(w - 4, 5.5));
    // The outline is left open at the top, where the strip already covers it. Coordinates ending
    // in .5 centre a line of width 1 on a whole pixel at zoom 1.
    QPainterPath outer;
    outer.moveTo(4.5, 11);
    outer.lineTo(4.5, h - 4.5);
    outer.lineTo(w - 4.5, h - 4.5);
    outer.lineTo(w - 4.5, 11);
    painter.setPen(QPen(casing, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(outer);
    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // This white line runs just outside the content area, covering 9 to 10 on the left and 11 to
    // 12 at the top.
    painter.drawRect(QRectF(QPointF(9.5, 11.5), QPointF(w - 9.5, h - 9.5)));
    // The white pen set above is still active, so these lines stripe the move strip to mark a note
    // that can be moved.
    if (m_note->isMoveable()) {
        for (double y : {1.5, 3.5, 5.5, 7.5, 9.5})
            painter.drawLine(QPointF(9, y), QPointF(w - 9, y));
    }
    painter.restore();
    if (!m_note->isResizeable())
        return;
    const QSizeF dot(kGrabDotSize, kGrabDotSize);
    // With h at 72 this is floor(41.5 - 6.75) = 34.
    const double middleY = std::floor(float((h + 11) / 2 - 6.75));
    DrawGrabDot(painter, QRectF(QPointF(0, middleY), dot));
    DrawGrabDot(painter, QRectF(QPointF(w - kGrabDotSize, middleY), dot));
    // A fixed height leaves just the two side handles, which change the width.
    if (m_note->isHeightFixed())
        return;
    const double bottom = h - kGrabDotSize;
    DrawGrabDot(painter, QRectF(QPointF(w - kGrabDotSize, bottom), dot));
    DrawGrabDot(painter, QRectF(QPointF(std::floor(float((w - kGrabDotSize) / 2)), bottom), dot));
    DrawGrabDot(painter, QRectF(QPointF(0, bottom), dot));
}

void NBNoteView::drawTagBadge(QPainter &painter)
{
    QRectF badge(kTagBadgeOrigin, QSizeF(kTagBadgeSize, kTagBadgeSize));
    // The small badge fits a page shown at actual size or smaller.
    const NBPageView *holder = pageView();
    // Comparing meta-objects accepts exactly NBPageView and not a class derived from it, so
    // derived page views get the large badge. The inset reduces 24 points to 16.
    const bool small = holder && holder->metaObject() == &NBPageView::staticMetaObject && holder->zoomValue() <= 1.0;
    if (small)
        badge.adjust(kSmallBadgeInset, kSmallBadgeInset, -kSmallBadgeInset, -kSmallBadgeInset);
    NBTagManager::sharedInstance().drawTag(painter, m_note->tagGuid(), badge, small);
}

void NBNoteView::drawBorder(QPainter &painter)
{
    // A copy, so the changes below affect the drawing and not the note.
    BorderSpec border = m_note->borderSpec();
    border.doubleBorderForm = kNoteDoubleBorderForm;
    border.invisibleLeft = 0;
    border.invisibleRight = 0;
    border.specialLeftRight = 0;
    const int32_t type = m_note->noteType();
    // Only an opaque white background is swapped for the palette's, and only on screen, so other
    // output keeps the note's white. A fully transparent base colour means no background at all.
    if ((type == kNoteTypeText || type == kNoteTypeTitle) && border.backKolor == kOpaqueWhite && g_darkMode &&
        NBPrefController::sharedInstance().allowDarkMode() && PaintingToScreen(painter)) {
        const QColor base = QGuiApplication::palette().color(QPalette::Base);
        border.backKolor = base.alpha() == 0 ? kNoKolor : KolorFromColorCore(ColorFromQColor(base));
    }
    DrawBorderCore(&painter, border, kBorderSidesAll, kBorderSidesAll, borderFrame());
}

void NBNoteView::magnifyBy(double factor)
{
    if (factor == 1.0)
        return;
    QRectF scaled = m_note->frame();
    // Only the size is scaled; the top-left corner stays where it is.
    scaled.setSize(scaled.size() * factor);
    if (scaled.width() <= 0 || scaled.height() <= 0)
        return;
    // These checks come before the undo ID is taken, so a pinch that cannot be applied does not
    // use one up.
    auto *notebook = dynamic_cast<NBNotebook *>(m_note->notebook());
    NBPageView *holder = pageView();
    if (!notebook || !holder)
        return;
    // A pinch arrives as many small steps: they join one undo step while no
    // other change came between them.
    if (m_zoomUndoID == kNoUndoID || m_zoomUndoID != notebook->currentUndoID()) {
        notebook->setCurrentUndoID(notebook->currentUndoID() + 1);
        m_zoomUndoID = notebook->currentUndoID();
        SetUndoSingle(m_zoomUndoID, kUndoElement, kUndoNameResizeNote, m_note->guid());
    }
    holder->setFrameForNote(scaled, m_note.get());
    if (notebook->storage())
        notebook->storage()->saveElement(m_note);
    SelectSingleNote(m_note.get(), kSelectFocusPage);
}

void NBNoteView::ensureSelectionVisible()
{
    NBPageView *holder = pageView();
    if (!holder || !m_note->isReady())
        return;
    const QRectF inner = subviewFrame().translated(frame().topLeft());
    // A small note cannot show a full strip, so the need shrinks to its own size: a note 10 high
    // needs all 10 to show.
    const float need = std::min({kVisibleStrip, float(inner.width()), float(inner.height())});
    const QRectF shown = inner.intersected(holder->visibleArea());
    // The smaller side decides, so a wide but thin sliver still counts as hidden. With no overlap
    // it is 0 and the page scrolls.
    if (std::min(shown.width(), shown.height()) < need)
        holder->scrollRectToCenter(inner);
}

void NBNoteView::becomeFirstResponder(int32_t)
{
    const int32_t type = m_note->noteType();
    // For other kinds, or without an inner view, this returns before the null pointer could be
    // used.
    BW_ASSERT(innerView() && (type == kNoteTypeText || type == kNoteTypeTitle),
              "becomeFirstResponder: called for a non-textual note", return);
    innerView()->setFocus(Qt::OtherFocusReason);
}

void NBNoteView::lockedStateChanged()
{
    // The casing's colour depends on the page's lock, so it has to be drawn again.
    if (NBPageView *holder = pageView())
        holder->invalidateNoteCasing(m_note.get());
}

void NBNoteView::insertText(const QString &)
{
    BW_ASSERT_FAILED("Inserting text into a non-textual note");
}

void NBNoteView::pasteLink(const QString &, const QString &)
{
    BW_ASSERT_FAILED("Inserting link into a non-textual note");
}

QMenu *NBNoteView::menuForEvent(QContextMenuEvent *)
{
    BW_ASSERT_FAILED("You must override this method.");
    return nullptr;
}

bool NBNoteView::fileStatusShowing() const
{
    const NBPageView *holder = pageView();
    return holder && holder->owner() && holder->owner()->fileStatusShowing();
}

QMenu *NBNoteView::hookedUpMenu(QMenu *menu)
{
    if (!menu || fileStatusShowing())
        return nullptr;
    hookUpMenu(*menu);
    return menu;
}

void NBNoteView::takeMouseEvents()
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // The page view hears of the pointer's moves over the view too (hover).
    setMouseTracking(true);
}

void NBNoteView::showIconCursor(const QMouseEvent &event, bool overIcon)
{
    // With a button held the cursor is left alone, so it does not change in the middle of a drag.
    if (event.buttons() != Qt::NoButton)
        return;
    if (overIcon)
        setCursor(Qt::ArrowCursor);
    else if (subviewFrame().contains(event.position() / zoom()))
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

void NBNoteView::passMouseToPageView(QMouseEvent *event)
{
    NBPageView *holder = pageView();
    if (!holder)
        return;
    // The page view needs the position in its own coordinates; the global position stays valid as
    // it is.
    const QPointF local = mapTo(holder, event->position());
    QMouseEvent passed(event->type(), local, event->globalPosition(), event->button(), event->buttons(),
                       event->modifiers());
    // sendEvent delivers at once and does not take ownership, so an event on the stack will do.
    QApplication::sendEvent(holder, &passed);
}

NBNoteView *NBNoteView::underlyingPdf() const
{
    const std::shared_ptr<NBPage> holderPage = page();
    const NBPageView *holder = pageView();
    if (!holderPage || !holder || m_note->locked() || AnyContainerLock(m_note.get()))
        return nullptr;
    const std::vector<std::shared_ptr<NBNote>> notes = holderPage->notes();
    // Walks from the end of the page's notes, so the last match wins. A PDF that fails the tests
    // below does not end the search; the notes before it are still tried.
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
        const NBNote &other = **it;
        // Frames that merely touch along an edge do not intersect.
        if (other.noteType() != kNoteTypePDF || !other.frame().intersects(m_note->frame()))
            continue;
        NBNoteView *view = holder->noteView(&other);
        const auto fileRef = std::dynamic_pointer_cast<NBFileReference>(other.fileRef());
        if (view && !view->isDocumentLocked() && fileRef && fileRef->domain() == kFileDomainStore)
            return view;
    }
    return nullptr;
}
