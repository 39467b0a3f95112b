#pragma once

#include "Media/NBRecorder.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QTimer>

class NBMoviePreview;
class NBPageView;
class NBSnapshotCell;
class NBWindowController;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QSoundEffect;
class QStackedWidget;

// The area a camera's preview is shown in: doubled while under 600 x 450 in
// either direction, halved (to whole points) while over 900 x 700 in either.
QSizeF SnapshotPreviewArea(QSizeF cameraSize);

// The largest size of the picture's proportions within 900 x 900; a smaller
// picture keeps its size.
QSizeF SnapshotStoredSize(QSizeF pictureSize);

/*
 * Takes a still picture with the camera and puts it on the page as an image
 * note: a sheet on the notebook window with the camera's live picture, a
 * countdown of 3, 2, 1 with a tick, the picture taken, and OK to keep it.
 * One notebook at a time: while one has the sheet, others are refused. The
 * one controller lives for the process; its window is made for each use and
 * goes with it. The recorder's delegate while the sheet is up.
 */
class NBSnapshotDialog : public QObject, public NBRecorderDelegate
{
    Q_OBJECT

public:
    static NBSnapshotDialog &sharedInstance();
    // Starts a snapshot on the window's page, or tells why it can't.
    static void takeSnapshot(NBWindowController &controller);

    // The buttons' actions.
    void startTimer();
    void handleOK();
    void handleCancel();
    void returnToPreview();
    void giveHelp();

    // The notebook taking the snapshot, null while idle.
    NBPageView *pageView() const { return m_pageView; }
    const QImage &snapshot() const { return m_snapshot; }
    // The sheet and its parts while it is up (tests look at them).
    QDialog *window() const { return m_window; }
    QStackedWidget *tabView() const { return m_tabView; }
    NBMoviePreview *preview() const { return m_preview; }
    QLabel *countdownField() const { return m_countdownField; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *previewButton() const { return m_previewButton; }
    NBSnapshotCell *startButton() const { return m_startButton; }
    QSizeF previewSize() const { return m_previewSize; }
    bool countingDown() const { return m_countdownTimer.isActive(); }
    // Ticks of the countdown sound in this run.
    int ticksPlayed() const { return m_ticksPlayed; }
    // The step of the countdown (one second; shorter in tests).
    void setCountdownInterval(int milliseconds) { m_countdownTimer.setInterval(milliseconds); }

    // NBRecorderDelegate.
    void recordingWillStart() override;
    void recordingDidStop() override {}
    void elapsedTime(double) override {}
    void recordingFailed() override { handleCancel(); }
    void snapshotReady(const QImage &picture) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NBSnapshotDialog();
    bool setup();
    bool startPreview();
    void makeWindow();
    // The window goes after the current event; its parts with it.
    void discardWindow();
    void layOut();
    void countdownTimerFired();
    void showSnapshot(const QImage &picture);
    void playTick();

    QTimer m_countdownTimer;
    QPointer<NBPageView> m_pageView;
    QPointer<QDialog> m_window;
    QImage m_snapshot;
    QPointF m_insertionPoint;
    int m_countdown = 0;
    int m_ticksPlayed = 0;
    QProgressBar *m_spinner = nullptr;
    QStackedWidget *m_tabView = nullptr;
    NBMoviePreview *m_preview = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_previewButton = nullptr;
    NBSnapshotCell *m_startButton = nullptr;
    QLabel *m_countdownField = nullptr;
    QLabel *m_imageView = nullptr;
    bool m_restartWhenKey = false;
    // Once per process: the camera's area and the white flash of that size.
    QSizeF m_previewSize;
    QImage m_flash;
    QSoundEffect *m_countdownSound = nullptr;
};
