#include "Views/NBPageView.h"

#include "OtherSources/noteClipboard.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBPageViewOwner.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include <algorithm>

// Drags from other applications and windows onto the page. The desktop's
// drags bring finished files, never promises of files still to be written,
// so every drop is made into zidir at once.

namespace {

// The page takes what the application takes from pasteboards, but pages and
// sections, which go to the navigator.
bool CarriesDroppableType(const QMimeData &data)
{
    static const QStringList droppable = [] {
        QStringList types = NBPasteboardTypes();
        types.removeAll(QLatin1String(kPagesPasteboardType));
        types.removeAll(QLatin1String(kSectionsPasteboardType));
        return types;
    }();
    return std::any_of(droppable.cbegin(), droppable.cend(), [&data](const QString &type) { return data.hasFormat(type); });
}

} // namespace

bool NBPageView::acceptsExternalDrop() const
{
    // A modal dialog over the window stands for the sheet that blocks it.
    const QWidget *modal = QApplication::activeModalWidget();
    const bool sheet = modal && modal->window() != window() && modal->parentWidget() &&
                       modal->parentWidget()->window() == window();
    return m_page && !sheet && !AnyContainerLock(m_page.get());
}

void NBPageView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsExternalDrop() || !CarriesDroppableType(*event->mimeData())) {
        event->ignore();
        return;
    }
    normalize(true);
    setExternalDragging(true);
    // Copy and move are offered; the source decides between them.
    event->acceptProposedAction();
}

void NBPageView::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void NBPageView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setExternalDragging(false);
    event->accept();
}

void NBPageView::dropEvent(QDropEvent *event)
{
    // A drop, once accepted, is never refused: what cannot be made into a
    // note is reported by the code that makes it.
    event->acceptProposedAction();
    performDrop(*event->mimeData(), pagePoint(event->position()));
    setExternalDragging(false);
}

void NBPageView::performDrop(const QMimeData &data, QPointF point)
{
    m_insertionRect = QRectF(point.x(), point.y() - kInsertionAscent, 1, kInsertionHeight);
    if (data.hasFormat(QLatin1String(kZidirPasteboardType))) {
        if (m_owner)
            m_owner->pasteZidir(data);
        return;
    }
    const int32_t destination = AnyContainerLock(m_page.get()) ? kDropScratchpad : kDropCurrentPage;
    CreateNoteFromPasteboard(notebook(), data, destination);
}
