/*
 * Places a picture note on the page and carries out changes to its opacity, rotation and size.
 * create() checks the note's type, and the casts in the other methods rest on that check. The note
 * holds the values and the inner NBImageView paints from them, so a change alters the note, saves
 * it and, where the frame alone does not show it, asks the inner view to repaint. Scaling starts
 * from the picture's natural size; when that is empty, rotating, scaling and reverting beep and
 * leave the note alone.
 */
#include "Views/NBImageNoteView.h"

#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBFileRef.h"
#include "Model/NBImageNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBImageView.h"
#include "Views/NBPageView.h"

#include "BWImage.h"
#include "BWPopoverBaseVC.h"
#include "SystemBeep.h"
#include "bwGraphics.h"
#include "bwMeasure.h"
#include "bwMeasureFormat.h"
#include "bwStrings.h"

#include <QAction>

#include <algorithm>
#include <cmath>

namespace {

// Room kept free around a new picture fitted into the visible area.
constexpr double kFitMarginX = 8;
constexpr double kFitMarginY = 16;
// The scale items' tags: percents of the natural size, and fitting.
constexpr int64_t kHalfSize = 50;
constexpr int64_t kQuarterSize = 25;
constexpr int64_t kFitSize = -1;
constexpr int32_t kMeasureDecimals = 2;

QString MeasureText(double points)
{
    return FormatMeasureCore(TruncateToMeasure(points * kEmuPerPoint), kMeasureDecimals, false, true, kUnitCurrent);
}

} // namespace

NBImageNoteView::NBImageNoteView(const std::shared_ptr<NBNote> &note) : NBNoteView(note)
{
    setHasToolTip(true);
    const auto file = noteFileRef();
    // The inner view gets the image as it is now; with a null image bestSize() is 0 x 0.
    setView(new NBImageView(imageNote(), file ? file->image() : nullptr));
}

NBImageNoteView *NBImageNoteView::create(const std::shared_ptr<NBNote> &note, QPointF position)
{
    if (!dynamic_cast<NBImageNote *>(note.get()))
        return nullptr;
    auto *view = new NBImageNoteView(note);
    QRectF frame = note->frame();
    // Taken before the frame gets a size below, so that setViewFrame still learns the note came
    // without one.
    const bool place = frame.width() == 0 || frame.height() == 0;
    if (place) {
        const NBPrefController &preferences = NBPrefController::sharedInstance();
        const QSizeF natural = view->bestSize();
        QSizeF size = preferences.defaultSizeForNoteType(kNoteTypeImage);
        // A default size from the preferences wins. Otherwise a scale of 50 turns a 400 x 300
        // picture into 200 x 150 whatever the visible area, and only a scale of 0 looks at the
        // room.
        if (size.width() == 0 || size.height() == 0) {
            size = natural;
            if (const uint64_t scale = preferences.pictureScale(); scale != 0) {
                size = natural * double(scale) / 100;
            } else if (const NBPageView *shown = NBPageView::pageViewForElement(note.get())) {
                const QRectF room =
                    shown->visibleArea().adjusted(kFitMarginX, kFitMarginY, -kFitMarginX, -kFitMarginY);
                // A picture that fits is left at its natural size. A visible area of 616 x 432
                // leaves 600 x 400 after the margins, so a 500 x 300 picture is not touched.
                if (natural.width() > room.width() || natural.height() > room.height()) {
                    QRectF fitted(QPointF(0, 0), natural);
                    CenterRectangle(fitted, room);
                    size = fitted.size();
                }
            }
            if (size.width() == 0 || size.height() == 0)
                size = natural;
        }
        frame.setSize(size);
        RationalizeFrame(frame);
        note->setFrame(frame);
    }
    view->setViewFrame(position, place);
    return view;
}

NBImageNote &NBImageNoteView::imageNote() const
{
    return static_cast<NBImageNote &>(*note());
}

NBImageView *NBImageNoteView::imageView() const
{
    return static_cast<NBImageView *>(innerView());
}

QSizeF NBImageNoteView::bestSize() const
{
    const NBImageView *inner = imageView();
    return inner && inner->image() ? inner->image()->size() : QSizeF(0, 0);
}

