#pragma once

#include "Views/NBNoteTitleField.h"
#include "Views/NBNoteView.h"
#include "Views/NBPlaybackControl.h"

#include "BWLevelIndicator.h"

#include <QPointer>

#include <memory>

class NBMovie;
class NBVideoNote;

// A video note: its movie's picture (NBMovieView) over the playback strip.
// While the coordinator records into it, the camera's live picture
// (NBMoviePreview) at the recording's size and no strip. A note whose file
// does not load shows the kind of its file and no strip.
class NBVideoNoteView : public NBNoteView
{
    Q_OBJECT

public:
    explicit NBVideoNoteView(const std::shared_ptr<NBNote> &note);
    // The coordinator stops following the movie, unless it is its current
    // one, and the player is given up, unless playback follows the note.
    ~NBVideoNoteView() override;

    // The menu's play item (tag 10101) says what it does now: "Play",
    // "Pause" or "Resume".
    QMenu *menuForEvent(QContextMenuEvent *event) override;
    // The picture's size, or for a file without one the default width of
    // audio notes (100 without one) by 72; at least 100 wide; plus the strip.
    // The camera picture's size while recording.
    QSizeF bestSize() const override;
    QSizeF minimumSize() const override;
    void resumePlayback(double seconds) override;
    // On a page view the coordinator follows the movie's time.
    void usePageView(NBPageView &pageView) override;
    // The strip takes its own clicks, Alt-clicks included.
    QWidget *clickTarget(const QPointF &globalPoint) const override;
    bool takesAltClicks(const QWidget &content) const override;
    // "<path>\nDuration: h:mm:ss"; what records or has no file says so.
    QString toolTipText(QPointF pagePoint) const override;

    // While the note records only play and pause; saving a copy once the
    // movie is ready; the picture and the size only for video.
    bool validateMenuItem(const QString &action, QAction *item) override;
    void performAction(const QString &action, QAction *item) override;
    // Resumes the recording into this note, or plays the movie.
    void play();
    void pause();
    void rewind();
    // The note takes its best size at its origin, as one undo step.
    void revert();
    // The picture at the current time goes to the clipboard.
    void copyStillImage();
    // Asks where and in which format to save a copy of the note's file
    // (NBVideoNoteView_Export.cpp); beeps when the file cannot be found.
    void saveNoteFile() override;
    // Saves the note's file at the target in the format's row (of the audio
    // rows for audio notes, else the video rows): a copy in the file's own
    // format, else a conversion with its progress shown; the result is shown
    // in its folder, a failure told. Refused while anything plays or records.
    bool saveMovieAs(const QString &target, int32_t formatIndex);

    // The movie's length as "h:mm:ss"; empty without movie or file, or
    // while the note records.
    QString durationString() const;

    const std::shared_ptr<NBMovie> &movie() const { return m_movie; }
    // Null without a movie and while recording.
    NBPlaybackControl *playbackControl() const { return m_playbackControl; }

protected:
    // The inner view above, the strip at the bottom of the content.
    void layoutContent() override;
    double stripHeight() const;
    // Whether the coordinator records into this very note.
    bool isBeingRecorded() const;
    // Null for a note of another kind.
    NBVideoNote *videoNote() const;

private:
    std::shared_ptr<NBMovie> m_movie;
    QPointer<NBPlaybackControl> m_playbackControl;
};

// The height of an audio note above its strip: a line of the small system
// font under the icon's room.
double AudioNoteContentHeight();

// An audio note: an icon over its editable name and the playback strip;
// while it records, a level meter in the icon's place and no strip. A
// double click on the icon plays the movie from the start, or stops it.
class NBAudioNoteView : public NBVideoNoteView
{
    Q_OBJECT

public:
    explicit NBAudioNoteView(const std::shared_ptr<NBNote> &note);
    ~NBAudioNoteView() override;

    // The name's width in the small system font and a margin, at least 100,
    // by a line of it, the icon's room and the strip.
    QSizeF bestSize() const override;
    QSizeF minimumSize() const override;
    // The name field shows the note's name; a recording into the note shows
    // its level.
    void usePageView(NBPageView &pageView) override;

    // The level meter in the icon's place, following "hfquilo.audioLevel".
    void audioRecordingStarted();
    // The icon's rectangle (the meter's while there is one) and the name's,
    // in page points inside the view.
    QRectF iconRect() const;
    QRectF titleRect() const;
    NBNoteTitleField *titleField() const { return m_titleField; }
    BWLevelIndicator *levelMeter() const { return m_levelMeter; }

protected:
    void layoutContent() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool inIcon(QPointF point) const;
    void iconPress(QMouseEvent *event, int clickCount);

    QPointer<NBNoteTitleField> m_titleField;
    QPointer<BWLevelIndicator> m_levelMeter;
    bool m_clickInIcon = false;
    int m_clickCount = 0;
};
