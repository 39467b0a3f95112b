#include "Views/NBPageView.h"

#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageViewOwner.h"

#include <algorithm>

namespace {

// How far below the last note a new one goes: its room and its casing's top.
constexpr double kBelowLastNote = NBPageView::kNoteRoom + NBNoteView::kCasingTop;
constexpr double kFirstNoteY = 72;
constexpr double kLeftOfVisibleArea = 45;
// The insertion point's rectangle starts this far above the line it types on.
constexpr double kInsertionAscent = 13;

} // namespace

void NBPageView::unselectAll()
{
    if (!m_page)
        return;
    for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
        if (note->isSelected()) {
            note->setSelected(false);
            invalidateNoteCasing(note.get());
        }
    }
}

QPointF NBPageView::insertionPoint(int32_t noteType)
{
    QPointF point;
    if (!m_insertionRect.isEmpty()) {
        point = QPointF(m_insertionRect.x(), m_insertionRect.y() + kInsertionAscent);
    } else if (m_page) {
        point.setX(noteType == kNoteTypeText && m_page->lastTextX() != 0 ? m_page->lastTextX()
                                                                          : visibleArea().x() + kLeftOfVisibleArea);
        double y = kFirstNoteY;
        const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
        for (const std::shared_ptr<NBNote> &note : notes) {
            if (const NBNoteView *view = noteView(note.get()); view && !note->locked())
                y = std::max(y, view->frame().bottom() + kBelowLastNote);
        }
        point.setY(y);
        for (const std::shared_ptr<NBNote> &note : notes) {
            if (const NBNoteView *view = noteView(note.get()); view && note->locked())
                UpdateInsertionForLockedNote(view->frame(), point);
        }
    }
    m_insertionRect = QRectF();
    return point;
}

void NBPageView::postSelectionNotification()
{
    NotifyNotebookChange(notebook(), m_owner ? m_owner->notebookWindow() : nullptr,
                         QStringLiteral("hfquilo.selectedZidir"), true);
    if (m_owner)
        m_owner->updateToolbar();
}
