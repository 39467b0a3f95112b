/*
 * Shows a page's title as a rounded box that grows with its text, with the page's date below. Text
 * changes lead to followText, which sizes the note by bestSize; the box, the date line and the
 * text view are all cut from the resulting frame. The view filters the page view's mouse events,
 * keeps clicks on the date for itself and passes those near the text on to the text view. Renames
 * from outside arrive by notification and are copied into the title when they concern its page.
 */
#include "Views/NBTitleNoteView.h"

#include "DialogControllers/NBPageDateDialog.h"
#include "BWArrayCP.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/Q3FileController.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTitleNote.h"
#include "NotificationCenter.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"
#include "Views/NBPageViewOwner.h"
#include "bwKernelGraphics.h"
#include "bwKolor.h"
#include "document/LumaretDoc.h"
#include "layout/draftLayout.h"
#include "panes/paneRecords.h"
#include "panes/selectionShow.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Room around the title's line inside its box, in points: 6 beside the
// line and 14 for the box, 8 below for the box and the gap above the date.
constexpr double kLineRoom = 6;
// Twice kTextInsetX, so the text view inside the box is as wide as the line and its room.
constexpr double kBoxRoom = 14;
// Two vertical insets of 3 and the date gap of 2. With a line of 20 and a date of 14 the note is
// 42 high, the box 42 - 16 = 26 and the text view 42 - 20 = 22. These constants must change
// together.
constexpr double kHeightRoom = 8;
constexpr double kMinimumLineHeight = 10;
// Wide enough for any title's line, narrow enough for the engine's widths in EMU.
constexpr float kMeasureWidth = 10000;
// The text view's inset in the box, and the gap between box and date.
constexpr double kTextInsetX = 7;
constexpr double kTextInsetY = 3;
constexpr double kDateGap = 2;
// The box's stroke grey and fill.
constexpr double kBoxGrey = 202 / 255.0;
// A click this close around the text view goes into the text.
constexpr double kTextClickRoom = 2;

QFont DateFont()
{
    return g_smallSystemFont ? *g_smallSystemFont : QApplication::font();
}

// An invalid colour counts as not dark. The weights follow how bright each primary looks: pure red
// gives 0.3 and is dark, pure green 0.59 and is not.
bool IsDark(Kolor kolor)
{
    if (!KolorIsValid(kolor))
        return false;
    const BWColor color = ColorFromKolor(kolor);
    return 0.3 * color.red + 0.59 * color.green + 0.11 * color.blue < 0.5;
}

} // namespace

// Gives null if the note is no title note, has no document or can't be set up; a half-made view is
// deleted first. Other methods rely on the type check here when they cast the note without a test.
NBTitleNoteView *NBTitleNoteView::create(const std::shared_ptr<NBNote> &note, QPointF position)
{
    auto *title = dynamic_cast<NBTitleNote *>(note.get());
    NBLumaretDocument *document = title ? title->instantiateDocument() : nullptr;
    if (!document)
        return nullptr;
    auto *view = new NBTitleNoteView(note);
    if (!view->setUp(*document, position)) {
        delete view;
        return nullptr;
    }
    // The box gives the line its room: the text starts at the text view's edge.
    view->textPane()->lineLeftEdge = 0;
    // The view is also the connection's context, so the handler goes away with it and the captured
    // pointer can't outlive it.
    connect(view, &NBTitleNoteView::pageDateRequested, view, [view] {
        if (NBPageView *page = view->pageView())
            NBPageDateDialog::updateDate(*page);
    });
    return view;
}

double NBTitleNoteView::dateLineHeight()
{
    // Measured at the first call and kept, so a later change of the font doesn't alter the layout.
    static const double height = QFontMetricsF(DateFont()).height();
    return height;
}

