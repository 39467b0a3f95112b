/*
 * Shows a link's name as one line of underlined text and follows its address on a left press.
 * Mouse events beside the text go on to the page view. The name, address and font size live in the
 * link note; after an edit, fitToText() measures the name again and gives the note that size.
 * Measuring and painting both start from textFont(), so a change of font there affects the two
 * alike.
 */
#include "Views/NBLinkNoteView.h"

#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "Core/internalLink.h"
#include "DialogControllers/NBLinkDialog.h"
#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "Views/NBPageView.h"

#include "BWPopoverBaseVC.h"
#include "bwKernelGraphics.h"
#include "bwTextDrawing.h"
#include "host/pasteboard.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kLinkColor(39, 43, 217);

} // namespace

NBLinkNoteView::NBLinkNoteView(const std::shared_ptr<NBNote> &note) : NBNoteView(note)
{
    setHasToolTip(true);
    takeMouseEvents();
}

NBLinkNoteView *NBLinkNoteView::create(const std::shared_ptr<NBNote> &note, QPointF position)
{
    if (!dynamic_cast<NBLinkNote *>(note.get()))
        return nullptr;
    auto *view = new NBLinkNoteView(note);
    view->setViewFrame(position, false);
    return view;
}

NBLinkNote &NBLinkNoteView::linkNote() const
{
    return static_cast<NBLinkNote &>(*note());
}

QFont NBLinkNoteView::textFont() const
{
    QFont font = g_systemFont ? *g_systemFont : QApplication::font();
    font.setPointSizeF(double(linkNote().fontSize()));
    return font;
}

QSizeF NBLinkNoteView::bestSize() const
{
    return SizeOfTextInFont(linkNote().displayText(), textFont());
}

QString NBLinkNoteView::displayText() const
{
    return linkNote().displayText();
}

QMenu *NBLinkNoteView::menuForEvent(QContextMenuEvent *)
{
    const NBAppController *application = NBAppController::current();
    return hookedUpMenu(application ? application->linkNoteMenu() : nullptr);
}

QString NBLinkNoteView::toolTipText(QPointF) const
{
    return linkNote().url();
}

void NBLinkNoteView::paintEvent(QPaintEvent *event)
{
    NBNoteView::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(zoom(), zoom());
    // The text is measured in page points: on the screen a point of the
    // font is one pixel of the page at actual size, as it was measured.
    QFont font = textFont();
    // Qt turns points into pixels by dpi / 72. At 96 dpi a size of 12 becomes 9, which Qt draws as
    // 12 pixels before the zoom.
    font.setPointSizeF(font.pointSizeF() * 72 / logicalDpiY());
    font.setUnderline(true);
    painter.setFont(font);
    painter.setPen(kLinkColor);
    const QRectF text = subviewFrame();
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, linkNote().displayText());
}

// The point arrives in widget pixels while subviewFrame() is in page points: at zoom 2 a click at
// (80, 20) is tested as (40, 10).
bool NBLinkNoteView::onText(QPointF point) const
{
    return subviewFrame().contains(point / zoom());
}

void NBLinkNoteView::mousePressEvent(QMouseEvent *event)
{
    if (fileStatusShowing())
        return;
    if (event->button() != Qt::LeftButton || !onText(event->position())) {
        passMouseToPageView(event);
        return;
    }
    const std::shared_ptr<NBFileRef> file = noteFileRef();
    // The conditional makes a temporary optional, which the reference keeps alive until the method
    // ends; the pointer handed to FollowLink relies on that.
    const std::optional<BWFileLocator> &locator = file ? file->locator() : std::nullopt;
    FollowLink(linkNote().url(), locator ? &*locator : nullptr, NBPrefController::sharedInstance().openFileLinks());
}

void NBLinkNoteView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The press of the second click followed the link already.
    if (!onText(event->position()))
        passMouseToPageView(event);
}

