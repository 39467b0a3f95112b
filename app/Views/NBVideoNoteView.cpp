/*
 * Puts audio and video notes on a page and handles their playback, sizing, menu commands and mouse
 * clicks. The constructor settles whether the note is being recorded, has a movie or has none, and
 * later methods read the outcome from m_movie, m_playbackControl and the type of the inner view;
 * isBeingRecorded asks the shared video controller afresh. usePageView follows construction and
 * registers the movie with that controller, and the destructor unregisters it. Layout is worked
 * out in page points and turned into device pixels by the zoom where geometry is set. The audio
 * view builds on the video view, overriding size, layout, painting and mouse handling.
 */
#include "Views/NBVideoNoteView.h"

#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBVideoController.h"
#include "Media/NBMovie.h"
#include "Media/NBRecorder.h"
#include "Model/NBFileRef.h"
#include "Model/NBMediaNote.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBMenuBar.h"
#include "Views/NBMoviePreview.h"
#include "Views/NBMovieView.h"
#include "Views/NBNoteTitleField.h"
#include "Views/NBNoteViewKinds.h"
#include "Views/NBPageView.h"
#include "Views/NBPlaybackControl.h"

#include "BWImage.h"
#include "BWLevelIndicator.h"
#include "BWPopoverBaseVC.h"
#include "NotificationCenter.h"
#include "bwBundle.h"
#include "bwGraphics.h"
#include "bwKernelGraphics.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Recording notes are at least this wide.
constexpr double kLeastWidth = 100;
// A video note's picture is at least this high over its strip.
constexpr double kLeastVideoHeight = 48;
// The height of a video note whose file has no picture, above its strip.
constexpr double kSoundOnlyHeight = 72;
// The audio icon's room above the name, and the icon's side.
constexpr double kAudioIconRoom = 36;
// Four less than kAudioIconRoom, which leaves a gap of 4 between the icon and the name.
constexpr double kAudioIconSide = 32;
// The level meter's height in the icon's place.
constexpr double kMeterHeight = 18;
// Around the audio note's name.
constexpr double kAudioNameMargin = 16;
// The menu's play item, titled by what it does now.
constexpr int64_t kPlayItemTag = 10101;

// The preference's width for new audio notes, or the least width.
double DefaultAudioWidth()
{
    const double width = NBPrefController::sharedInstance().defaultSizeForNoteType(kNoteTypeAudio).width();
    return width > 0 ? width : kLeastWidth;
}

// Loaded once, kept for every audio note.
const std::shared_ptr<BWImage> &AudioImage(bool missing)
{
    // Both images load on the first call, whichever is asked for. One that came back null stays
    // null for the whole run, so the caller has to test the result.
    static const std::shared_ptr<BWImage> audio(loadImage(QStringLiteral("Audio"), QStringLiteral("png")));
    static const std::shared_ptr<BWImage> missingFile(loadImage(QStringLiteral("MissingFile"), QStringLiteral("png")));
    return missing ? missingFile : audio;
}

} // namespace