// A line of 120.4 points gives rint(126.4) = 126, or kMinimumLineWidth if that is more, plus 14
// for the box. The height comes from the first display line alone.
QSizeF NBTitleNoteView::bestSize() const
{
    LumaretDoc *engine = engineDocument();
    Pane *pane = textPane();
    if (!engine || !pane)
        return QSizeF(kMinimumLineWidth, kMinimumLineHeight);
    // Lays the text out if it has no lines yet. If there are still none, the minimum size is
    // returned.
    if (!pane->displayLines || pane->displayLines->count() == 0)
        DocumentTotalHeight(engine, pane);
    if (!pane->displayLines || pane->displayLines->count() == 0)
        return QSizeF(kMinimumLineWidth, kMinimumLineHeight);
    DisplayLine first{};
    pane->displayLines.getEntry(&first, 0);
    // The line's own width, not the width it was laid out in.
    const double lineWidth = NaturalFillWidth(engine, pane, kMeasureWidth);
    return QSizeF(std::max(std::rint(lineWidth + kLineRoom), kMinimumLineWidth) + kBoxRoom,
                  std::max(first.frame[3], kMinimumLineHeight) + dateLineHeight() + kHeightRoom);
}

QRectF NBTitleNoteView::titleBoxFrame() const
{
    return subviewFrame().adjusted(0, 0, 0, -(dateLineHeight() + kDateGap));
}

QRectF NBTitleNoteView::dateLineFrame() const
{
    const QRectF box = titleBoxFrame();
    return QRectF(box.x(), box.bottom() + kDateGap, box.width(), dateLineHeight());
}

// Must agree with bestSize: what is taken off here is what was added there for the box and the
// date.
QRectF NBTitleNoteView::textViewFrame() const
{
    return subviewFrame().adjusted(kTextInsetX, kTextInsetY, -kTextInsetX, -kTextInsetY - dateLineHeight());
}

void NBTitleNoteView::install(NBPageView &pageView)
{
    NBTextNoteView::install(pageView);
    NBNote *title = note();
    // Read before the steps below and written back after them, so that fitting the frame to the
    // text doesn't change whether the title counts as coming from a template.
    const bool fromTemplate = title->fromTemplate();
    title->setReady(false);
    followText();
    textNote()->setReadyForPageView(false);
    title->setFromTemplate(fromTemplate);
    enforceTagColors(false);
    // This is how mouse events of the page view reach eventFilter. Qt keeps one entry per filter,
    // so installing again does no harm.
    pageView.installEventFilter(this);
    // Keeps the observer to one registration however often the view is installed. With no owner
    // yet the flag stays false, and a later install can still register.
    if (!m_observingRenames && pageView.owner()) {
        m_observingRenames = true;
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("hfquilo.externalRename"), pageView.owner()->notebookWindow(),
            [this](const platform::Notification &notice) { externalRename(notice); });
    }
}

// Changes the size and leaves the top left corner in place. An unchanged frame isn't set again,
// which spares the work of setNoteFrame on keystrokes that don't alter the size.
void NBTitleNoteView::followText()
{
    QRectF frame = note()->frame();
    frame.setSize(bestSize());
    if (frame != note()->frame())
        setNoteFrame(frame);
}

void NBTitleNoteView::textChanged(bool)
{
    followText();
}

void NBTitleNoteView::setNoteFrame(const QRectF &frame)
{
    NBTextNoteView::setNoteFrame(frame);
    Pane *pane = textPane();
    // After a new frame the selection is turned off unless the text view has the focus, so a title
    // that isn't being edited shows none.
    if (pane && !(textView() && textView()->hasFocus()))
        TurnOffSel(engineDocument(), pane);
}

void NBTitleNoteView::didResignFirstResponder()
{
    NBTextNoteView::didResignFirstResponder();
    NBPageView *page = pageView();
    // Reports a Tab out of the title, with the notebook window as the sender. Losing the focus in
    // another way sends nothing.
    if (textView()->tabEndedEditing() && page && page->owner()) {
        platform::NotificationCenter::defaultCenter().enqueueNotification(QStringLiteral("lmb.tabFromTitle"),
                                                                        page->owner()->notebookWindow());
    }
}

