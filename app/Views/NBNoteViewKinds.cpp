/*
 * Fills the view factory's table with the built-in note kinds and draws the plain inner view that
 * shows a file's extension. Audio, drawing and video views are simply constructed and left for the
 * factory to position; the other kinds go through their class's create function, which receives
 * the position.
 */
#include "Views/NBNoteViewKinds.h"

#include "Model/NBFileRef.h"
#include "Model/NBNote.h"
#include "Views/NBFileNoteView.h"
#include "Views/NBImageNoteView.h"
#include "Views/NBLinkNoteView.h"
#include "Views/NBNoteViewFactory.h"
#include "Views/NBPDFNoteView.h"
#include "Views/NBTextNoteView.h"
#include "Views/NBTitleNoteView.h"
#include "Views/NBVideoNoteView.h"
#include "Views/NBWebNoteView.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

const QColor kContentFill(242, 242, 242);
const QColor kCaptionColor(90, 90, 90);

// Each instantiation is an ordinary function whose address fits the factory's function pointer
// type, so a class needs only a constructor taking the note.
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
    // Registering again would just overwrite the same slots. The constant true gives the factory a
    // value to initialise its static with.
    RegisterNoteViewKind(kNoteTypeAudio, "NBAudioNoteView", Make<NBAudioNoteView>);
    RegisterNoteViewKind(kNoteTypeDrawing, "NBDrawingNoteView", Make<NBDrawingNoteView>);
    RegisterNoteViewKind(kNoteTypeVideo, "NBVideoNoteView", Make<NBVideoNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypeFile, "NBFileNoteView", Place<NBFileNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypeImage, "NBImageNoteView", Place<NBImageNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypeLink, "NBLinkNoteView", Place<NBLinkNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypePDF, "NBPDFNoteView", Place<NBPDFNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypeText, "NBTextNoteView", Place<NBTextNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypeTitle, "NBTitleNoteView", Place<NBTitleNoteView>);
    RegisterPlacingNoteViewKind(kNoteTypeWeb, "NBWebNoteView", Place<NBWebNoteView>);
    return true;
}

// The note is held by reference, so it must outlive this widget.
NBNoteContentView::NBNoteContentView(NBNote &note, QWidget *parent) : QWidget(parent), m_note(note)
{
    // Mouse events pass through to the widget beneath, so this view does not intercept clicks or
    // drags.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NBNoteContentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    // The cast gives null for a missing file reference or one of another class, and the caption is
    // then empty. An extension "wav" is drawn as "WAV".
    const auto fileRef = std::dynamic_pointer_cast<NBFileRef>(m_note.fileRef());
    painter.fillRect(bounds, kContentFill);
    painter.setPen(kCaptionColor);
    painter.drawText(bounds, Qt::AlignCenter, fileRef ? fileRef->extension().toUpper() : QString());
}
