/*
 * Turns typed or composed text into new text notes at the page's insertion point. A composition is
 * only held in m_markedText and painted by the page; committed text goes to insertText, which has
 * a working document built, written out as lumx and handed to createTextNoteWithLumx, where the
 * note is made, framed and saved. m_insertionRect and m_markedTextRect, both in page points, say
 * where the text goes. A working document needs the insertion point's font and colour, so plain()
 * runs first when there is no font. For typed text and lists, the undo step of the new note then
 * becomes a typing step.
 */
#include "Views/NBPageView.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBDateText.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBPageLayout.h"
#include "Model/NBTextNote.h"
#include "Model/NBTextStyles.h"
#include "Model/NBTextUndo.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageOverlayView.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBTextNoteView.h"

#include "BWPopoverBaseVC.h"
#include "LBDocument.h"
#include "bwKolor.h"
#include "bwLog.h"
#include "bwQtColor.h"
#include "document/LumaretDoc.h"
#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "layout/draftLayout.h"
#include "lists/listEdit.h"
#include "lumx/lumxWriter.h"
#include "NotificationCenter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Composition text is shown on this warm yellow.
const QColor kMarkedTextBackground = QColor::fromRgbF(1.0f, 211 / 255.0f, 90 / 255.0f, 1.0f);
// A new text note is never narrower, and never starts higher on the page.
constexpr double kNarrowestText = 32;
constexpr double kTopmostTextY = 19;
constexpr double kNewTextHeight = 16;
// What a new note's frame keeps clear of the visible area's right edge, and
// how far left of the visible centre a note must start to be centred.
constexpr double kRightRoom = 16;
constexpr double kProposedExtra = 24;
constexpr double kCentreDistance = 48;
constexpr double kBesideRightEdge = 8;

// The engine's typing step and its undo name.
constexpr int32_t kUndoActionTyping = 14;
constexpr int32_t kUndoNameTypingStep = 28;

// Null comes back for a null note, a note of another class and a text note without a document.
LumaretDoc *NoteDocument(NBNote *note)
{
    auto *text = dynamic_cast<NBTextNote *>(note);
    return text && text->document() ? text->document()->lumaretDoc() : nullptr;
}

// A working document for new text in the insertion point's style.
LumaretDocPtr DocumentForTyping(const NBPageView &pageView)
{
    // The font and the colour must be set by now: the callers run plain() first when there is no
    // font.
    NBInsertionPointLook look;
    look.mask = uint32_t(pageView.insertionPointMask());
    look.fontName = pageView.insertionPointFont()->family();
    look.pointSize = pageView.insertionPointFont()->pointSizeF();
    look.colour = KolorFromColorCore(pageView.insertionPointColor());
    return CreateTempLumaretDoc(look);
}

// The new note's view goes on the page and takes the focus; when the note's
// step "Add Note" is the notebook's current one, it becomes a typing step
// that the keystrokes that follow join.
void InstallTypedNote(NBPageView &pageView, NBNoteView &view)
{
    pageView.installNote(&view);
    view.becomeFirstResponder(0);
    NBNotebook *owning = pageView.notebook();
    BWUndoManager *undo = owning ? owning->undoManager() : nullptr;
    // The undo manager fills this in with the name of its current step. Only a step still named
    // kUndoNameAddNote is changed, so a different step that is current by now keeps its action and
    // name.
    int32_t descriptor = -1;
    if (undo && undo->dataForCurrentUndoAction(nullptr, &descriptor) && descriptor == kUndoNameAddNote) {
        undo->updateCurrentAction(kUndoActionTyping);
        undo->updateCurrentDescriptor(kUndoNameTypingStep);
        const auto *text = dynamic_cast<const NBTextNoteView *>(&view);
        CoalesceAddAndTypeUndo(owning, NoteDocument(view.note()),
                               text && text->textView() ? text->textView()->pane() : nullptr);
    }
}

} // namespace

// Composition.

QFont NBPageView::markedTextFont() const
{
    // Bold and italic are only added, so a font that is bold by itself stays bold without the mask
    // bit. Underline and strike follow the mask alone, whatever the font had.
    QFont font = m_insertionPointFont.value_or(NBPrefController::sharedInstance().defaultFont());
    if (m_insertionPointMask & kStyleBold)
        font.setBold(true);
    if (m_insertionPointMask & kStyleItalic)
        font.setItalic(true);
    font.setUnderline((m_insertionPointMask & kStyleUnderline) != 0);
    font.setStrikeOut((m_insertionPointMask & kStyleStrike) != 0);
    return font;
}

