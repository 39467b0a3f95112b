/*
 * Drags the selection out of the view and takes drops into it. startExternalDrag hands a column
 * selection to the column drag; other content is copied to mime data and runDrag blocks until the
 * drag ends. On the receiving side, an accepted enter stores the data's category in
 * m_dragDataType, each move asks dragOperation for the action, and the drop asks once more before
 * it pastes. g_dragClipboard and g_dragSourceRange are filled only around runDrag and let a drop
 * use the engine's own copy. The pane's dragDestination carries the drop cp from dragOperation to
 * the paste, with 0 for no mark.
 */
#include "LBDraftView.h"

#include "BWUndoManager.h"
#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "LBPasteboard.h"
#include "LBViewService.h"
#include "NotificationCenter.h"
#include "bwPasteboard.h"
#include "draw/dragImage.h"
#include "edit/deleteText.h"
#include "edit/registeredRange.h"
#include "edit/replaceRangeCore.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "layout/locator.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "panes/selectionTrack.h"
#include "properties/propertyRecords.h"
#include "tables/table.h"
#include "text/words.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QVariantMap>

#include <algorithm>

namespace {

const QString kDragStatusNotification = QStringLiteral("lmb.dragStatus");

// Locator options of a drop point: any cp, beside lines too.
constexpr uint32_t kLocateDrop = 7;

// Whether the drag brings files: the engine opens none of them yet.
bool BringsFiles(const QMimeData &data)
{
    // One local file among the URLs is enough to turn the drag away; web links alone, or no URLs,
    // give false.
    const QList<QUrl> urls = data.urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

} // namespace

bool LBDraftView::canStartDrag(const QPointF &point) const
{
    Pane *shown = pane();
    if (!shown || !m_viewService || !m_viewService->dragAndDrop() || m_selectionType == kSelectColumnResize)
        return false;
    const SelectState &selection = shown->selectState;
    // An insertion point has equal ends and nothing to drag.
    if (selection.limitCp <= selection.firstCp)
        return false;
    PointLocator locator;
    locator.doc = m_lumaretDoc;
    locator.pane = shown;
    locator.characterHit = 1;
    LocatePointInDoc(point.x(), point.y(), &locator, 0);
    // A column's border starts a resize, not a drag.
    if (locator.cp == kNoCp || locator.zone != kZoneText || locator.columnEdge >= 0)
        return false;
    // The limit is exclusive: with 10 to 15 selected, a press on cp 14 can drag and one on cp 15
    // cannot.
    if (locator.cp < selection.firstCp || locator.cp >= selection.limitCp)
        return false;
    if (m_selectionType != kSelectCellBlock)
        return true;
    // By a column header: one of the block's, with columns left to pass.
    if (!IsColumnSelection(selection) || locator.headerColumn < int32_t(selection.firstColumnIndex)
        || locator.headerColumn >= int32_t(selection.limitColumnIndex))
        return false;
    TableProperties table{};
    FetchTable(m_lumaretDoc, selection.firstCp + 1, nullptr, nullptr, &table);
    // With 2 of 4 columns selected, 4 > 2 allows the drag; with all 4 selected there is no column
    // left to move past.
    return table.columnCount > selection.limitColumnIndex - selection.firstColumnIndex;
}

// Blocks until the drag ends, so a drop on a view of this program is handled inside exec.
// startExternalDrag ignores the returned action: the text of a move is deleted by dropFromLumaret,
// not by the source side.
Qt::DropAction LBDraftView::runDrag(QDrag &drag)
{
    return drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

QImage LBDraftView::dragImage(const QRectF &rect, double scale) const
{
    // Only the content shows: what it leaves undrawn stays transparent.
    const QSize size = (rect.size() * scale).toSize().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be filled before anything is drawn.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        // Set after the scale, so the shift is in the units of rect: with its corner at (100, 50)
        // and scale 2, the point (110, 60) lands on pixel (20, 20).
        painter.translate(-rect.topLeft());
        DrawDragImage(&painter, m_lumaretDoc, pane(), rect);
    }
    return image;
}

void LBDraftView::startExternalDrag()
{
    m_dragStartTimer.stop();
    m_selectionType = 0;
    Pane *shown = pane();
    LBPaneEditor *paneEditor = editor();
    if (!m_dragEvent || !shown || !paneEditor)
        return;
    // Copied before the reset, because the press point is still needed for the column drag or the
    // hot spot.
    const PendingPress press = *m_dragEvent;
    m_dragEvent.reset();
    if (IsColumnSelection(shown->selectState)) {
        const QRectF rect = RectForDragImage(m_lumaretDoc, shown);
        if (rect.width() > 0 && rect.height() > 0)
            startColumnDrag(press.point, rect, dragImage(rect, pointScale()));
        else
            setBlockBlink(false);
        // On a started column drag the blink stays blocked here; endColumnDrag releases it.
        return;
    }
    // Owned here until setMimeData takes it over, so the early return below frees it.
    auto data = std::make_unique<QMimeData>();
    LBPasteboard writer(data.get());
    LumaretDocPtr clip = paneEditor->copyToPasteboard(&writer);
    const QRectF rect = clip ? RectForDragImage(m_lumaretDoc, shown) : QRectF();
    if (rect.width() <= 0 || rect.height() <= 0) {
        setBlockBlink(false);
        return;
    }
    double zoom = m_viewService ? m_viewService->dragZoomForView(this) : 1.0;
    if (zoom == 0)
        zoom = 1.0;
    // Replaces the view's zoom by the drag's: a pointScale of 3 at zoom 1.5 gives 2 for a drag
    // zoom of 1.
    const double scale = pointScale() * zoom / m_zoomValue;
    const QImage image = dragImage(rect, scale);
    if (m_viewService)
        m_viewService->setStatusMessage(QString(), false, false);

    // Both globals must be set before the drag runs, since dragOperation and dropEvent read them
    // during it, and cleared after it, or a later drag from elsewhere would pass for this one.
    g_dragClipboard = std::move(clip);
    g_dragSourceRange = {m_lumaretDoc, shown->selectState.firstCp, shown->selectState.limitCp};
    QDrag drag(this);
    drag.setMimeData(data.release());
    drag.setPixmap(QPixmap::fromImage(image));
    // The press keeps its place in the image: 10 to the right of the rectangle's left edge at
    // scale 2 is pixel 20.
    drag.setHotSpot(((press.point - rect.topLeft()) * scale).toPoint());
    runDrag(drag);
    g_dragClipboard.reset();
    g_dragSourceRange = DocRange{};
    setBlockBlink(false);
}

void LBDraftView::postDragStatus(bool drag)
{
    platform::NotificationCenter::defaultCenter().postNotification(kDragStatusNotification, this,
                                                                   QVariantMap{{QStringLiteral("drag"), drag}});
}

void LBDraftView::setDragMark(int32_t cp)
{
    Pane *shown = pane();
    if (!shown || shown->dragDestination == cp)
        return;
    // The old mark is kept so that both places are redrawn. Going from 0 to 12 marks only cps 11
    // to 13, cut at the document's end; the 0 is skipped because it means no mark.
    const int32_t old = shown->dragDestination;
    shown->dragDestination = cp;
    for (const int32_t mark : {old, cp}) {
        if (mark != 0)
            _MarkCps(m_lumaretDoc, shown, std::max(0, mark - 1), std::min(m_lumaretDoc->userLength, mark + 1));
    }
}

void LBDraftView::dragEnterEvent(QDragEnterEvent *event)
{
    // Cleared first, so after a refused enter dragOperation answers IgnoreAction.
    m_dragDataType = 0;
    const QMimeData *data = event->mimeData();
    if (isLocked() || !pane() || !data || BringsFiles(*data)) {
        event->ignore();
        return;
    }
    const PasteboardCategory type = PasteboardDataType(data, g_clipboardTypes);
    if (type == kPasteboardNothing || (type == kPasteboardImage && m_lumaretDoc->lineEditor)) {
        event->ignore();
        return;
    }
    m_dragDataType = type;
    if (m_document)
        m_document->focusPane(pane());
    postDragStatus(true);
    // Needs m_dragDataType set above. The enter is accepted even when this point gives
    // IgnoreAction, since Qt sends moves only to a widget that accepted the enter, and a later
    // point may allow the drop.
    event->setDropAction(dragOperation(*event));
    event->accept();
}

void LBDraftView::dragMoveEvent(QDragMoveEvent *event)
{
    const Qt::DropAction action = dragOperation(*event);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void LBDraftView::dragLeaveEvent(QDragLeaveEvent *)
{
    setDragMark(0);
    m_dragDataType = 0;
    postDragStatus(false);
}

// Besides choosing the action, this moves or clears the drop mark, which dropEvent then reads as
// the place to paste.
Qt::DropAction LBDraftView::dragOperation(const QDropEvent &event)
{
    Pane *shown = pane();
    if (m_dragDataType == 0 || !shown || (m_dragDataType == kPasteboardImage && m_lumaretDoc->lineEditor))
        return Qt::IgnoreAction;
    // Compares documents, not views, so a drag between two views of one document counts as its
    // own.
    const bool fromHere = g_dragClipboard && g_dragSourceRange.lumaretDoc == m_lumaretDoc;
    const QPointF point = toPoints(event.position());
    PointLocator locator;
    locator.doc = m_lumaretDoc;
    locator.pane = shown;
    if (point.x() >= 0 && point.y() >= 0)
        LocatePointInDoc(point.x(), point.y(), &locator, kLocateDrop);
    // Nowhere to drop, or back into the dragged text itself.
    if (locator.cp == kNoCp
        || (fromHere && locator.cp >= g_dragSourceRange.firstCp && locator.cp <= g_dragSourceRange.limitCp)) {
        // Both ends of the source count as inside: for a drag of 10 to 15, cps 10 and 15 are
        // refused and 16 is allowed.
        setDragMark(0);
        return Qt::IgnoreAction;
    }
    setDragMark(locator.cp);
    // Only a drag within one document can move; text from another document is copied and stays
    // there.
    if (fromHere && (event.possibleActions() & Qt::MoveAction))
        return Qt::MoveAction;
    return Qt::CopyAction;
}

void LBDraftView::dropEvent(QDropEvent *event)
{
    // Asked again so that the mark matches the point of the drop itself.
    const Qt::DropAction action = dragOperation(*event);
    LBPaneEditor *paneEditor = editor();
    if (action != Qt::IgnoreAction && paneEditor) {
        // Set for a drag from any document of this program, not only this one.
        if (g_dragClipboard) {
            dropFromLumaret(action);
        } else {
            SelectCpsCore(m_lumaretDoc, pane(), pane()->dragDestination, pane()->dragDestination, true, false);
            // The drop's data as a pasteboard of its own, for the engine's paste to read.
            const std::unique_ptr<QMimeData> data = CopyOfMimeData(event->mimeData());
            LBPasteboard pasteboard(data.get());
            paneEditor->paste(&pasteboard, false);
        }
        // A paste made by dropping is named so, in the owner's step too.
        const TextUndoEntry *recorded = CurrentTextUndoEntry();
        LumaretHost *host = CurrentLumaretHost();
        // A step with another name, such as that of a move, keeps it.
        if (recorded && recorded->descriptor == kUndoNamePaste && host)
            host->SetUndoDescription(m_lumaretDoc->bridgeContext, kUndoNameDrop);
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
    m_dragDataType = 0;
    // Cleared only now, because both ways of pasting read dragDestination.
    setDragMark(0);
    update();
    postDragStatus(false);
}

// A copy only pastes. A move opens an undo step over source and drop point, deletes the source,
// pastes with undo suppressed and then commits the step, so one undo reverts both halves.
void LBDraftView::dropFromLumaret(Qt::DropAction action)
{
    Pane *shown = pane();
    LBPaneEditor *paneEditor = editor();
    const int32_t mark = shown->dragDestination;
    if (mark != 0)
        SelectCpsCore(m_lumaretDoc, shown, mark, mark, false, false);
    const int32_t draggedLength = g_dragSourceRange.limitCp - g_dragSourceRange.firstCp;
    DocRange drop{m_lumaretDoc, shown->selectState.firstCp, shown->selectState.firstCp};
    const bool move = action == Qt::MoveAction;
    // A move deletes the dragged text and pastes it at the drop point as one step.
    DocRange step{m_lumaretDoc, std::min(g_dragSourceRange.firstCp, drop.firstCp),
                  std::max(g_dragSourceRange.limitCp, drop.firstCp)};
    int32_t lengthBefore = 0;
    if (move) {
        SetUndoForRange(step, shown, kUndoReplaceRange, kUndoNameMoveText);
        m_document->documentWillChange();
        {
            // The deletion shifts cps, so both ranges are registered while it runs. Moving 10 to
            // 15 to cp 30 starts with step 10 to 30; afterwards the drop point is 25 and the step
            // 10 to 25.
            RegisteredRange keepDrop(&drop, 0);
            RegisteredRange keepStep(&step, 0);
            // Text dragged by words leaves no double space behind.
            const bool byWords =
                g_lumaretConfig.smartCopyPaste && g_dragClipboard->paneCount > 0
                && g_dragClipboard->panes[0].selectState.units == kWordUnits;
            if (byWords) {
                SelectCpsCore(m_lumaretDoc, shown, g_dragSourceRange.firstCp, g_dragSourceRange.limitCp, false,
                              false);
                // Set after the selection call and before DeleteText, so that the deletion sees a
                // selection made by words.
                shown->selectState.units = kWordUnits;
                DeleteText(m_lumaretDoc, shown, true, false, 0);
            } else {
                // The deletion gets a copy, so the global range is not handed out for changing.
                DocRange dragged = g_dragSourceRange;
                DeleteTextInRange(&dragged, shown);
            }
        }
        SelectCpsCore(m_lumaretDoc, shown, drop.firstCp, drop.firstCp, false, false);
        m_document->setSuppressUndo(true);
        // Measured after the deletion, which step already reflects, so that only the paste's
        // growth is added later.
        lengthBefore = m_lumaretDoc->userLength;
    }
    const bool pasted = paneEditor->pasteInternal(g_dragClipboard.get(), false);
    if (move) {
        m_document->setSuppressUndo(false);
        // In the example above, pasting 5 cps brings the step's limit from 25 back to 30.
        step.limitCp += m_lumaretDoc->userLength - lengthBefore;
        CommitUndoForRange(&step);
        m_document->documentDidChange();
    }
    if (!pasted) {
        // The deletion of a move is taken back.
        BWUndoManager *manager = move && m_viewService ? m_viewService->undoManager() : nullptr;
        // The step was committed above, so undoing it restores the dragged text; a failed copy has
        // deleted nothing.
        if (manager)
            manager->undo();
        return;
    }
    if (m_lumaretDoc->lineEditor)
        return;
    if (g_smartPasteCount > 0) {
        // The spaces a smart paste put around the word stay out of the selection.
        const int32_t first = shown->selectState.limitCp - g_smartPasteCount;
        SelectCpsCore(m_lumaretDoc, shown, first, WordLimit(m_lumaretDoc, shown, first, false), true, false);
        shown->selectState.units = kWordUnits;
    } else if (!m_lumaretDoc->alreadySelected) {
        // Selects the dropped text, 25 to 30 in that example, unless the document is flagged as
        // already selected.
        SelectCpsCore(m_lumaretDoc, shown, drop.firstCp, drop.firstCp + draggedLength, true, false);
    }
}
