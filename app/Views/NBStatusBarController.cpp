/*
 * Links the recorder control to the shared video controller in both directions. A notification
 * leads to updateAVState, which reads the controller's state and sets the control's visibility,
 * images and time. A clicked tab leads to respondToRecorderControl, which calls the controller. No
 * playback state is kept here, so updateAVState can run at any moment and in any number.
 */
#include "Views/NBStatusBarController.h"

#include "BWImage.h"
#include "BWToolbarSegments.h"
#include "Controllers/NBVideoController.h"
#include "NotificationCenter.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBPageView.h"
#include "Views/NBStatusBarView.h"
#include "bwBundle.h"
#include "bwLog.h"

namespace {

std::shared_ptr<const BWImage> LoadShared(const QString &name)
{
    return std::shared_ptr<const BWImage>(loadImage(name, QStringLiteral("png")));
}

} // namespace

std::shared_ptr<const BWImage> NBStatusBarController::playImage()
{
    // Loaded at the first call and then shared; later calls do not touch the file again.
    static const std::shared_ptr<const BWImage> image = LoadShared(QStringLiteral("Play"));
    return image;
}

std::shared_ptr<const BWImage> NBStatusBarController::pauseImage()
{
    static const std::shared_ptr<const BWImage> image = LoadShared(QStringLiteral("Pause"));
    return image;
}

NBStatusBarController::NBStatusBarController(NBStatusBarView *statusBar) : m_statusBar(statusBar)
{
    // The callback captures this, so the destructor has to remove the observer before the object
    // is gone.
    platform::Center().addObserver(this, kAudioVideoNotification, nullptr,
                                   [this](const platform::Notification &) { updateAVState(); });
}

NBStatusBarController::~NBStatusBarController()
{
    platform::Center().removeObserver(this);
}

void NBStatusBarController::respondToRecorderControl(int64_t tab)
{
    NBVideoController &video = NBVideoController::sharedInstance();
    BWToolbarSegments *control = m_statusBar->recorderControl();
    switch (tab) {
    case kPlayTab:
        // Every status other than kIdle counts as running and is paused. The tab shows what the
        // next click will do, and it changes here at once rather than at the next notification.
        if (video.status() != NBVideoController::kIdle) {
            video.pause();
            control->updateContent(playImage(), kPlayTab);
        } else {
            video.play(nullptr);
            control->updateContent(pauseImage(), kPlayTab);
        }
        return;
    case kStopTab:
        video.stop();
        return;
    case kElapsedTab:
        video.jumpToHostPage();
        return;
    case kRewindTab:
        video.rewind();
        return;
    case kLinkTab:
        // The link goes into the page view found from the control; when there is none, the click
        // does nothing.
        if (NBPageView *page = NBPageView::pageViewForView(control))
            page->newPlaybackLink(video.noteGuid(), video.elapsedSeconds());
        return;
    default:
        BW_ASSERT_FAILED("Unknown control part");
    }
}

void NBStatusBarController::updateAVState()
{
    BWToolbarSegments *control = m_statusBar->recorderControl();
    const NBVideoController &video = NBVideoController::sharedInstance();
    // Without its delegate the control has no tabs to show.
    if (video.noteGuid().isEmpty() || !m_statusBar->hasSegments()) {
        control->hide();
        control->setEnabled(false);
        return;
    }
    // Enabling happens just on the change from hidden to shown, the counterpart of the branch
    // above.
    if (control->isHidden()) {
        control->show();
        control->setEnabled(true);
    }
    // Tabs have to exist before their contents are set below; a control that already has them
    // keeps its layout.
    if (control->tabCount() == 0)
        control->layoutTabs();
    control->updateContent(ElapsedTimeString(video.elapsedSeconds()), kElapsedTab);
    if (video.status() == NBVideoController::kIdle) {
        control->updateContent(playImage(), kPlayTab);
        // repaint() draws immediately, where update() would wait for the event loop.
        control->repaint();
    } else {
        control->updateContent(pauseImage(), kPlayTab);
    }
    control->setEnabledForTab(video.recordingGuid().isEmpty(), kRewindTab);
}
