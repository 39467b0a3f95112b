/*
 * Shows a file note as an icon or preview with an editable title below it, and handles clicks on
 * the icon and the note's menu commands. The layout is worked out in page points from the note's
 * icon size; painting and hit tests convert with the zoom. The image is loaded by the first paint
 * that lacks one and kept until it is replaced or emptied. Each press decides whether this view or
 * the page view gets the moves and the release that follow.
 */
#include "Views/NBFileNoteView.h"

#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBFileNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteTitleField.h"
#include "Views/NBPageView.h"

#include "BWImage.h"
#include "BWPopoverBaseVC.h"
#include "NotificationCenter.h"
#include "bwGraphics.h"
#include "bwKernelGraphics.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Between the icon and the title.
constexpr double kTitleGap = 4;
// Around the title's text.
constexpr double kTitleMargin = 4;

} // namespace

NBFileNoteView::NBFileNoteView(const std::shared_ptr<NBNote> &note) : NBNoteView(note)
{
    setHasToolTip(true);
    takeMouseEvents();
}

NBFileNoteView::~NBFileNoteView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

NBFileNoteView *NBFileNoteView::create(const std::shared_ptr<NBNote> &note, QPointF position)
{
    // This check is what makes the unchecked cast in fileNote() valid, so views should be made
    // here and not through the constructor.
    if (!dynamic_cast<NBFileNote *>(note.get()))
        return nullptr;
    auto *view = new NBFileNoteView(note);
    const QRectF frame = note->frame();
    view->setViewFrame(position, frame.width() == 0 || frame.height() == 0);
    return view;
}

NBFileNote &NBFileNoteView::fileNote() const
{
    return static_cast<NBFileNote &>(*note());
}

QString NBFileNoteView::displayText() const
{
    return fileNote().displayText();
}

QSizeF NBFileNoteView::bestSize() const
{
    const QFontMetricsF metrics(NoteTitleFont());
    const double side = double(fileNote().fileIconSize());
    const float textWidth = float(metrics.horizontalAdvance(fileNote().displayText()) + kTitleMargin);
    // An icon of 32 with a title text 50.5 wide and a line spacing of 14 gives 54.5 by 50: the
    // margin is added to the text, and the wider of text and icon wins.
    return QSizeF(std::max(textWidth, float(side)), side + kTitleGap + metrics.lineSpacing());
}

QRectF NBFileNoteView::iconRect() const
{
    const QRectF content = subviewFrame();
    // The icon shrinks to fit a note smaller than its nominal size but is never enlarged beyond
    // it. In a content area 100 wide, an icon of 32 starts 34 from the left.
    const double side = std::min({double(fileNote().fileIconSize()), content.width(), content.height()});
    return QRectF(content.x() + (content.width() - side) / 2, content.y(), side, side);
}

QRectF NBFileNoteView::titleRect() const
{
    return subviewFrame().adjusted(0, double(fileNote().fileIconSize()) + kTitleGap, 0, 0);
}

QMenu *NBFileNoteView::menuForEvent(QContextMenuEvent *)
{
    const NBAppController *application = NBAppController::current();
    return hookedUpMenu(application ? application->fileNoteMenu() : nullptr);
}

QString NBFileNoteView::toolTipText(QPointF) const
{
    const std::shared_ptr<NBFileRef> file = noteFileRef();
    const bool outside = file && file->domain() == kFileDomainOutside;
    const QString path = file ? file->path() : QString();
    const QDateTime modified = path.isEmpty() ? QDateTime() : QFileInfo(path).lastModified();
    const QLocale locale;
    const QString date = modified.isValid() ? locale.toString(modified.date(), QLocale::LongFormat) + u' ' +
                                                  locale.toString(modified.time(), QLocale::ShortFormat)
                                            : QStringLiteral("<Unknown>");
    // Both values go into one arg call, so a "%2" inside a path is not taken for the date's place.
    return QStringLiteral("%1\nModified: %2").arg(outside ? path : QStringLiteral("<In notebook>"), date);
}

void NBFileNoteView::usePageView(NBPageView &)
{
    // The field is made once; later calls only refresh its text. Its callbacks capture this view,
    // so they must not be called after the view is gone.
    if (m_titleField) {
        m_titleField->showName();
        return;
    }
    m_titleField = new NBNoteTitleField(*this, {[this] { return fileNote().displayText(); },
                                                [this](const QString &name) { fileNote().setDisplayText(name); },
                                                {}});
    layoutTitleField();
    m_titleField->show();
}

void NBFileNoteView::layoutTitleField()
{
    // A resize can come before usePageView has made the field.
    if (m_titleField)
        m_titleField->place(titleRect());
}

void NBFileNoteView::resizeEvent(QResizeEvent *event)
{
    NBNoteView::resizeEvent(event);
    layoutTitleField();
}

void NBFileNoteView::setIconImage(const std::shared_ptr<BWImage> &image)
{
    // Null is a valid image here: it makes the next paintEvent load the picture afresh and decide
    // again between preview and icon.
    m_iconImage = image;
    update();
}