// The page's name wins over the title's text. Comparing first avoids a rename when they already
// agree.
void NBTitleNoteView::forceTitleMatch()
{
    const std::shared_ptr<NBElement> parent = note()->parent();
    const auto *page = dynamic_cast<const NBPage *>(parent.get());
    auto *title = static_cast<NBTitleNote *>(note());
    if (page && page->safeName() != title->plainTextString())
        title->externalRename(page->safeName());
}

void NBTitleNoteView::externalRename(const platform::Notification &notification)
{
    const std::shared_ptr<NBElement> parent = note()->parent();
    // The notice comes for any item renamed in the window, so the guid picks out this title's
    // page.
    if (parent && notification.userInfo.value(QStringLiteral("renamedItem")).toString() == parent->guid())
        forceTitleMatch();
}

void NBTitleNoteView::paintEvent(QPaintEvent *event)
{
    NBTextNoteView::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(zoom(), zoom());
    // One screen pixel in points. The box is drawn half a line inside its frame so that the stroke
    // isn't cut off: at zoom 2 the pen is 0.5 wide and the inset 0.25.
    const double line = 1 / zoom();
    const QRectF box = titleBoxFrame().adjusted(line / 2, line / 2, -line / 2, -line / 2);
    // Half the height makes the box's ends round; a very low box still gets a radius of 4.
    const double radius = std::max(box.height() / 2, 4.0);
    painter.setPen(QPen(QColor::fromRgbF(kBoxGrey, kBoxGrey, kBoxGrey), line));
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.5));
    painter.drawRoundedRect(box, radius, radius);

    const std::shared_ptr<NBElement> parent = note()->parent();
    auto *page = dynamic_cast<NBPage *>(parent.get());
    if (!page)
        return;
    // A working copy: drawLockImage moves its left edge, and the date is then drawn in what is
    // left.
    QRectF date = dateLineFrame();
    // A printed page shows no lock badge.
    if (!page->forPrinting()) {
        const bool locked = AnyContainerLock(page);
        if (locked)
            drawLockImage(painter, date);
        // Set on each paint, so the tip disappears once the lock does.
        setToolTip(locked ? LockReasonDescription(page->lockReason()) : QString());
    }
    const auto *notebook = dynamic_cast<const NBNotebook *>(note()->notebook());
    // Comes after the badge, so a locked page shows its padlock even when the date is hidden.
    if (!NBPrefController::sharedInstance().showTitleDate() ||
        (notebook && notebook->notebookType() == kNotebookTypeHelp))
        return;
    const QString text = QLocale().toString(QDateTime::fromSecsSinceEpoch(qint64(page->pageTime())),
                                            QLocale::ShortFormat);
    painter.setFont(DateFont());
    painter.setPen(Qt::gray);
    const QFontMetricsF metrics(DateFont());
    painter.drawText(date, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideRight, date.width()));
}

