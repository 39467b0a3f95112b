#include "Views/NBPageView.h"

#include "OtherSources/noteClipboard.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Views/NBNoteView.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBPageViewOwner.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include <algorithm>
#include <utility>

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

QWidget *NBPageView::textViewForDrop(QPointF widgetPoint) const
{
    // With a drawing tool the page takes every gesture itself.
    if (m_drawingTool != 0)
        return nullptr;
    NBNoteView *view = noteViewAtPoint(pagePoint(widgetPoint));
    if (!view || view->note()->noteType() != kNoteTypeText)
        return nullptr;
    QWidget *text = view->innerView();
    if (!text || !text->isVisible() || !text->acceptDrops())
        return nullptr;
    return text->rect().contains(text->mapFrom(this, widgetPoint.toPoint())) ? text : nullptr;
}

void NBPageView::sendToTextView(QWidget *target, QEvent &event)
{
    // Qt delivers every later step of a drag to the widget that took its
    // entry, whatever the receiver, and hands on what that widget ignores:
    // the text view's handler is called itself.
    static_cast<QObject *>(target)->event(&event);
}

void NBPageView::routeDrag(QDropEvent &event, bool entering)
{
    // The note views let the pointer through to the page, so the page hands
    // a drag over a text note's text to its text view, as it does clicks.
    QWidget *target = textViewForDrop(event.position());
    if (entering || target != m_dropTarget) {
        if (m_dropTarget) {
            QDragLeaveEvent leave;
            sendToTextView(m_dropTarget, leave);
        } else if (m_externalDragging) {
            setExternalDragging(false);
        }
        m_dropTarget = target;
        if (target) {
            QDragEnterEvent enter(target->mapFrom(this, event.position()).toPoint(), event.possibleActions(),
                                  event.mimeData(), event.buttons(), event.modifiers());
            sendToTextView(target, enter);
        } else {
            enterPageDrag(event);
        }
    }
    if (m_dropTarget) {
        QDragMoveEvent move(m_dropTarget->mapFrom(this, event.position()).toPoint(), event.possibleActions(),
                            event.mimeData(), event.buttons(), event.modifiers());
        sendToTextView(m_dropTarget, move);
        event.setDropAction(move.dropAction());
        event.setAccepted(move.isAccepted());
    } else if (m_externalDragging) {
        // Copy and move are offered; the source decides between them.
        event.acceptProposedAction();
    } else {
        event.ignore();
    }
}

void NBPageView::enterPageDrag(QDropEvent &event)
{
    if (!acceptsExternalDrop() || !CarriesDroppableType(*event.mimeData()))
        return;
    normalize(true);
    setExternalDragging(true);
}

void NBPageView::dragEnterEvent(QDragEnterEvent *event)
{
    m_dropTarget = nullptr;
    routeDrag(*event, true);
    // The page takes the entry over a text view too, so that the later steps
    // come to it; the text view answers each of them.
    if (m_dropTarget)
        event->accept();
}

void NBPageView::dragMoveEvent(QDragMoveEvent *event)
{
    routeDrag(*event, false);
}

void NBPageView::dragLeaveEvent(QDragLeaveEvent *event)
{
    if (QWidget *target = std::exchange(m_dropTarget, nullptr)) {
        QDragLeaveEvent leave;
        sendToTextView(target, leave);
    }
    setExternalDragging(false);
    event->accept();
}

void NBPageView::dropEvent(QDropEvent *event)
{
    if (QWidget *target = std::exchange(m_dropTarget, nullptr)) {
        QDropEvent drop(target->mapFrom(this, event->position()), event->possibleActions(), event->mimeData(),
                        event->buttons(), event->modifiers());
        sendToTextView(target, drop);
        event->setDropAction(drop.dropAction());
        event->setAccepted(drop.isAccepted());
        return;
    }
    if (!m_externalDragging) {
        event->ignore();
        return;
    }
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