void NBFileNoteView::paintEvent(QPaintEvent *event)
{
    NBNoteView::paintEvent(event);
    if (!m_iconImage) {
        // The choice is stored with the image, because later paints reuse both and need to know
        // how to fit the picture.
        m_usePreview = fileNote().previewFileRef() != nullptr;
        m_iconImage = fileNote().image(m_usePreview);
    }
    if (!m_iconImage)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(zoom(), zoom());
    QRectF picture = iconRect();
    // A preview keeps its proportions; an icon fills its square.
    if (m_usePreview) {
        const QRectF square = picture;
        picture = QRectF(QPointF(0, 0), m_iconImage->size());
        CenterRectangle(picture, square);
    }
    m_iconImage->drawInRectNormally(painter, picture);
}

bool NBFileNoteView::inIcon(QPointF point) const
{
    // Event positions include the zoom while iconRect does not: at zoom 2, a press at (80, 20) is
    // tested as (40, 10).
    return iconRect().contains(point / zoom());
}

void NBFileNoteView::iconPress(QMouseEvent *event, int clickCount)
{
    if (fileStatusShowing())
        return;
    const NBPageView *holder = pageView();
    // Only a left press on the icon stays here, and not while the page is inserting space. The
    // flag then steers the moves and the release, so one click is never split between this view
    // and the page.
    m_clickInIcon = event->button() == Qt::LeftButton && inIcon(event->position()) &&
                    !(holder && holder->insertingSpace());
    m_clickCount = clickCount;
    if (!m_clickInIcon)
        passMouseToPageView(event);
}

void NBFileNoteView::mousePressEvent(QMouseEvent *event)
{
    iconPress(event, 1);
}

void NBFileNoteView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends a press and a release before the double click, so the single-click action has
    // already run when the second release opens the file.
    iconPress(event, 2);
}

void NBFileNoteView::mouseMoveEvent(QMouseEvent *event)
{
    showIconCursor(*event, inIcon(event->position()));
    // Moves that began on the icon are kept back, so dragging from the icon does not reach the
    // page.
    if (!m_clickInIcon)
        passMouseToPageView(event);
}

void NBFileNoteView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_clickInIcon) {
        passMouseToPageView(event);
        return;
    }
    // Cleared before anything else happens, so the next event starts fresh. Letting go outside the
    // icon cancels the click.
    m_clickInIcon = false;
    if (!inIcon(event->position()))
        return;
    if (m_clickCount == 2)
        openNoteFile();
    else if (NBPrefController::sharedInstance().clickToSelect())
        SelectSingleNote(note(), kSelectFocusPage);
}

void NBFileNoteView::fitToContent()
{
    if (NBPageView *holder = pageView())
        holder->setFrameForNote(QRectF(note()->frame().topLeft(), bestSize()), note());
    // Saved even without a page view, since the caller may have changed the note itself.
    saveNote();
}

void NBFileNoteView::setSize(int64_t size)
{
    // The undo step comes before the change, and the new icon size before fitToContent, because
    // bestSize reads it. The size must not be negative: the cast to unsigned would make it huge.
    SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameResizeNote, note()->guid());
    NBPrefController::sharedInstance().setFileIconSize(uint64_t(size));
    fileNote().setFileIconSize(uint64_t(size));
    fitToContent();
    // The title's place depends on the icon size too, so it is set even when the frame stays the
    // same and no resize event comes.
    layoutTitleField();
    update();
}

void NBFileNoteView::useFilePreview()
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    // Works as a switch: without a preview it asks for one and returns, with one it removes it.
    if (!fileNote().previewFileRef()) {
        preferences.setUseFilePreview(true);
        // The preview arrives later, when it is made (previewWasUpdated).
        fileNote().updatePreview(QString(), true, true);
        return;
    }
    preferences.setUseFilePreview(false);
    SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameFilePreview, note()->guid());
    fileNote().setPreviewFileRef(nullptr);
    // The next paint finds no image and no preview reference, and so loads the plain icon.
    setIconImage(nullptr);
    saveNote();
    NotifyNotebookChange(noteNotebook(), nullptr, QStringLiteral("lmb.selectionChange"), false);
}

bool NBFileNoteView::validateMenuItem(const QString &action, QAction *item)
{
    const bool containersUnlocked = !AnyContainerLock(page().get());
    if (action == QLatin1String("setSize")) {
        BWPopoverBaseVC::closePopovers();
        if (item) {
            item->setCheckable(true);
            // Ticks the size whose tag equals the note's icon size; the same tag is what
            // performAction passes to setSize.
            item->setChecked(NBMenuBar::tag(*item) == int64_t(fileNote().fileIconSize()));
        }
        return containersUnlocked;
    }
    if (action == QLatin1String("useFilePreview")) {
        BWPopoverBaseVC::closePopovers();
        if (item) {
            item->setCheckable(true);
            item->setChecked(fileNote().previewFileRef() != nullptr);
        }
        return containersUnlocked;
    }
    if (action == QLatin1String("saveNoteFile")) {
        BWPopoverBaseVC::closePopovers();
        const std::shared_ptr<NBFileRef> file = noteFileRef();
        return file && file->canExport();
    }
    if (action == QLatin1String("openNoteFile")) {
        BWPopoverBaseVC::closePopovers();
        return !note()->locked();
    }
    return NBNoteView::validateMenuItem(action, item);
}

void NBFileNoteView::performAction(const QString &action, QAction *item)
{
    // The size is carried by the item's tag, so without an item the action falls through to the
    // base class.
    if (action == QLatin1String("setSize") && item)
        setSize(NBMenuBar::tag(*item));
    else if (action == QLatin1String("useFilePreview"))
        useFilePreview();
    else
        NBNoteView::performAction(action, item);
}
