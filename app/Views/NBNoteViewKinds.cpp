#include "Views/NBNoteViewKinds.h"

#include "Controllers/NBAppController.h"
#include "Model/NBFileRef.h"
#include "Model/NBNote.h"
#include "Views/NBFileNoteView.h"
#include "Views/NBImageNoteView.h"
#include "Views/NBLinkNoteView.h"
#include "Views/NBNoteViewFactory.h"
#include "Views/NBPDFNoteView.h"
#include "Views/NBPageView.h"
#include "Views/NBTextNoteView.h"
#include "Views/NBTitleNoteView.h"
#include "Views/NBVideoNoteView.h"

#include <QAction>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>

namespace {

const QColor kContentFill(242, 242, 242);
const QColor kCaptionColor(90, 90, 90);

template <typename Class>
NBNoteView *Make(const std::shared_ptr<NBNote> &note)
{
    return new Class(note);
}

// The kinds that place their notes themselves.
template <typename Class>
NBNoteView *Place(const std::shared_ptr<NBNote> &note, QPointF position)
{
    return Class::create(note, position);
}

} // namespace

bool RegisterContentNoteViews()
{
    RegisterNoteViewKind(kNoteTypeAudio, "NBAudioNoteView", Make<NBAudioNoteView>);
    RegisterNoteViewKind(kNoteTypeDrawing, "NBDrawingNoteView", Make<NBDrawingNoteView>);
    RegisterNoteViewKind(kNoteTypeVideo, "NBVideoNoteView", Make<NBVideoNoteView>);
    RegisterNoteViewKind(kNoteTypeWeb, "NBWebNoteView", Make<NBWebNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypeFile, "NBFileNoteView", Place<NBFileNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypeImage, "NBImageNoteView", Place<NBImageNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypeLink, "NBLinkNoteView", Place<NBLinkNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypePDF, "NBPDFNoteView", Place<NBPDFNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypeText, "NBTextNoteView", Place<NBTextNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypeTitle, "NBTitleNoteView", Place<NBTitleNoteView>);
    return true;
}

NBNoteContentView::NBNoteContentView(NBNote &note, QWidget *parent) : QWidget(parent), m_note(note)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NBNoteContentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const auto fileRef = std::dynamic_pointer_cast<NBFileRef>(m_note.fileRef());
    painter.fillRect(bounds, kContentFill);
    painter.setPen(kCaptionColor);
    painter.drawText(bounds, Qt::AlignCenter, fileRef ? fileRef->extension().toUpper() : QString());
}

NBWebNoteView::NBWebNoteView(const std::shared_ptr<NBNote> &note) : NBNoteView(note)
{
    setView(new NBNoteContentView(*note));
}

void NBWebNoteView::setData(const QString &)
{
    update();
}

void NBWebNoteView::goHome()
{
    update();
}

void NBWebNoteView::zoomChanged()
{
    update();
}

// A web note aims its menu's own items at itself and selects the note
// without taking the focus from where it is. (Copy goes to the page shown
// once the note shows one.)
QMenu *NBWebNoteView::menuForEvent(QContextMenuEvent *)
{
    const NBAppController *application = NBAppController::current();
    QMenu *menu = application ? application->webPageNoteMenu() : nullptr;
    if (!menu || fileStatusShowing())
        return nullptr;
    for (QAction *item : menu->actions())
        if (!item->isSeparator() && !item->menu())
            NBMenuBar::setTarget(*item, this);
    SelectOneNote(note(), kSelectFocusKeep);
    return menu;
}
