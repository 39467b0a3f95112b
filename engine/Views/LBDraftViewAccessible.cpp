/*
 * Presents the draft view to assistive technology as an editable multi-line text. Outside,
 * positions are offsets from the first visible cp; base() supplies the difference, which is added
 * on the way into the engine and subtracted on the way out. Nothing is cached: each query asks the
 * view for its document and pane again, so a view that has lost them answers with empty values.
 * The methods that change the selection all end in setSelection, which goes through the pane's
 * editor.
 */
#include "LBDraftViewAccessible.h"

#include "LBDocument.h"
#include "LBDraftView.h"
#include "LBPaneEditor.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "layout/locator.h"
#include "panes/paneRecords.h"

#include <algorithm>

namespace {

constexpr char16_t kObjectReplacement = 0xFFFC;

} // namespace

LBDraftViewAccessible::LBDraftViewAccessible(LBDraftView *view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

// The cast goes by the object, not by the class name passed in, so subclasses of the view are
// served too. Null lets Qt try its other factories; an interface that is returned belongs to Qt's
// accessibility cache.
QAccessibleInterface *LBDraftViewAccessible::factory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<LBDraftView *>(object))
        return new LBDraftViewAccessible(view);
    return nullptr;
}

LBDraftView *LBDraftViewAccessible::draftView() const
{
    return static_cast<LBDraftView *>(widget());
}

void *LBDraftViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast to the text base matters: the caller gets a void pointer and reads it as that base,
    // whose address may differ from this object's.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LBDraftViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    // Worked out at each query, so locking the document shows at once; without a document the text
    // is read-only.
    state.editable = draftView()->document() && !draftView()->document()->isLocked();
    state.readOnly = !state.editable;
    state.selectableText = true;
    return state;
}

int32_t LBDraftViewAccessible::base() const
{
    const Pane *pane = draftView()->pane();
    return pane ? FirstVisibleCp(draftView()->lumaretDoc(), pane) : 0;
}

// False without a pane or when the selection isn't one of text. A bare caret succeeds with first
// equal to limit, so callers that want selected text must also test limit > first.
bool LBDraftViewAccessible::selectionOffsets(int *first, int *limit) const
{
    const Pane *pane = draftView()->pane();
    if (!pane || pane->selectState.frameIndex != kTextSelection)
        return false;
    *first = pane->selectState.firstCp - base();
    *limit = pane->selectState.limitCp - base();
    return true;
}

void LBDraftViewAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    int first = 0;
    int limit = 0;
    if (selectionIndex == 0 && selectionOffsets(&first, &limit) && limit > first) {
        *startOffset = first;
        *endOffset = limit;
    }
}

int LBDraftViewAccessible::selectionCount() const
{
    int first = 0;
    int limit = 0;
    // A caret alone is no selection, which agrees with selection() leaving both offsets 0 for it.
    return selectionOffsets(&first, &limit) && limit > first ? 1 : 0;
}

void LBDraftViewAccessible::addSelection(int startOffset, int endOffset)
{
    // The pane has one selection, so adding another replaces it.
    setSelection(0, startOffset, endOffset);
}

void LBDraftViewAccessible::removeSelection(int selectionIndex)
{
    int first = 0;
    int limit = 0;
    if (selectionIndex == 0 && selectionOffsets(&first, &limit))
        setSelection(0, first, first);
}

void LBDraftViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    LBPaneEditor *editor = draftView()->editor();
    if (selectionIndex != 0 || !editor)
        return;
    const int count = characterCount();
    // The ends may come in either order and out of range. With 100 characters and base 200, the
    // offsets 120 and 30 become 30 and 100, and the editor is given the start 230 and the length
    // 70.
    const int first = std::clamp(std::min(startOffset, endOffset), 0, count);
    const int limit = std::clamp(std::max(startOffset, endOffset), 0, count);
    editor->setSelection(base() + first, limit - first);
}

int LBDraftViewAccessible::cursorPosition() const
{
    int first = 0;
    int limit = 0;
    // The caret is reported at the selection's end, the same place noteAccessibleCursor sends.
    return selectionOffsets(&first, &limit) ? limit : 0;
}

void LBDraftViewAccessible::setCursorPosition(int position)
{
    setSelection(0, position, position);
}

QString LBDraftViewAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(type);
}

QString LBDraftViewAccessible::text(int startOffset, int endOffset) const
{
    LumaretDoc *document = draftView()->lumaretDoc();
    if (!document || !draftView()->pane())
        return {};
    const int count = characterCount();
    const int first = std::clamp(startOffset, 0, count);
    // The lower bound is first, so a reversed range gives an empty string instead of being
    // swapped: 8 to 3 among 10 characters becomes 8 to 8.
    const int limit = std::clamp(endOffset, first, count);
    QString text = RawTextString(document, base() + first, base() + limit);
    // One unit replaces one unit, so the offsets in the string still match the document's.
    for (QChar &unit : text) {
        if (unit.unicode() == 0x0000 || unit.unicode() == 0x0001)
            unit = QChar(kObjectReplacement);
    }
    return text;
}

int LBDraftViewAccessible::characterCount() const
{
    LumaretDoc *document = draftView()->lumaretDoc();
    // Never negative, which the clamps above depend on: a user length of 50 with base 60 gives 0.
    return document ? std::max(document->userLength - base(), 0) : 0;
}

QRect LBDraftViewAccessible::characterRect(int offset) const
{
    // The offset just past the last character is valid for a caret but has no character, hence no
    // rectangle.
    if (offset < 0 || offset >= characterCount())
        return {};
    const int32_t cp = base() + offset;
    const QRect rect = draftView()->textRect(cp, cp + 1, false).toAlignedRect();
    return rect.isNull() ? QRect() : QRect(draftView()->mapToGlobal(rect.topLeft()), rect.size());
}

int LBDraftViewAccessible::offsetAtPoint(const QPoint &point) const
{
    const Pane *pane = draftView()->pane();
    if (!pane)
        return -1;
    // Screen pixels become view pixels, then the points the engine locates in.
    const QPointF local = draftView()->toPoints(draftView()->mapFromGlobal(QPointF(point)));
    PointLocator locator;
    locator.doc = draftView()->lumaretDoc();
    locator.pane = const_cast<Pane *>(pane);
    locator.characterHit = 1;
    // A hit before the first visible cp would give a negative offset, so it is answered like a
    // miss.
    if (!LocatePointInDoc(local.x(), local.y(), &locator, 0) || locator.cp < base())
        return -1;
    return locator.cp - base();
}

void LBDraftViewAccessible::scrollToSubstring(int startIndex, int)
{
    const Pane *pane = draftView()->pane();
    if (!pane || startIndex < 0 || startIndex >= characterCount())
        return;
    PointLocator locator;
    locator.doc = draftView()->lumaretDoc();
    locator.pane = const_cast<Pane *>(pane);
    locator.cp = base() + startIndex;
    QRectF rect;
    // Neither the answer nor the rectangle is used afterwards. The end index is ignored as well:
    // only the character at startIndex is aimed at.
    IsLocationVisible(&locator, &rect, true);
    draftView()->update();
}

QString LBDraftViewAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    // No attributes are reported, and the range handed back is empty at the offset asked for.
    return {};
}
