#include "Views/NBNoteView.h"

#include "Model/NBNote.h"
#include "Views/NBPageView.h"

#include <cmath>

namespace {

NBNoteViewMaker *g_noteViewMaker = nullptr;

} // namespace

void SetNoteViewMaker(NBNoteViewMaker *maker)
{
    g_noteViewMaker = maker;
}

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
}

NBNoteView *NBNoteView::viewForNote(const std::shared_ptr<NBNote> &note, QPointF position)
{
    if (!note || !g_noteViewMaker)
        return nullptr;
    NBNoteView *view = g_noteViewMaker->makeView(note);
    if (view && position != QPointF(0, 0)) {
        QRectF frame = note->frame();
        frame.moveTopLeft(QPointF(std::floor(float(position.x())), std::floor(float(position.y()))));
        note->setFrame(frame);
    }
    return view;
}

QRectF NBNoteView::frame() const
{
    return CasingForNoteFrame(m_note->frame());
}

void NBNoteView::setNoteFrame(const QRectF &frame)
{
    m_note->setFrame(frame);
    layoutForZoom(m_zoom);
}

void NBNoteView::layoutForZoom(double zoom)
{
    m_zoom = zoom;
    setGeometry(DeviceRectForPageRect(frame(), zoom));
    update();
}

void NBNoteView::addToView(NBPageView &pageView, QWidget &overlay)
{
    if (parentWidget() != &pageView) {
        setParent(&pageView);
        stackUnder(&overlay);
        layoutForZoom(pageView.zoomValue());
        show();
    }
    m_note->setReady(true);
    m_keep = true;
}

void NBNoteView::detachView()
{
    hide();
    m_note->setReady(false);
    m_keep = false;
}

void NBNoteView::becomeFirstResponder(int32_t)
{
    if (QWidget *inner = innerView())
        inner->setFocus(Qt::OtherFocusReason);
}

void NBNoteView::ensureSelectionVisible()
{
    if (auto *pageView = qobject_cast<NBPageView *>(parentWidget()))
        pageView->scrollRectToCenter(frame());
}