// Draws the padlock and moves the rectangle's left edge past it, so the caller must go on using
// the same rectangle. The ink is white only on a dark page colour with no background set by guid.
void NBTitleNoteView::drawLockImage(QPainter &painter, QRectF &rect) const
{
    const std::shared_ptr<NBElement> parent = note()->parent();
    const auto *page = dynamic_cast<const NBPage *>(parent.get());
    const bool white = page && page->backgroundGuid().isEmpty() && IsDark(page->backgroundKolor());
    // A padlock in the badge square at the start of the rectangle.
    const QRectF square = QRectF(rect.x(), rect.y(), rect.height(), rect.height()).adjusted(1, 1, -1, -1);
    const QColor ink = white ? Qt::white : QColor(64, 64, 64);
    painter.save();
    const QRectF body(square.x() + square.width() * 0.15, square.center().y(), square.width() * 0.7,
                      square.height() / 2);
    painter.setPen(QPen(ink, square.width() * 0.12));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half circle, the
    // shackle. The body is filled afterwards and covers its lower ends.
    painter.drawArc(QRectF(body.x() + body.width() * 0.2, square.y(), body.width() * 0.6, square.height() * 0.6),
                    0, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRect(body);
    painter.restore();
    // With a height of 16 the square is 14 wide after its inset, and the text starts 14 + 2 = 16
    // further right.
    rect.setLeft(rect.left() + square.width() + 2);
}

QPointF NBTitleNoteView::pagePoint(const QMouseEvent &event) const
{
    // Goes from the page view's pixels to page points, in which the note's frame is kept.
    return event.position() / zoom();
}

// The date can be changed only while neither the page nor its notebook is locked and no space is
// being inserted.
bool NBTitleNoteView::dateTakesClicks() const
{
    const NBPageView *page = pageView();
    const std::shared_ptr<NBElement> parent = note()->parent();
    const auto *notebook = dynamic_cast<const NBNotebook *>(note()->notebook());
    return page && parent && !parent->locked() && !(notebook && notebook->isLocked()) && !page->insertingSpace();
}

bool NBTitleNoteView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Other events, and those of other objects, go to the base class. The four types let through
    // are all QMouseEvents, which the cast below depends on.
    if (watched != pageView() || !isVisible() ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
         type != QEvent::MouseButtonDblClick))
        return NBTextNoteView::eventFilter(watched, event);
    return takeMouse(*static_cast<QMouseEvent *>(event));
}

// True keeps the event from the page view, false lets it through. A press decides who owns the
// click, and the two flags carry that choice through the moves to the release.
bool NBTitleNoteView::takeMouse(QMouseEvent &event)
{
    NBPageView *page = pageView();
    NBLumaretView *text = textView();
    const QPointF point = pagePoint(event);
    const QPointF origin = frame().topLeft();
    const bool leftButton = event.button() == Qt::LeftButton;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Cleared at each press, so a click whose release never arrived can't affect the next one.
        m_clickInDate = false;
        m_clickInText = false;
        if (!leftButton || (page->owner() && page->owner()->fileStatusShowing()))
            return false;
        if (dateTakesClicks() && dateLineFrame().translated(origin).contains(point)) {
            m_clickInDate = true;
            return true;
        }
        // While the page view inserts space the text takes no clicks.
        const NBLumaretDocument *document = noteDocument();
        // Even with 2 points of click room this area ends 1 point above the date line, so the two
        // never compete for a click.
        const QRectF textArea = textViewFrame().translated(origin).adjusted(-kTextClickRoom, -kTextClickRoom,
                                                                           kTextClickRoom, kTextClickRoom);
        if (!text || !document || document->blockSelection() || !textArea.contains(point))
            return false;
        m_clickInText = true;
        // The focus is moved before the press is forwarded, so the text view already has it when
        // it handles the click.
        text->setFocus(Qt::MouseFocusReason);
        break;
    }
    case QEvent::MouseMove:
        // The date takes no drag; a drag in the text selects.
        if (m_clickInDate)
            return true;
        if (!m_clickInText)
            return false;
        break;
    case QEvent::MouseButtonRelease:
        // Another button released during a click is swallowed but doesn't end it.
        if (!leftButton)
            return m_clickInDate || m_clickInText;
        if (m_clickInDate) {
            m_clickInDate = false;
            // Works like a push button: letting go outside the date cancels the click, though the
            // release is still taken.
            if (dateLineFrame().translated(origin).contains(point))
                Q_EMIT pageDateRequested();
            return true;
        }
        if (!m_clickInText)
            return false;
        // The click ends here, but the release is still forwarded, as the text view needs it to
        // finish its selection.
        m_clickInText = false;
        break;
    default:
        return false;
    }
    // The position belongs to the page view and must be mapped, or the text view would place the
    // click wrongly. The page must be an ancestor of the text view for this.
    const QPointF local = text->mapFrom(page, event.position());
    QMouseEvent forwarded(event.type(), local, text->mapToGlobal(local), event.button(), event.buttons(),
                          event.modifiers());
    // Delivered before the call returns, so an event on the stack will do. The click counts as
    // taken whether or not the text view accepts it.
    QApplication::sendEvent(text, &forwarded);
    return true;
}