QSizeF NBImageNoteView::minimumSize() const
{
    // Each side is limited on its own: a 10 x 200 picture may shrink to 10 x 16.
    const QSizeF natural = bestSize();
    return QSizeF(std::min(kBaseSize, natural.width()), std::min(kBaseSize, natural.height()));
}

QMenu *NBImageNoteView::menuForEvent(QContextMenuEvent *)
{
    const NBAppController *application = NBAppController::current();
    return hookedUpMenu(application ? application->imageNoteMenu() : nullptr);
}

QString NBImageNoteView::toolTipText(QPointF) const
{
    if (note()->locked() || !NBPrefController::sharedInstance().showImageSize())
        return QString();
    const QSizeF shown = note()->frame().size();
    const QSizeF natural = bestSize();
    return QStringLiteral("%1 x %2 (original %3 x %4)")
        .arg(MeasureText(shown.width()), MeasureText(shown.height()), MeasureText(natural.width()),
             MeasureText(natural.height()));
}

bool NBImageNoteView::unlocked() const
{
    return !note()->locked() && !AnyContainerLock(note());
}

// Compares the kept ID with the notebook's current one. With the notebook at 7 and no kept ID, the
// first change opens step 8 and keeps 8; later moves find 8 still current and return. If a
// rotation then opens 9, the next opacity change opens 10. Without a notebook nothing is recorded,
// but the caller's change still goes ahead.
void NBImageNoteView::coalesceUndo(uint32_t &runUndoID, int32_t descriptor)
{
    NBNotebook *notebook = noteNotebook();
    if (!notebook || (runUndoID != kNoUndoID && runUndoID == notebook->currentUndoID()))
        return;
    notebook->setCurrentUndoID(notebook->currentUndoID() + 1);
    runUndoID = notebook->currentUndoID();
    SetUndoSingle(runUndoID, kUndoElement, descriptor, note()->guid());
}

void NBImageNoteView::setOpacity(int32_t opacity)
{
    // An equal value must not open a step, which would then undo nothing.
    if (opacity == imageNote().opacity())
        return;
    coalesceUndo(m_opacityUndoID, kUndoNameOpacity);
    imageNote().setOpacity(opacity);
    saveNote();
    imageView()->update();
}

void NBImageNoteView::setRotation(int32_t rotation)
{
    NBImageNote &image = imageNote();
    if (rotation == image.rotation())
        return;
    // An unreadable picture has no size to keep the scale of.
    const QSizeF natural = bestSize();
    NBPageView *holder = pageView();
    if (natural.isEmpty() || !holder) {
        platform::SystemBeep();
        return;
    }
    coalesceUndo(m_rotateUndoID, kUndoNameRotation);
    const float oldAngle = RotationDegrees(image.rotation());
    const float newAngle = RotationDegrees(rotation);
    const QRectF bounds(QPointF(0, 0), note()->frame().size());
    // With no old turn the whole frame counts as the shown picture, so unequal width and height
    // scales are kept. Otherwise the frame is the box around the turned picture, and the picture's
    // own rectangle has to be worked out from it.
    const QRectF shown = oldAngle == 0 ? bounds : FrameForRotatedImage(natural, oldAngle, bounds);
    const QSizeF turned = SizeForRotatedImage(natural, newAngle);
    // A 400 x 200 picture shown at 200 x 100 and turned by 90 degrees has a turned box of 200 x
    // 400, so the note becomes 200 * 200 / 400 = 100 wide and 100 * 400 / 200 = 200 high.
    // Narrowing to float first drops tiny residues, so 100.0000000001 rounds up to 100 and not
    // 101.
    const QSizeF size(std::ceil(float(shown.width() * turned.width() / natural.width())),
                      std::ceil(float(shown.height() * turned.height() / natural.height())));
    image.setRotation(rotation);
    holder->setFrameForNote(QRectF(note()->frame().topLeft(), size), note());
    saveNote();
    imageView()->update();
}

