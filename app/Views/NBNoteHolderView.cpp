#include "Views/NBNoteHolderView.h"

#include "Views/NBPageView.h"

NBNoteHolderView::NBNoteHolderView(NBPageView &pageView)
    : QWidget(&pageView), m_pageView(pageView)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

NBPageView *NBNoteHolderView::pageViewOfNoteView(const QWidget &noteView)
{
    const auto *holder = qobject_cast<const NBNoteHolderView *>(noteView.parentWidget());
    return holder ? &holder->pageView() : nullptr;
}
