#pragma once

#include <QObject>

#include <memory>

class BWImage;
class NBStatusBarView;

// Drives the status bar's recorder control from the recording coordinator
// (NBVideoController): on every "hfquilo.audioVideo" the control shows while
// a recording or movie is current, with play or pause, the elapsed time, and
// rewind only while nothing records; a click on one of its tabs acts on the
// coordinator. Main thread only.
class NBStatusBarController : public QObject
{
    Q_OBJECT

public:
    // The recorder control's tabs.
    enum RecorderTab : int64_t { kPlayTab = 0, kStopTab = 1, kElapsedTab = 2, kRewindTab = 3, kLinkTab = 4 };

    explicit NBStatusBarController(NBStatusBarView *statusBar);
    ~NBStatusBarController() override;

    // The control's action: what the tab clicked asks for.
    void respondToRecorderControl(int64_t tab);
    // Brings the control in line with the coordinator's state.
    void updateAVState();

    // The images of tab 0, loaded once for every bar.
    static std::shared_ptr<const BWImage> playImage();
    static std::shared_ptr<const BWImage> pauseImage();

private:
    NBStatusBarView *m_statusBar;
};