void NBImageNoteView::scalePictureNote(int64_t tag)
{
    const QSizeF natural = bestSize();
    NBPageView *holder = pageView();
    NBNotebook *notebook = noteNotebook();
    if (natural.isEmpty() || !holder || !notebook) {
        platform::SystemBeep();
        return;
    }
    // Opened before the tag is looked at, so the fit case has to take the step back when it finds
    // no room.
    SetUndoSingle(NIL_UNDO_ID, kUndoWithParent, kUndoNameResizeNote, note()->guid());
    QSizeF size = natural;
    if (tag == kHalfSize) {
        size = natural / 2;
    } else if (tag == kQuarterSize) {
        size = natural / 4;
    } else if (tag == kFitSize) {
        const QRectF visible = holder->visibleArea();
        const QPointF origin = note()->frame().topLeft();
        const double roomWidth = visible.right() - origin.x();
        const double roomHeight = visible.bottom() - origin.y();
        // The note's origin is at or past the right or bottom edge of the visible area: the frame
        // stays, and the step opened above is popped so that no empty one remains.
        if (roomWidth <= 0 || roomHeight <= 0) {
            notebook->popUndo();
            return;
        }
        // One factor for both sides keeps the proportions. An 800 x 400 picture with room for 400
        // x 300 gets min(0.5, 0.75, 1) = 0.5, thus 400 x 200.
        const float factor = std::min({float(roomWidth / natural.width()), float(roomHeight / natural.height()), 1.0f});
        size = natural * factor;
    }
    holder->setFrameForNote(QRectF(note()->frame().topLeft(), size), note());
    saveNote();
}

void NBImageNoteView::revert(bool recordUndo)
{
    const QSizeF natural = bestSize();
    NBPageView *holder = pageView();
    if (natural.isEmpty() || !holder) {
        platform::SystemBeep();
        return;
    }
    if (recordUndo)
        SetUndoSingle(NIL_UNDO_ID, kUndoWithParent, kUndoNameResizeNote, note()->guid());
    imageNote().setRotation(0);
    holder->setFrameForNote(QRectF(note()->frame().topLeft(), natural), note());
    saveNote();
    imageView()->update();
}

void NBImageNoteView::convertImageNote()
{
    replaceByNoteWithCopiedFile(kNoteTypePDF, std::nullopt);
}

bool NBImageNoteView::validateMenuItem(const QString &action, QAction *item)
{
    if (action == QLatin1String("saveNoteFile")) {
        BWPopoverBaseVC::closePopovers();
        const std::shared_ptr<NBFileRef> file = noteFileRef();
        return file && file->canExport();
    }
    if (action == QLatin1String("revert")) {
        BWPopoverBaseVC::closePopovers();
        return unlocked() && note()->frame().size() != bestSize();
    }
    if (action == QLatin1String("convertImageNote")) {
        BWPopoverBaseVC::closePopovers();
        const std::shared_ptr<NBFileRef> file = noteFileRef();
        return unlocked() && file && isFuzzyEqualToString(file->extension(), QStringLiteral("pdf"));
    }
    if (action == QLatin1String("scalePictureNote")) {
        BWPopoverBaseVC::closePopovers();
        const bool enabled = unlocked();
        if (item) {
            const int64_t tag = NBMenuBar::tag(*item);
            const QSizeF shown = note()->frame().size();
            const QSizeF natural = bestSize();
            // A 400 x 300 picture shown at 200 x 150 gives 0.5 twice, which ticks the item with
            // tag 50. Both factors must agree, and the fit item (-1) gets no tick. An unreadable
            // picture divides by zero, and the resulting infinity or NaN equals no tag.
            const float widthFactor = float(shown.width() / natural.width());
            const float heightFactor = float(shown.height() / natural.height());
            item->setCheckable(true);
            item->setChecked(enabled && tag >= 0 && float(double(tag) / 100) == widthFactor &&
                             std::fabs(widthFactor - heightFactor) < 0.00001f);
        }
        return enabled;
    }
    return NBNoteView::validateMenuItem(action, item);
}

void NBImageNoteView::performAction(const QString &action, QAction *item)
{
    // Without an item the tag is 0, which scalePictureNote takes as the natural size.
    if (action == QLatin1String("scalePictureNote"))
        scalePictureNote(item ? NBMenuBar::tag(*item) : 0);
    else if (action == QLatin1String("revert"))
        revert(true);
    else if (action == QLatin1String("convertImageNote"))
        convertImageNote();
    else
        NBNoteView::performAction(action, item);
}