void NBLinkNoteView::mouseMoveEvent(QMouseEvent *event)
{
    // The cursor changes only while no button is down, so a drag keeps its cursor as it crosses
    // the text. The move goes on to the page view in both cases.
    if (event->buttons() == Qt::NoButton) {
        if (onText(event->position()))
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    passMouseToPageView(event);
}

void NBLinkNoteView::mouseReleaseEvent(QMouseEvent *event)
{
    passMouseToPageView(event);
}

void NBLinkNoteView::copyLink()
{
    CopyLinkToPasteboard(linkNote().url(), linkNote().displayText());
}

void NBLinkNoteView::editLink()
{
    const QString address = linkNote().url();
    const QString name = linkNote().displayText();
    // The dialog may finish after this view is gone; the QPointer is null by then and the result
    // is dropped.
    QPointer<NBLinkNoteView> self(this);
    const auto finished = [self](NBLinkDialog &dialog, bool success, uint32_t) {
        if (self)
            self->linkSheetFinished(dialog.address(), dialog.name(), success);
    };
    if (address.startsWith(QLatin1String("message://"), Qt::CaseInsensitive))
        NBEmailLinkDialog::editLink(address, name, this, finished, 0);
    else
        NBLinkDialog::editLink(address, name, this, finished, 0);
}

void NBLinkNoteView::linkSheetFinished(const QString &address, const QString &name, bool success)
{
    if (!success)
        return;
    // Opened only after a confirmed dialog, so cancelling leaves no empty step. The new name must
    // be set before fitToText(), which measures it.
    SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameEditLink, note()->guid());
    linkNote().setDisplayText(name);
    linkNote().setUrl(address);
    fitToText();
}

void NBLinkNoteView::setLinkSize(int64_t size)
{
    SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameEditLink, note()->guid());
    linkNote().setFontSize(uint64_t(size));
    NBPrefController::sharedInstance().setDefaultLinkSize(uint64_t(size));
    fitToText();
}

// Reads the text and font from the note, so callers change those first. Without a page view the
// frame stays as it is, but the note is still saved.
void NBLinkNoteView::fitToText()
{
    if (NBPageView *holder = pageView())
        holder->setFrameForNote(QRectF(note()->frame().topLeft(), bestSize()), note());
    saveNote();
    update();
}

void NBLinkNoteView::openNoteFile()
{
    // For a note with a file this does what a click does not. With openFileLinks() on, a click
    // follows the link with true and this command with false; with it off, the click passes false
    // and this command goes to the base class.
    if (noteFileRef() && !NBPrefController::sharedInstance().openFileLinks())
        NBNoteView::openNoteFile();
    else
        // A file link is shown in its folder rather than opened.
        FollowLink(linkNote().url(), nullptr, false);
}

bool NBLinkNoteView::validateMenuItem(const QString &action, QAction *item)
{
    if (action == QLatin1String("setLinkSize")) {
        BWPopoverBaseVC::closePopovers();
        const std::shared_ptr<NBPage> holderPage = page();
        const NBNotebook *notebook = noteNotebook();
        if (item) {
            item->setCheckable(true);
            item->setChecked(NBMenuBar::tag(*item) == int64_t(linkNote().fontSize()));
        }
        // A missing page or notebook counts as unlocked. The tick above is set even when a lock
        // disables the command, so the current size can still be read.
        return !(holderPage && holderPage->locked()) && !(notebook && notebook->isLocked());
    }
    if (action == QLatin1String("openNoteFile")) {
        BWPopoverBaseVC::closePopovers();
        return linkNote().url().startsWith(QLatin1String("file:/"));
    }
    if (action == QLatin1String("editLink")) {
        BWPopoverBaseVC::closePopovers();
        return true;
    }
    return NBNoteView::validateMenuItem(action, item);
}

void NBLinkNoteView::performAction(const QString &action, QAction *item)
{
    // The size travels in the item's tag, so setLinkSize without an item falls through to the base
    // class.
    if (action == QLatin1String("copyLink"))
        copyLink();
    else if (action == QLatin1String("editLink"))
        editLink();
    else if (action == QLatin1String("setLinkSize") && item)
        setLinkSize(NBMenuBar::tag(*item));
    else
        NBNoteView::performAction(action, item);
}