// A video shows its movie's picture, or while it records the camera's; a
// sound nothing inside (the audio view draws its icon); a file that does
// not load, the kind of its file.
NBVideoNoteView::NBVideoNoteView(const std::shared_ptr<NBNote> &note) : NBNoteView(note)
{
    setHasToolTip(true);
    NBVideoNote *recording = videoNote();
    // A note of another kind gets the plain content view and no movie, so methods that use
    // videoNote() or m_movie must allow for null.
    if (!recording) {
        setView(new NBNoteContentView(*note));
        return;
    }
    const bool audio = note->noteType() == kNoteTypeAudio;
    // A recording flag that outlived its recording is dropped.
    if (recording->isRecording() && !audio && !isBeingRecorded())
        recording->setRecording(false);
    // This branch returns with m_movie and m_playbackControl still null, which is what later
    // leaves the strip out of layout and size. An audio note has no inner view here; its meter is
    // added by usePageView.
    if (recording->isRecording()) {
        // The view made after the recording sizes the note from its movie.
        recording->setNeedsSizeSet(true);
        if (!audio) {
            auto *preview = new NBMoviePreview;
            preview->resize(NBRecorder::sharedInstance().previewSize(true).toSize());
            setView(preview);
        }
        return;
    }
    // Set by the recording branch above in an earlier view of the same note. The size is emptied
    // while the origin stays, and clearing the flag keeps later views from throwing the size away
    // again.
    if (recording->needsSizeSet()) {
        QRectF frame = note->frame();
        frame.setSize(QSizeF(0, 0));
        note->setFrame(frame);
        note->setDirty(true);
        recording->setNeedsSizeSet(false);
    }
    // The cast gives null both for a note without a movie and for a movie of another class; either
    // way the note is then shown without playback.
    m_movie = std::dynamic_pointer_cast<NBMovie>(recording->movie());
    if (m_movie && !audio)
        setView(new NBMovieView(QRect(), m_movie));
    else if (!audio)
        setView(new NBNoteContentView(*note));
    if (m_movie) {
        // Balanced by releasePlayer in the destructor, so both must keep depending on m_movie
        // alone.
        m_movie->createPlayer();
        m_playbackControl = new NBPlaybackControl(this, m_movie, this);
        m_playbackControl->raise();
        // Called from a constructor, this runs the video version even for an audio note. The audio
        // view's name field and meter do not exist yet and are placed later.
        layoutContent();
    }
}

NBVideoNoteView::~NBVideoNoteView()
{
    // While this view is whole: the strip gives up the page's mouse through it.
    delete m_playbackControl;
    if (!m_movie)
        return;
    // Undone in the reverse order of the setup: the controller lets go of the movie before its
    // player is released.
    NBVideoController::sharedInstance().unregisterForNotifications(*m_movie);
    m_movie->releasePlayer();
}

NBVideoNote *NBVideoNoteView::videoNote() const
{
    return dynamic_cast<NBVideoNote *>(note());
}

bool NBVideoNoteView::isBeingRecorded() const
{
    return NBVideoController::sharedInstance().isRecordingNote(*note());
}

void NBVideoNoteView::usePageView(NBPageView &)
{
    if (m_movie)
        NBVideoController::sharedInstance().registerForNotifications(m_movie, *note());
}

double NBVideoNoteView::stripHeight() const
{
    // Zero without a strip, so size sums such as bestSize need no case of their own for recording
    // or missing files.
    return m_playbackControl ? NBPlaybackControl::controlHeight() : 0;
}

void NBVideoNoteView::layoutContent()
{
    // The strip is cut from the bottom and the inner view gets what is left: with a content 150
    // high and a strip of 20, the strip takes the lowest 20 and the picture the upper 130.
    QRectF content = subviewFrame();
    if (m_playbackControl) {
        const QRectF strip(content.left(), content.bottom() - stripHeight(), content.width(), stripHeight());
        content.setBottom(strip.top());
        m_playbackControl->setGeometry(DeviceRectForPageRect(strip, zoom()));
    }
    if (QWidget *inner = innerView())
        inner->setGeometry(DeviceRectForPageRect(content, zoom()));
}

QSizeF NBVideoNoteView::bestSize() const
{
    if (qobject_cast<const NBMoviePreview *>(innerView()))
        return NBRecorder::sharedInstance().previewSize(true);
    // Without a movie view there is no natural size to go by, so the note keeps the size it has
    // and revert leaves it unchanged.
    const auto *movieView = qobject_cast<const NBMovieView *>(innerView());
    if (!movieView)
        return note()->frame().size();
    QSizeF picture = movieView->naturalSize();
    if (picture.isEmpty())
        picture = QSizeF(DefaultAudioWidth(), kSoundOnlyHeight);
    // Only the width is raised to the minimum, the height is not scaled with it: a picture of 64
    // by 48 gives 100 by 48 plus the strip.
    return QSizeF(std::max(picture.width(), kLeastWidth), picture.height() + stripHeight());
}

QSizeF NBVideoNoteView::minimumSize() const
{
    return QSizeF(kLeastWidth, kLeastVideoHeight);
}

void NBVideoNoteView::resumePlayback(double seconds)
{
    if (m_movie)
        m_movie->playFromTime(seconds);
}

