#include "Views/NBVideoNoteView.h"

#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBVideoController.h"
#include "Media/NBMovie.h"
#include "Model/NBMediaNote.h"
#include "Views/NBMovieView.h"
#include "Views/NBNoteViewKinds.h"
#include "Views/NBPlaybackControl.h"

#include "bwKernelGraphics.h"

#include <QApplication>
#include <QFontMetricsF>

#include <algorithm>

namespace {

// Recording notes are at least this wide.
constexpr double kLeastWidth = 100;
// A video note's picture is at least this high over its strip.
constexpr double kLeastVideoHeight = 48;
// The height of a video note whose file has no picture, above its strip.
constexpr double kSoundOnlyHeight = 72;
// The audio icon's room above the name.
constexpr double kAudioIconRoom = 36;
// Around the audio note's name.
constexpr double kAudioNameMargin = 16;

QFont SmallFont()
{
    const QFont system = g_systemFont ? *g_systemFont : QApplication::font();
    return g_smallSystemFont ? *g_smallSystemFont : SmallSystemFont(system, system);
}

// The preference's width for new audio notes, or the least width.
double DefaultAudioWidth()
{
    const double width = NBPrefController::sharedInstance().defaultSizeForNoteType(kNoteTypeAudio).width();
    return width > 0 ? width : kLeastWidth;
}

} // namespace

// A video shows its movie's picture; a sound, or a file that does not load,
// the kind of its file.
NBVideoNoteView::NBVideoNoteView(const std::shared_ptr<NBNote> &note) : NBNoteView(note)
{
    auto *recording = dynamic_cast<NBVideoNote *>(note.get());
    m_movie = recording ? std::dynamic_pointer_cast<NBMovie>(recording->movie()) : nullptr;
    if (m_movie && note->noteType() == kNoteTypeVideo)
        setView(new NBMovieView(QRect(), m_movie));
    else
        setView(new NBNoteContentView(*note));
    if (m_movie) {
        m_movie->createPlayer();
        m_playbackControl = new NBPlaybackControl(this, m_movie, this);
        m_playbackControl->raise();
        layoutContent();
    }
}

NBVideoNoteView::~NBVideoNoteView()
{
    // While this view is whole: the strip gives up the page's mouse through it.
    delete m_playbackControl;
    if (!m_movie)
        return;
    NBVideoController::sharedInstance().unregisterForNotifications(*m_movie);
    m_movie->releasePlayer();
}

void NBVideoNoteView::usePageView(NBPageView &)
{
    if (m_movie)
        NBVideoController::sharedInstance().registerForNotifications(m_movie, *note());
}

double NBVideoNoteView::stripHeight() const
{
    return m_playbackControl ? NBPlaybackControl::controlHeight() : 0;
}

void NBVideoNoteView::layoutContent()
{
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
    const auto *movieView = qobject_cast<const NBMovieView *>(innerView());
    if (!movieView)
        return note()->frame().size();
    QSizeF picture = movieView->naturalSize();
    if (picture.isEmpty())
        picture = QSizeF(DefaultAudioWidth(), kSoundOnlyHeight);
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
    if (!m_playbackControl || !m_playbackControl->isVisible())
        return nullptr;
    const QPoint local = m_playbackControl->mapFromGlobal(globalPoint).toPoint();
    return m_playbackControl->rect().contains(local) ? m_playbackControl.data() : nullptr;
}

bool NBVideoNoteView::takesAltClicks(const QWidget &content) const
{
    return &content == m_playbackControl;
}

QMenu *NBVideoNoteView::menuForEvent(QContextMenuEvent *)
{
    const NBAppController *application = NBAppController::current();
    return hookedUpMenu(application ? application->videoNoteMenu() : nullptr);
}

NBAudioNoteView::NBAudioNoteView(const std::shared_ptr<NBNote> &note) : NBVideoNoteView(note) {}

double AudioNoteContentHeight()
{
    return QFontMetricsF(SmallFont()).height() + kAudioIconRoom;
}

QSizeF NBAudioNoteView::bestSize() const
{
    const auto *audio = dynamic_cast<const NBVideoNote *>(note());
    const double nameWidth = audio ? QFontMetricsF(SmallFont()).horizontalAdvance(audio->displayName()) : 0;
    return QSizeF(std::max(nameWidth + kAudioNameMargin, kLeastWidth),
                  AudioNoteContentHeight() + NBPlaybackControl::controlHeight());
}

QSizeF NBAudioNoteView::minimumSize() const
{
    return QSizeF(kLeastWidth, bestSize().height());
}
