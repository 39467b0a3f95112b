/*
 * Starts and stops recordings for the window and decides which recording commands are enabled. The
 * state lives in the shared NBVideoController, so the validators ask it afresh on each call and
 * combine its answer with the page shown and its locks.
 */
#include "Controllers/NBVideoController.h"
#include "Controllers/NBWindowController.h"
#include "DialogControllers/NBSnapshotDialog.h"

#include "Model/NBPage.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBMenuBar.h"

#include <QAction>

void NBWindowController::recordAudioVideo(bool video)
{
    NBVideoController &coordinator = NBVideoController::sharedInstance();
    if (coordinator.status() == NBVideoController::kRecording)
        coordinator.stop();
    else
        coordinator.record(*pageView(), video);
}

// A nonzero tag means video; without an item the question is about audio. During an audio
// recording the audio item reads "Stop Audio Recording" and the video item "New Video Recording",
// disabled. The title is set before the page is checked, so a disabled item has the right wording
// too.
bool NBWindowController::validateRecordCommand(QAction *item)
{
    const NBVideoController &coordinator = NBVideoController::sharedInstance();
    const bool video = item && NBMenuBar::tag(*item) != 0;
    const bool recordingThisKind =
        coordinator.status() == NBVideoController::kRecording && coordinator.videoRecording() == video;
    if (item) {
        const QString kind = video ? QStringLiteral("Video") : QStringLiteral("Audio");
        item->setText((recordingThisKind ? QStringLiteral("Stop %1 Recording") : QStringLiteral("New %1 Recording")).arg(kind));
    }
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || AnyContainerLock(page.get()))
        return false;
    return coordinator.status() != NBVideoController::kRecording || recordingThisKind;
}

void NBWindowController::insertVideoLink()
{
    const NBVideoController &coordinator = NBVideoController::sharedInstance();
    pageView()->newPlaybackLink(coordinator.noteGuid(), coordinator.elapsedSeconds());
}

void NBWindowController::showVideoPage()
{
    NBVideoController::sharedInstance().jumpToHostPage();
}

void NBWindowController::takeSnapshot()
{
    NBSnapshotDialog::takeSnapshot(*this);
}

bool NBWindowController::validateVideoCommand(const QString &action)
{
    if (NBVideoController::sharedInstance().noteGuid().isEmpty())
        return false;
    // Only inserting a link changes the page, so other commands need no unlocked page.
    if (action != QLatin1String("insertVideoLink"))
        return true;
    const std::shared_ptr<NBPage> page = shownPage();
    return page && !AnyContainerLock(page.get());
}