QWidget *NBVideoNoteView::clickTarget(const QPointF &globalPoint) const
{
    // A hidden strip is no click target, even though the object still exists.
    if (!m_playbackControl || !m_playbackControl->isVisible())
        return nullptr;
    const QPoint local = m_playbackControl->mapFromGlobal(globalPoint).toPoint();
    return m_playbackControl->rect().contains(local) ? m_playbackControl.data() : nullptr;
}

bool NBVideoNoteView::takesAltClicks(const QWidget &content) const
{
    // Compared by address, so a child widget inside the strip does not match. Without a strip the
    // pointer is null and the answer is false.
    return &content == m_playbackControl;
}

QMenu *NBVideoNoteView::menuForEvent(QContextMenuEvent *)
{
    const NBAppController *application = NBAppController::current();
    QMenu *menu = hookedUpMenu(application ? application->videoNoteMenu() : nullptr);
    if (!menu)
        return nullptr;
    for (QAction *item : menu->actions()) {
        if (NBMenuBar::tag(*item) != kPlayItemTag)
            continue;
        // The call returns the title and fills in the action through the pointer. Both are set on
        // the item together, so its text and the command it carries agree.
        QString action;
        item->setText(NBVideoController::sharedInstance().commandNameForPlay(*note(), &action));
        item->setData(action);
    }
    return menu;
}

bool NBVideoNoteView::validateMenuItem(const QString &action, QAction *item)
{
    BWPopoverBaseVC::closePopovers();
    // Has to come before the recording test, which turns down everything after it; otherwise a
    // recording could not be paused or resumed from the menu.
    if (action == QLatin1String("play") || action == QLatin1String("pause"))
        return true;
    if (isBeingRecorded())
        return false;
    if (action == QLatin1String("saveNoteFile")) {
        const std::shared_ptr<NBFileRef> fileRef = noteFileRef();
        return fileRef && fileRef->canExport() && m_movie && m_movie->ready();
    }
    if (action == QLatin1String("copyStillImage") || action == QLatin1String("revert"))
        return note()->noteType() == kNoteTypeVideo && m_movie;
    if (action == QLatin1String("rewind"))
        return m_movie != nullptr;
    return NBNoteView::validateMenuItem(action, item);
}

void NBVideoNoteView::performAction(const QString &action, QAction *item)
{
    // Built once and shared by all views: the lambdas capture nothing and receive the view as an
    // argument. An action not listed, saveNoteFile among them, goes to the base class.
    static const QHash<QString, void (*)(NBVideoNoteView &)> actions = {
        {QStringLiteral("play"), [](NBVideoNoteView &view) { view.play(); }},
        {QStringLiteral("pause"), [](NBVideoNoteView &view) { view.pause(); }},
        {QStringLiteral("rewind"), [](NBVideoNoteView &view) { view.rewind(); }},
        {QStringLiteral("revert"), [](NBVideoNoteView &view) { view.revert(); }},
        {QStringLiteral("copyStillImage"), [](NBVideoNoteView &view) { view.copyStillImage(); }},
    };
    if (const auto found = actions.find(action); found != actions.end())
        found.value()(*this);
    else
        NBNoteView::performAction(action, item);
}

void NBVideoNoteView::play()
{
    // A note being recorded has no movie to play yet; null in place of a note tells the controller
    // to go on with the recording.
    if (isBeingRecorded())
        NBVideoController::sharedInstance().play(nullptr);
    else
        NBVideoController::sharedInstance().play(videoNote());
}

void NBVideoNoteView::pause()
{
    NBVideoController::sharedInstance().pause();
}

void NBVideoNoteView::rewind()
{
    if (m_movie)
        m_movie->rewind();
}

void NBVideoNoteView::revert()
{
    // The undo step is registered before the frame changes, while the note still has its old size.
    // Keep this order.
    SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameResizeNote, note()->guid());
    // The frame is changed through the page view; without one the size stays as it is.
    if (NBPageView *holder = pageView())
        holder->setFrameForNote(QRectF(note()->frame().topLeft(), bestSize()), note());
    saveNote();
}

