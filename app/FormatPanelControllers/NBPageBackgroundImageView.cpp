/*
 * Accepts a picture by paste or drop, shows it scaled and reports it by signal. Both ways lead
 * through takePicture(), which loads the image, notes its source GUID, shows it and only then
 * emits pictureChanged.
 */
#include "FormatPanelControllers/NBPageBackgroundImageView.h"

#include "BWImage.h"
#include "Model/NBNoteClipboard.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

namespace {

constexpr QSize kWellSize(120, 90);

} // namespace

NBPageBackgroundImageView::NBPageBackgroundImageView(QWidget *parent) : QLabel(parent)
{
    setFixedSize(kWellSize);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    // A label takes no keyboard focus by default, and without it the paste key would not reach
    // keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

// Copied zidir name their pictures as data elements: the first such name is
// the picture the copy holds.
void NBPageBackgroundImageView::identifySource(const QMimeData &data)
{
    // Cleared first, so a picture from elsewhere can't keep the GUID of an earlier one.
    m_sourceGuid.clear();
    const QString zidir = QString::fromUtf8(data.data(QString::fromLatin1(kZidirPasteboardType)));
    static const QLatin1String dataStart("<data id=\"");
    const qsizetype start = zidir.indexOf(dataStart);
    if (start < 0)
        return;
    // The opening text is 10 characters long: found at 40, the GUID starts at 50 and runs to the
    // next quote. Without a closing quote it stays empty.
    const qsizetype from = start + dataStart.size();
    const qsizetype end = zidir.indexOf(u'"', from);
    if (end >= 0)
        m_sourceGuid = zidir.mid(from, end - from);
}

void NBPageBackgroundImageView::showImage(const std::shared_ptr<BWImage> &image)
{
    const QImage pixels = image ? image->bitmap() : QImage();
    if (pixels.isNull()) {
        clear();
        return;
    }
    // Four pixels less each way leave room for the frame: a 400 by 200 picture is shown at 116 by
    // 58.
    setPixmap(QPixmap::fromImage(pixels.scaled(size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool NBPageBackgroundImageView::takePicture(const QMimeData &data)
{
    std::shared_ptr<BWImage> image = BWImage::initWithPasteboard(data);
    // A picture file dropped from the file manager comes as its address.
    if (!image && data.hasUrls() && data.urls().constFirst().isLocalFile())
        image = BWImage::initWithContentsOfFile(data.urls().constFirst().toLocalFile());
    if (!image)
        return false;
    // Must precede the signal, so that a receiver asking for sourceGuid() gets this picture's.
    identifySource(data);
    showImage(image);
    Q_EMIT pictureChanged(std::move(image));
    return true;
}

bool NBPageBackgroundImageView::paste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && takePicture(*data);
}

void NBPageBackgroundImageView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    QLabel::keyPressEvent(event);
}

void NBPageBackgroundImageView::dragEnterEvent(QDragEnterEvent *event)
{
    // Looks only at the kind of data; whether a picture can be loaded is settled in dropEvent().
    if (event->mimeData()->hasImage() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void NBPageBackgroundImageView::dropEvent(QDropEvent *event)
{
    if (takePicture(*event->mimeData()))
        event->acceptProposedAction();
}
