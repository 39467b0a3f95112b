#include "Views/NBPageView.h"

#include "Model/NBNote.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookRegistry.h"
#include "Model/NBPage.h"
#include "OtherSources/pageRendering.h"
#include "Views/NBNoteView.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTimer>

// Dragging zidir out of the page: a press held still on a note's move strip
// hands the tracked zidir to a system drag, which other programs and other
// windows receive as the note clipboard writes them.

namespace {

// The last drag out of a page, kept for late requests of its data.
QPointer<QDrag> g_lastDrag;

// The zidir's archive and their content's flavours; the user is told when
// they cannot be copied.
bool CopyZidirForDrag(const QStringList &guids, QMimeData &data)
{
    return CopyZidir(guids, &data, true);
}

NBPageView::ZidirCopier &Copier()
{
    static NBPageView::ZidirCopier copier = CopyZidirForDrag;
    return copier;
}

} // namespace

void NBPageView::setZidirCopier(ZidirCopier copier)
{
    Copier() = copier ? std::move(copier) : ZidirCopier(CopyZidirForDrag);
}

void NBPageView::startExternalDrag()
{
    if (m_dragStartTimer)
        m_dragStartTimer->stop();
    m_dragZone = kZoneDraggedOut;
    m_showDragSize = false;
    showCasingsAgain();
    if (!m_hasDragEvent || m_dragged)
        return;
    auto data = std::make_unique<QMimeData>();
    // A copy that fails leaves the gesture on the page, moving nothing.
    if (!Copier()(m_draggedNoteGuids, *data))
        return;
    m_dragged = true;
    QRectF frame;
    QImage image = imageOfZidir(m_draggedNoteGuids, &frame);
    if (image.isNull()) {
        // Without an image the zidir move inside the page.
        m_dragZone = kZoneMoveStrip;
        return;
    }
    // The image pales within its own shape.
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(image.rect(), QColor(255, 255, 255, 128));
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(data.release());
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(((m_startDragPoint - frame.topLeft()) * m_zoomValue).toPoint());
    update();
    setCursor(Qt::DragCopyCursor);
    // The gesture on the page ends before the system takes the drag over.
    const QPointF start = m_startDragPoint;
    finishMouseDrag(start);
    m_mouseDownReceived = false;
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    // The receiver may ask for the data after the drop, while the drag's
    // transaction lasts: the drag stays with the page view until the next.
    delete g_lastDrag.data();
    g_lastDrag = drag;
    unsetCursor();
}

QImage NBPageView::imageOfZidir(const QStringList &guids, QRectF *area) const
{
    // The picture drawn for export, at the zoom: one drawing of zidir for both.
    const QSet<QString> chosen(guids.cbegin(), guids.cend());
    return CreatePictureOfZidir(m_page, chosen, m_zoomValue, area);
}

bool NBPageView::dragStartPending() const
{
    return m_dragStartTimer && m_dragStartTimer->isActive();
}