void NBVideoNoteView::copyStillImage()
{
    // A missing movie, a missing still and an empty bitmap all end as a null picture, and the
    // clipboard then keeps its contents.
    const std::shared_ptr<BWImage> still = m_movie ? m_movie->stillImage(false) : nullptr;
    const QImage picture = still ? still->bitmap() : QImage();
    if (picture.isNull())
        return;
    // PNG (from the image) for most programs, TIFF where it can be written.
    auto *data = new QMimeData;
    data->setImageData(picture);
    QBuffer tiff;
    tiff.open(QIODevice::WriteOnly);
    if (QImageWriter(&tiff, "tiff").write(picture))
        data->setData(QStringLiteral("image/tiff"), tiff.data());
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

QString NBVideoNoteView::durationString() const
{
    const std::shared_ptr<NBFileRef> fileRef = noteFileRef();
    if (!m_movie || !fileRef || fileRef->path().isEmpty() || isBeingRecorded())
        return QString();
    // The cast drops the fraction: a duration of 61.9 is passed on as 61.
    return ElapsedTimeString(int64_t(m_movie->duration()));
}

QString NBVideoNoteView::toolTipText(QPointF) const
{
    // Tested first because a view made during a recording has no movie and would otherwise report
    // a missing file.
    if (isBeingRecorded())
        return QStringLiteral("Recording in progress…");
    const std::shared_ptr<NBFileRef> fileRef = noteFileRef();
    if (!m_movie || !fileRef || fileRef->path().isEmpty())
        return QStringLiteral("No audio/video file");
    // Both values go into one arg call, so a "%2" that happens to be in the path is not taken for
    // the duration's place.
    return QStringLiteral("%1\nDuration: %2").arg(fileRef->path(), durationString());
}

// The base constructor makes no inner view for an audio note, so the area above the strip is
// painted by this class and its clicks are handled here.
NBAudioNoteView::NBAudioNoteView(const std::shared_ptr<NBNote> &note) : NBVideoNoteView(note)
{
    takeMouseEvents();
}

NBAudioNoteView::~NBAudioNoteView()
{
    // The level observer's callback holds a bare pointer to this view, so it must not outlive it.
    platform::Center().removeObserver(this);
}

double AudioNoteContentHeight()
{
    return QFontMetricsF(NoteTitleFont()).height() + kAudioIconRoom;
}

QSizeF NBAudioNoteView::bestSize() const
{
    const NBVideoNote *audio = videoNote();
    const double nameWidth = audio ? QFontMetricsF(NoteTitleFont()).horizontalAdvance(audio->displayName()) : 0;
    // A name 200 wide gives 216; one 50 wide gives 66, which is raised to 100.
    return QSizeF(std::max(nameWidth + kAudioNameMargin, kLeastWidth), AudioNoteContentHeight() + stripHeight());
}

QSizeF NBAudioNoteView::minimumSize() const
{
    // Only the width may shrink below the best size; the height always has to hold the icon's
    // room, the name and the strip.
    return QSizeF(kLeastWidth, bestSize().height());
}

QRectF NBAudioNoteView::iconRect() const
{
    const QRectF content = subviewFrame();
    if (m_levelMeter) {
        // Centres the meter in the icon's band, rounded down to whole points: a content at least
        // 32 high gives (32 - 18) / 2 = 7, one 25 high gives 3.5 and so 3.
        const double below = std::floor((std::min(kAudioIconSide, content.height()) - kMeterHeight) / 2);
        return QRectF(content.left(), content.top() + below, content.width(), kMeterHeight);
    }
    QRectF icon(0, 0, kAudioIconSide, kAudioIconSide);
    CenterRectangle(icon, QRectF(content.left(), content.top(), content.width(), kAudioIconSide));
    return icon;
}

QRectF NBAudioNoteView::titleRect() const
{
    const QRectF content = subviewFrame();
    return QRectF(content.left(), content.top() + kAudioIconRoom, content.width(),
                  QFontMetricsF(NoteTitleFont()).height());
}

void NBAudioNoteView::layoutContent()
{
    NBVideoNoteView::layoutContent();
    if (m_levelMeter)
        m_levelMeter->setGeometry(DeviceRectForPageRect(iconRect(), zoom()));
    if (m_titleField)
        m_titleField->place(titleRect());
}

void NBAudioNoteView::usePageView(NBPageView &pageView)
{
    NBVideoNoteView::usePageView(pageView);
    auto *audio = dynamic_cast<NBAudioNote *>(note());
    if (!audio)
        return;
    // The field is made on the first call only; a further call just shows the current name again.
    if (!m_titleField) {
        // The callbacks read the name, store a new one, and refit the note, whose best width
        // depends on the name. The captured audio pointer is valid only as long as the note lives.
        m_titleField = new NBNoteTitleField(
            *this, {[audio] { return audio->displayName(); },
                    [audio](const QString &name) { audio->setDisplayText(name); },
                    [this] {
                        if (NBPageView *holder = this->pageView())
                            holder->setFrameForNote(QRectF(note()->frame().topLeft(), bestSize()), note());
                    }});
        m_titleField->place(titleRect());
        m_titleField->show();
    }
    m_titleField->showName();
    if (isBeingRecorded())
        audioRecordingStarted();
}

void NBAudioNoteView::audioRecordingStarted()
{
    // The meter also marks that the observer is registered, so a second call adds neither again.
    if (m_levelMeter)
        return;
    m_levelMeter = new BWLevelIndicator(this);
    m_levelMeter->setGeometry(DeviceRectForPageRect(iconRect(), zoom()));
    m_levelMeter->show();
    // Repaints so that the icon disappears: paintEvent leaves it out once the meter exists.
    update();
    platform::Center().addObserver(this, kAudioLevelNotification, nullptr, [this](const platform::Notification &notice) {
        if (m_levelMeter)
            m_levelMeter->updateValue(notice.userInfo.value(QStringLiteral("prop")).toDouble());
    });
}

void NBAudioNoteView::paintEvent(QPaintEvent *event)
{
    NBVideoNoteView::paintEvent(event);
    if (m_levelMeter)
        return;
    const std::shared_ptr<BWImage> &icon = AudioImage(!movie());
    if (!icon)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the painter scaled, iconRect can be used in page points as it is.
    painter.scale(zoom(), zoom());
    icon->drawInRectNormally(painter, iconRect());
}

bool NBAudioNoteView::inIcon(QPointF point) const
{
    // Mouse positions are in widget pixels, the icon in page points: at zoom 2 the position (80,
    // 20) is the point (40, 10). While the meter is up there is no icon to hit.
    return !m_levelMeter && iconRect().contains(point / zoom());
}

void NBAudioNoteView::iconPress(QMouseEvent *event, int clickCount)
{
    // Remembers where the press began and whether it was the second of a double click;
    // mouseReleaseEvent decides on both. The page view receives the press in any case.
    m_clickInIcon = event->button() == Qt::LeftButton && inIcon(event->position()) && !fileStatusShowing();
    m_clickCount = clickCount;
    passMouseToPageView(event);
}

void NBAudioNoteView::mousePressEvent(QMouseEvent *event)
{
    iconPress(event, 1);
}

void NBAudioNoteView::mouseDoubleClickEvent(QMouseEvent *event)
{
    iconPress(event, 2);
}

void NBAudioNoteView::mouseMoveEvent(QMouseEvent *event)
{
    showIconCursor(*event, inIcon(event->position()));
    passMouseToPageView(event);
}

void NBAudioNoteView::mouseReleaseEvent(QMouseEvent *event)
{
    // Passed on before the early return, so the page view gets the release for each press it was
    // given.
    passMouseToPageView(event);
    // A double click arrives as press, release, double click, release: the first release finds a
    // count of 1 and does nothing, the second finds 2 and acts. The exchange clears the flag on
    // every release, so a stale press cannot count later.
    if (!std::exchange(m_clickInIcon, false) || m_clickCount != 2 || !inIcon(event->position()) || !movie())
        return;
    if (NBPageView *holder = pageView())
        holder->turnOffInsertionPoint();
    if (movie()->isPlaying()) {
        movie()->stop();
    } else {
        movie()->rewind();
        movie()->play();
    }
}
