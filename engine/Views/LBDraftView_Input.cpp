#include "LBDraftView.h"

#include "BWPopoverBaseVC.h"
#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "document/textFetch.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "properties/propertyFetch.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

#include <algorithm>

// The composition lives in the document as its selected text, from the
// anchor markedTextCp. Its edits record no undo: each update replaces the
// text from the anchor, and the commit takes it out again before the
// committed text goes in as typing, so the composition leaves exactly one
// typing step. A selection that the composition replaces is deleted as its
// own undoable step first, so nothing is lost without a way back.

std::pair<int32_t, int32_t> LBDraftView::markedRange() const
{
    if (!m_markedText)
        return {-1, 0};
    return {m_markedTextCp, static_cast<int32_t>(m_markedText->size())};
}

std::pair<int32_t, int32_t> LBDraftView::selectedRange() const
{
    const Pane *shown = pane();
    if (!shown)
        return {-1, 0};
    return {shown->selectState.firstCp, shown->selectState.limitCp - shown->selectState.firstCp};
}

void LBDraftView::replaceMarkedRange(int32_t first, int32_t limit, const QString &text, bool typed)
{
    const bool suppressed = m_document->suppressUndo();
    m_document->setSuppressUndo(suppressed || !typed);
    SelectCpsCore(m_lumaretDoc, pane(), first, limit, false, false);
    if (!text.isEmpty())
        editor()->insert(text, typed, false);
    else if (limit > first)
        editor()->deleteForward(false, false, false);
    m_document->setSuppressUndo(suppressed);
}

void LBDraftView::removeMarkedText()
{
    if (!m_markedText)
        return;
    const int32_t anchor = m_markedTextCp;
    replaceMarkedRange(anchor, anchor + static_cast<int32_t>(m_markedText->size()), QString(), false);
    m_markedText.reset();
    SelectCpsCore(m_lumaretDoc, pane(), anchor, anchor, false, false);
}

void LBDraftView::setMarkedText(const QString &text)
{
    if (isLocked() || text.isEmpty() || !pane())
        return;
    int32_t first = m_markedTextCp;
    int32_t limit = m_markedTextCp + static_cast<int32_t>(m_markedText.value_or(QString()).size());
    if (!m_markedText) {
        if (selectedRange().second > 0)
            editor()->deleteForward(false, false, false);
        first = limit = pane()->selectState.firstCp;
        m_markedTextCp = first;
    }
    replaceMarkedRange(first, limit, text, false);
    m_markedText = text;
    SelectCpsCore(m_lumaretDoc, pane(), m_markedTextCp, m_markedTextCp + static_cast<int32_t>(text.size()), true,
                  false);
}

void LBDraftView::unmarkText()
{
    if (m_markedText)
        insertText(*m_markedText);
}

void LBDraftView::insertText(const QString &text)
{
    BWPopoverBaseVC::closePopovers();
    if (!isFirstResponder() || isLocked() || !pane()) {
        discardMarkedText();
        return;
    }
    removeMarkedText();
    if (!text.isEmpty())
        editor()->insert(text, true, false);
}

void LBDraftView::discardMarkedText()
{
    if (m_document && !isLocked() && pane())
        removeMarkedText();
    m_markedText.reset();
}

void LBDraftView::shutDownTextInput()
{
    discardMarkedText();
    QGuiApplication::inputMethod()->reset();
}

void LBDraftView::inputMethodEvent(QInputMethodEvent *event)
{
    event->accept();
    if (!m_document || isLocked() || !pane())
        return;
    const QString &commit = event->commitString();
    const QString &preedit = event->preeditString();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        if (event->replacementLength() > 0) {
            // The input method replaces text around the cursor: the
            // composition goes first, then the range is typed over.
            const int32_t cursor = m_markedText ? m_markedTextCp : selectedRange().first;
            const int32_t first = std::clamp(cursor + event->replacementStart(), 0, m_lumaretDoc->userLength);
            const int32_t limit = std::clamp(first + event->replacementLength(), first, m_lumaretDoc->userLength);
            removeMarkedText();
            SelectCpsCore(m_lumaretDoc, pane(), first, limit, false, false);
        }
        insertText(commit);
    }
    if (!preedit.isEmpty()) {
        setMarkedText(preedit);
    } else if (commit.isEmpty()) {
        // The input method emptied its composition: its text leaves the document.
        removeMarkedText();
    }
    noteAccessibleCursor();
}

QRectF LBDraftView::caretRect() const
{
    const Pane *shown = pane();
    if (!shown)
        return {};
    const SelectState &selection = shown->selectState;
    const int32_t cp = m_markedText ? m_markedTextCp : selection.firstCp;
    if (!m_markedText && selection.endOfLine && cp > 0 && cp == selection.limitCp) {
        // A caret at the end of a line shows after its last character.
        const QRectF last = textRect(cp - 1, cp, false);
        if (!last.isNull())
            return QRectF(last.right(), last.top(), 0.0, last.height());
    }
    return textRect(cp, cp, false);
}

QRectF LBDraftView::selectionAnchorRect()
{
    Pane *shown = pane();
    if (!shown)
        return {};
    EnsureSelVisible(m_lumaretDoc, shown);
    return textRect(shown->selectState.firstCp, shown->selectState.limitCp, false);
}

QVariant LBDraftView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    Pane *shown = pane();
    if (!shown)
        return BWView::inputMethodQuery(query);
    const SelectState &selection = shown->selectState;
    const int32_t cursor = m_markedText ? m_markedTextCp : selection.limitCp;
    const int32_t anchor = m_markedText ? m_markedTextCp : selection.firstCp;
    // The surrounding text is the caret's paragraph without its mark and
    // without the composition.
    DocRange paragraph{m_lumaretDoc, cursor, cursor};
    FetchParaProps(m_lumaretDoc, shown, std::min(cursor, m_lumaretDoc->userLength - 1), &paragraph, nullptr);
    const auto surrounding = [&] {
        QString text = RawTextString(m_lumaretDoc, paragraph.firstCp, paragraph.limitCp);
        if (text.endsWith(QChar(u'\n')))
            text.chop(1);
        if (m_markedText)
            text.remove(m_markedTextCp - paragraph.firstCp, m_markedText->size());
        return text;
    };
    switch (query) {
    case Qt::ImEnabled:
        return !isLocked();
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorRectangle:
        return caretRect();
    case Qt::ImAnchorRectangle:
        return textRect(anchor, anchor, false);
    case Qt::ImSurroundingText:
        return surrounding();
    case Qt::ImCursorPosition:
        return cursor - paragraph.firstCp;
    case Qt::ImAnchorPosition:
        return anchor - paragraph.firstCp;
    case Qt::ImAbsolutePosition:
        return cursor;
    case Qt::ImCurrentSelection:
        return m_markedText ? QString() : RawTextString(m_lumaretDoc, selection.firstCp, selection.limitCp);
    default:
        return BWView::inputMethodQuery(query);
    }
}
