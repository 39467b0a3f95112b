#pragma once

#include <QDialog>
#include <QRect>
#include <QString>


class QLabel;
class QProgressBar;
class QTimer;

// The one progress window of long file work (opening, full saves, backups,
// sharing, media export): a title, the item worked on, a status line and a
// bar, spinning until the work reports how far it is.
//
// Busy: from startWithTitle to stop the application holds back what would be
// unsafe meanwhile (menu commands, the automatic save, mouse-downs on pages
// and notes, sliders). Its close box only hides the window: the work goes on,
// and so does the busy state, until the caller stops it.
//
// A caller that finds the window busy is inside another caller's work: it
// only changes the name, status or progress, and leaves stop to the caller
// that started. Main thread only.
class NBFileStatusDialog : public QDialog
{
    Q_OBJECT

public:
    // The one window, made on first use.
    static NBFileStatusDialog &sharedInstance();
    // Whether long file work runs now; false while the window was never made.
    static bool workInProgress();

    // Shows the window, beside the modal window when there is one, with the
    // bar spinning; a hide still pending from the last stop is cancelled.
    void startWithTitle(const QString &title, const QString &name);
    // The work ended: the window goes, and once more a second later (a start
    // within that second keeps it).
    void stop();
    void setName(const QString &name);
    // With forceUpdate a shown window lets the screen catch up.
    void setStatus(const QString &status, bool forceUpdate = false);
    // The fraction done, 0 to 1: the bar stops spinning and shows it.
    void updateProgress(double fraction);

    bool isBusy() const { return m_busy; }
    const QString &name() const { return m_name; }
    const QString &status() const { return m_status; }
    QProgressBar *progressBar() const { return m_progressBar; }
    bool hidePending() const { return m_stopTimer != nullptr; }

    // Where a window of the size goes so that it hides nothing of the modal
    // window, within the visible area of the modal window's screen (Qt's
    // coordinates, growing downwards): centred across in the gap above the
    // modal window when it fits there with 32 pixels to spare, else in the
    // gap below, else centred down in the gap on its left or on its right.
    static QPoint placementBeside(const QRect &modal, const QRect &visible, const QSize &size);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    explicit NBFileStatusDialog(QWidget *parent = nullptr);
    void place();
    void stopTimerFired();

    QLabel *m_nameField = nullptr;
    QLabel *m_statusField = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QTimer *m_stopTimer = nullptr;
    QString m_name;
    QString m_status;
    bool m_busy = false;
};