void NBPageView::setMarkedText(const QString &text)
{
    // A composition keeps the place where it began: showing it removes the
    // insertion point, and every later update replaces the text shown there.
    const bool composing = hasMarkedText();
    // With no composition under way, an empty insertion rectangle means the page has no place for
    // text, and the update is dropped.
    if (!composing && m_insertionRect.isEmpty())
        return;
    if (!m_insertionPointFont)
        plain();
    const QPointF anchor = composing ? m_markedTextRect.topLeft() : m_insertionRect.topLeft();
    // The old area must be repainted before m_markedTextRect changes: when the text shrinks from
    // 40 points wide to 25, the last 15 are covered by this call only.
    if (composing)
        update(DeviceRectForPageRect(m_markedTextRect.adjusted(-1, -1, 1, 1), m_zoomValue));
    if (text.isEmpty()) {
        // The composition was emptied: the insertion point comes back to its place.
        m_markedText.clear();
        // The width of 1 matters, as an empty m_insertionRect counts as no insertion point at all.
        m_insertionRect = QRectF(anchor, QSizeF(1, kInsertionHeight));
        m_insertionPointOn = true;
        invalidateInsertionPoint();
        return;
    }
    m_markedText = text;
    // The top left corner stays at the anchor while the box takes the measured size of the text,
    // so a growing composition extends to the right and down.
    m_markedTextRect = QRectF(anchor, QFontMetricsF(markedTextFont()).size(0, text));
    turnOffInsertionPoint();
    update(DeviceRectForPageRect(m_markedTextRect.adjusted(-1, -1, 1, 1), m_zoomValue));
}

// Drops a composition without making a note of it; text that is to be kept goes through
// unmarkText.
void NBPageView::shutDownTextInput()
{
    if (m_markedText.isEmpty())
        return;
    // The input method has to give up its composition too, or it would go on updating text the
    // page no longer holds.
    QGuiApplication::inputMethod()->reset();
    // Only the text is cleared. m_markedTextRect keeps its value, as the repaint below still needs
    // the area to wipe.
    m_markedText.clear();
    update(DeviceRectForPageRect(m_markedTextRect.adjusted(-1, -1, 1, 1), m_zoomValue));
}

// Ends a composition by keeping its text: insertText treats it like a commit and, after making the
// note, clears the marked text through shutDownTextInput.
void NBPageView::unmarkText()
{
    if (hasMarkedText())
        insertText(m_markedText);
}

void NBPageView::drawMarkedText(QPainter &painter) const
{
    if (!hasMarkedText())
        return;
    // The rectangle is used unscaled, so the painter must already work in page points. Saving and
    // restoring it keeps the font and pen set here out of whatever is drawn next.
    painter.save();
    painter.fillRect(m_markedTextRect, kMarkedTextBackground);
    painter.setFont(markedTextFont());
    const BWColor colour = m_insertionPointColor.value_or(NBPrefController::sharedInstance().defaultColor());
    painter.setPen(QColorFromColor(colour));
    painter.drawText(m_markedTextRect, Qt::AlignLeft | Qt::AlignTop, m_markedText);
    painter.restore();
}

void NBPageView::inputMethodEvent(QInputMethodEvent *event)
{
    event->accept();
    if (!event->commitString().isEmpty()) {
        // The input method ended its composition with this text: nothing is
        // left for it to discard.
        const QString committed = event->commitString();
        insertText(committed);
        return;
    }
    // An event without committed text is an update of the composition, and an empty preedit string
    // ends it and brings the insertion point back.
    setMarkedText(event->preeditString());
}

QVariant NBPageView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    // Always on: the insertion point comes and goes with clicks, and typing
    // without it makes nothing.
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: {
        // The input method places its window by this rectangle, so page points become widget
        // coordinates: at zoom 2 a place at (100, 50) is reported at (200, 100).
        const QRectF place = hasMarkedText() ? m_markedTextRect : m_insertionRect;
        return QRectF(place.topLeft() * m_zoomValue, place.size() * m_zoomValue);
    }
    case Qt::ImFont: return markedTextFont();
    // The bare page has no text around its insertion point, so the positions are 0 and the strings
    // below are empty.
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: return 0;
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection: return QString();
    case Qt::ImHints: return int(Qt::ImhNone);
    default: return BWView::inputMethodQuery(query);
    }
}

// Committed text.

