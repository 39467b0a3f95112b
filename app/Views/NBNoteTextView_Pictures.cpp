/*
 * Acts on the picture at the pane's selection. Format changes go through the document, after which
 * the cached properties are dropped and the host is told; the menu checks read their state back
 * through that same cache. Saving finds the picture once to propose a file name and again when the
 * dialog reports a path, then tries the picture's own file before its decoded pixels.
 */
#include "Views/NBNoteTextView.h"

#include "BWAlertService.h"
#include "BWImage.h"
#include "FormatPanelControllers/NBPropertyCache.h"
#include "LBDocument.h"
#include "Model/NBEngineHost.h"
#include "Model/NBFileRef.h"
#include "Model/NBNotebook.h"
#include "Workspace.h"
#include "bwImageFormat.h"
#include "bwImageSaving.h"
#include "document/LumaretDoc.h"
#include "host/LumaretHost.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "panes/select.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>

#include <cmath>

// The commands of a picture inside the text: its size, its place on the line
// and a copy of it saved as a file.

namespace {

// A picture's scale as a format value: percent in points' measure.
constexpr int64_t kMeasurePerPercent = 12700;

} // namespace

void NBLumaretView::setPictureFormat(const QString &key, const QVariant &value)
{
    document()->applyPictureFormat(pane(), key, value);
    // Released after the change, so that the next menu check does not read the values from before
    // it.
    NBPropertyCache::sharedInstance().releaseProperties();
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(lumaretDoc());
}

void NBLumaretView::scalePicture(int64_t tag)
{
    // A negative tag means fit; any other is a percentage, so 50 is stored as 50 * 12700 = 635000.
    if (tag < 0)
        setPictureFormat(QStringLiteral("scale_fit"), true);
    else
        setPictureFormat(QStringLiteral("x_scale"), qlonglong(tag * kMeasurePerPercent));
}

// Returns the enabled state unchanged and sets only the check mark, which a disabled item loses
// because no properties are read for it.
bool NBLumaretView::checkPictureScale(QAction *item, bool enabled)
{
    bool checked = false;
    const std::optional<QVariantMap> picture =
        enabled ? NBPropertyCache::sharedInstance().pictureProperties(document(), pane()) : std::nullopt;
    if (picture && item) {
        const int64_t tag = NBMenuBar::tag(*item);
        // Fit takes precedence: while it is on, a percentage item stays unchecked even if a scale
        // is present too. Otherwise the scale is rounded before comparing, so 1269999.6 still
        // matches tag 100 (1270000).
        if (picture->value(QStringLiteral("scale_fit")).toBool())
            checked = tag < 0;
        else if (picture->contains(QStringLiteral("x_scale")))
            checked = tag >= 0 && tag * kMeasurePerPercent == std::llround(picture->value(QStringLiteral("x_scale")).toDouble());
    }
    if (item) {
        item->setCheckable(true);
        item->setChecked(checked);
    }
    return enabled;
}

bool NBLumaretView::checkPictureAlignment(QAction *item, bool enabled)
{
    const std::optional<QVariantMap> picture =
        enabled ? NBPropertyCache::sharedInstance().pictureProperties(document(), pane()) : std::nullopt;
    if (item) {
        item->setCheckable(true);
        // The key must be present, since a missing one would read as 0 and check the item whose
        // tag is 0.
        item->setChecked(picture && picture->contains(QStringLiteral("x_align")) &&
                         picture->value(QStringLiteral("x_align")).toLongLong() == NBMenuBar::tag(*item));
    }
    return enabled;
}

// A non-null result has an image as well, so callers can use the entry's image without testing it
// again.
PictureEntry *NBLumaretView::selectedPictureEntry() const
{
    LumaretDoc *engine = lumaretDoc();
    uint32_t index = 0;
    if (!engine || !pane() || !IsSelectionPicture(engine, pane(), &index))
        return nullptr;
    PictureEntry *entry = engine->pictureInfos.entryAt(index);
    return entry && ObjectImage(entry->image) ? entry : nullptr;
}

void NBLumaretView::savePicture()
{
    const PictureEntry *entry = selectedPictureEntry();
    if (!entry)
        return;
    // A picture named "photo.png" is offered as "untitled.png"; a name without a suffix gives
    // "untitled.jpg".
    QString extension = QFileInfo(ObjectText(entry->name)).suffix();
    if (extension.isEmpty())
        extension = QStringLiteral("jpg");
    auto *panel = new QFileDialog(window(), QString(), QStringLiteral("untitled.") + extension,
                                  QStringLiteral("*.") + extension);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setDefaultSuffix(extension);
    panel->setLabelText(QFileDialog::LookIn, QStringLiteral("Select a location and a name for the copy of the picture"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString &path) { savePictureTo(path); });
    // Returns at once; the save runs later from the signal, and the panel deletes itself on
    // closing.
    panel->open();
}

bool NBLumaretView::savePictureTo(const QString &path)
{
    // Looked up afresh, as no entry pointer is kept while the dialog is open.
    PictureEntry *entry = selectedPictureEntry();
    if (!entry)
        return false;
    // Either way the copy is written beside the path and put in its place only
    // when whole: a file already there is kept when the save fails.
    if (NBNotebook *owning = notebook()) {
        // With no file reference, or when its save fails, control falls through to writing the
        // pixels.
        if (const std::shared_ptr<NBFileRef> fileRef = FileRefForPictureEntry(*owning, *entry);
            fileRef && fileRef->saveToFile(path, nullptr)) {
            platform::RevealInFolder(path);
            return true;
        }
    }
    const QImage &pixels = ObjectImage(entry->image)->image();
    const std::unique_ptr<BWImage> picture = BWImage::initWithCGImage(pixels, QSizeF(pixels.size()));
    ImageSaveInfo info;
    info.path = path;
    info.format = ImageFormatFromExtension(QFileInfo(path).suffix());
    info.quality = 1.0;
    // An unknown suffix stops here before any write; otherwise both the return value and the
    // failure flag must agree that the save worked.
    if (info.format != kImageFormatUnknown && SaveImageCore(picture.get(), info, 0, 0) && !info.writeFailed) {
        platform::RevealInFolder(path);
        return true;
    }
    const QString reason = info.format != kImageFormatUnknown
                               ? QStringLiteral("The image cannot be saved to \"%1\".").arg(path)
                               : QStringLiteral("The image cannot be saved to the requested format.");
    GiveAlert(QStringLiteral("Can't save picture."),
              QStringLiteral("I couldn't save the picture to \"%1\". %2").arg(QFileInfo(path).fileName(), reason));
    return false;
}