void NBPageView::insertText(const QString &text)
{
    BWPopoverBaseVC::closePopovers();
    // Showing the composition took the insertion point away, so its place is restored from the
    // marked text. Without this the test below would find an empty rectangle and drop the text.
    if (hasMarkedText())
        m_insertionRect = m_markedTextRect;
    if (!hasFocus() || m_insertionRect.isEmpty())
        return;
    if (text.isEmpty())
        return;
    static const QString kListMarkers = QStringLiteral("#*-1");
    // A marker starts a list only when it comes alone: "-" makes a list note, while "-a" or "2"
    // becomes ordinary text. A lone null character makes nothing.
    if (text.size() == 1 && NBPrefController::sharedInstance().autoLists() && kListMarkers.contains(text.front()))
        newAutoList(text.front().unicode());
    else if (text != QString(QChar(0)))
        createTextNoteWithString(text, false, true, QPointF());
    // This comes last because unmarkText passes m_markedText itself by reference: clearing it
    // earlier would empty the text before it reached the note.
    shutDownTextInput();
}

NBNoteView *NBPageView::createTextNoteWithString(const QString &text, bool fullWidth, bool allowDate, QPointF at)
{
    // The point (0, 0) stands for no place given, so a caller cannot ask for a note at the page's
    // very origin.
    QPointF point = at;
    if (point.isNull())
        point = insertionPoint(kNoteTypeText);
    // Zero means that no width is proposed, and createTextNoteWithLumx then chooses one. Otherwise
    // the text may reach the visible right edge: with the edge at 600, a point at 450 gives 150,
    // and a point at 590 gives 32 instead of 10.
    double width = 0;
    if (!fullWidth && NBPrefController::sharedInstance().expandNewText())
        width = std::max(visibleArea().right() - point.x(), kNarrowestText);

    if (!m_insertionPointFont)
        plain();
    const LumaretDocPtr document = DocumentForTyping(*this);
    if (!document)
        return nullptr;
    // Starting at the limit of knot 0 keeps that knot out of what the text replaces.
    DocRange range{document.get(), KnotLimitCp(document.get(), 0), document->userLength};
    Pane *pane = ViewlessPane(document.get());
    // Dated text starts with a line of the date; the note then takes the
    // width of its text.
    const std::optional<QString> date =
        allowDate && NBPrefController::sharedInstance().newTextDate() ? CurrentDateText() : std::nullopt;
    if (date) {
        if (!ReplaceRangeWithString(&range, pane, *date + u'\n'))
            return nullptr;
        // This relies on ReplaceRangeWithString leaving limitCp at the end of what it put in. With
        // firstCp moved there the range is empty, and the typed text follows the date line instead
        // of replacing it.
        range.firstCp = range.limitCp;
        width = 0;
    }
    if (!text.isEmpty() && !ReplaceRangeWithString(&range, pane, text))
        return nullptr;
    // The answer of NaturalFillWidth is used but held to the minimum: 80 stays 80, and 10 becomes
    // 32.
    if (width != 0)
        width = std::max(double(NaturalFillWidth(range.lumaretDoc, pane, float(width))), kNarrowestText);
    QString error;
    const std::optional<QString> lumx = LumxFromDoc(document.get(), &error);
    // The failures up to here come before an undo step is opened or a note is made, so there is
    // nothing to take back.
    if (!lumx)
        return nullptr;

    // The frame starts kInsertionAscent above the point, the same distance performDrop keeps
    // between a point and the top of m_insertionRect.
    NBNoteView *view = createTextNoteWithLumx(*lumx, QPointF(point.x(), point.y() - kInsertionAscent), width, false);
    if (!view)
        return nullptr;
    InstallTypedNote(*this, *view);
    // The document is fetched from the new note, since the one built above only served to write
    // the lumx. The caret goes one position before userLength, so a length of 6 gives 5, and an
    // empty document gives 0.
    if (LumaretDoc *typed = NoteDocument(view->note()))
        view->setSelectedRange(std::max(typed->userLength - 1, 0), 0);
    return view;
}

NBNoteView *NBPageView::createTableNote(int32_t rows, int32_t columns, QPointF at)
{
    // Room for the table up to the visible right edge, but never too narrow.
    static constexpr double kRightGap = 24 + 16;
    static constexpr double kNarrowestTable = 200;
    if (!m_insertionPointFont)
        plain();
    const LumaretDocPtr document = DocumentForTyping(*this);
    if (!document || !CreateTable(document.get(), ViewlessPane(document.get()), rows, columns))
        return nullptr;
    QString error;
    const std::optional<QString> lumx = LumxFromDoc(document.get(), &error);
    if (!lumx)
        return nullptr;
    // With the visible right edge at 800, a table at x 100 is offered 660 points. At x 700 only 60
    // would be left, so it gets 200 and runs past the edge.
    const double width = std::max(visibleArea().right() - at.x() - kRightGap, kNarrowestTable);
    NBNoteView *view = createTextNoteWithLumx(*lumx, at, width, false);
    if (!view)
        return nullptr;
    // The table is installed without InstallTypedNote, so its undo step is not turned into a
    // typing step here.
    installNote(view);
    view->becomeFirstResponder(0);
    view->setSelectedRange(0, 0);
    return view;
}

NBNoteView *NBPageView::createTextNoteWithLumx(const QString &lumx, QPointF at, double proposedWidth,
                                               bool undoChildren)
{
    NBNotebook *owning = notebook();
    if (lumx.isEmpty() || !m_page || !owning)
        return nullptr;
    // The step is opened before the page changes and names the page. The note's guid exists only
    // after createNote, so registerUndoGuid adds it later; when no note is made, popUndo takes the
    // step away again.
    owning->setUndo(kNoUndoID, undoChildren ? kUndoWithChildren : kUndoElement, kUndoNameAddNote, {m_page->guid()});
    const auto note = std::dynamic_pointer_cast<NBTextNote>(m_page->createNote(QString(), kNoteTypeText));
    if (!note) {
        owning->popUndo();
        return nullptr;
    }
    note->setLumx(lumx);
    owning->registerUndoGuid(note->guid());
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    if (preferences.newTextBorder())
        note->setDefaultBorder();
    m_page->setLastTextX(at.x());

    const double x = at.x();
    const double y = std::max(at.y(), kTopmostTextY);
    double width = preferences.defaultSizeForNoteType(kNoteTypeText).width();
    bool autoExpand = false;
    // A preferred width other than zero is used as it is, and the proposed width then has no
    // effect. Only a width of 0 is worked out from the visible area.
    if (width == 0) {
        const QRectF visible = visibleArea();
        const double widest = visible.right() - x - kRightRoom;
        if (proposedWidth != 0) {
            // With the right edge at 600 and x at 450, the widest is 134: a proposal of 80 gives
            // 104, and one of 150 is cut from 174 to 134.
            width = std::min(proposedWidth + kProposedExtra, widest);
            autoExpand = true;
        } else {
            const double centre = visible.center().x();
            // Far enough left of the centre, the note reaches as far to the right of it: with the
            // visible area from 0 to 800, x 300 gives 200. At x 390 it would run to the edge less
            // 8, which is 402, and the clamp cuts that to 394.
            width = x <= centre - kCentreDistance ? 2 * (centre - x) : visible.right() - x - kBesideRightEdge;
            // The inner maximum keeps the upper bound from falling below 0 when x lies near or
            // past the right edge, as std::clamp needs its bounds in order.
            width = std::clamp(width, 0.0, std::max(widest, 0.0));
        }
        width = std::round(width);
    }
    QRectF frame(x, y, width, kNewTextHeight);
    // Snapping may change the frame in place, so from here on the frame counts and not x, y and
    // width; the view below is placed by its corner too.
    SnapRectangleToGrid(m_page->pageGrid(), false, false, true, frame);
    note->setFrame(frame);
    if (NBNotebookStorage *storage = owning->storage()) {
        storage->saveElement(note);
        storage->saveElement(m_page);
    }

    // Being empty is allowed only while the view is made. It is withdrawn before the test for
    // null, so that both ways out leave it off.
    note->setAllowEmpty(true);
    NBNoteView *view = NBNoteView::viewForNote(note, frame.topLeft());
    note->setAllowEmpty(false);
    if (!view) {
        // The note stays on the page, shown once the page shows its zidir again.
        LogString(QStringLiteral("No view for the new text note"));
        return nullptr;
    }
    view->setAutoExpand(autoExpand);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.pageEdit"), owning,
                                                                   {{QStringLiteral("guid"), m_page->guid()}});
    return view;
}

NBNoteView *NBPageView::newAutoList(char16_t listType)
{
    if (!m_insertionPointFont)
        plain();
    const LumaretDocPtr document = DocumentForTyping(*this);
    if (!document)
        return nullptr;
    // The typed marker only chooses the list's properties; it is not put into the document as
    // text.
    PropertyRecord list{};
    GetDefaultListProperties(listType, &list);
    if (!InsertList(document.get(), ViewlessPane(document.get()), &list, false, false, false))
        return nullptr;
    QString error;
    const std::optional<QString> lumx = LumxFromDoc(document.get(), &error);
    if (!lumx)
        return nullptr;
    const QPointF point = insertionPoint(kNoteTypeText);
    // No width is proposed, so the note gets the preferred width or one worked out from the
    // visible area.
    NBNoteView *view = createTextNoteWithLumx(*lumx, QPointF(point.x(), point.y() - kInsertionAscent), 0, false);
    if (!view)
        return nullptr;
    InstallTypedNote(*this, *view);
    return view;
}
