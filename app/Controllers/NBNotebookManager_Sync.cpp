/*
 * Synchronizes shared notebooks with their masters and tells the user the outcome. The method
 * first builds a list of the notebooks to handle, then takes them one at a time while the progress
 * display runs and the page is dimmed, gathering one result code for each. Alerts wait until both
 * are ended. A single notebook gets a message worded for its result, while several get one alert
 * with counts, and the codes go back to the caller in list order.
 */
#include "Controllers/NBNotebookManager.h"

#include "BWAlertService.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "bwLog.h"
#include "NotificationCenter.h"

#include <array>

namespace {

// Each call with true needs a later call with false, since the notification carries a state and
// not a toggle.
void PostDimPage(bool dim)
{
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.dimPage"), nullptr,
                                                                   {{QStringLiteral("dim"), dim}});
}

// Tells the user how the sync of one notebook went (nothing for a sync that
// was cancelled or did its work).
void ReportSyncResult(int32_t result, const QString &name, const QString &location, QString reason)
{
    switch (result) {
    case kSyncCancelled:
    case kSyncSynchronized:
        return;
    case kSyncBusy:
        // The two-argument form of arg fills both markers in one pass, so a notebook name that
        // itself contains "%2" is not filled in with the location.
        GiveAlert(QStringLiteral("Shared notebook is busy."),
                  QStringLiteral("I can't sync because the shared notebook \"%1\" is in use. Try again in a minute or "
                                 "so. If the problem persists for more than 5 minutes, be sure that you can write to "
                                 "the server or drive where the remote notebook is located:\n\n%2\n\nFor further "
                                 "suggestions, see the Shared Notebooks page in the help notebook.")
                      .arg(name, location));
        return;
    case kSyncNotConnected:
        GiveAlert(QStringLiteral("Not connected."),
                  QStringLiteral("The shared notebook \"%1\" is not available. Its last known location was\n\n%2")
                      .arg(name, location));
        return;
    case kSyncUpToDate:
        GiveAlert(QStringLiteral("Up to date."),
                  QStringLiteral("The notebook \"%1\" is already in sync with the shared notebook.").arg(name));
        return;
    case kSyncPermissionDenied:
        GiveAlert(QStringLiteral("Sync permission denied."),
                  QStringLiteral("I can't sync because you don't have permission to access the shared notebook \"%1\" "
                                 "or its folder. It's located at\n\n%2\n\nCheck the permissions using File\u2192Get "
                                 "Info in the Finder, or try dragging the folder to the Quilo dock icon to obtain "
                                 "permission")
                      .arg(name, location));
        return;
    // Takes kSyncFailed and every code without a case of its own. The reason is a by-value
    // parameter, so the fallback text stays local to this alert.
    default:
        if (reason.isEmpty()) {
            BW_ASSERT_FAILED("Sync failure didn't set reason");
            reason = QStringLiteral("An unknown error occurred");
        }
        GiveAlert(QStringLiteral("Sync failed."),
                  QStringLiteral("The notebook \"%1\" could not be synchronized with the shared notebook.\n\n%2.")
                      .arg(name, reason));
        return;
    }
}

} // namespace

std::vector<int32_t> NBNotebookManager::sync(const std::optional<std::vector<NBNotebook *>> &notebooks)
{
    // A simple sync may replace a notebook by the one opened from the new
    // file: each is held until its result is told.
    std::vector<std::shared_ptr<NBNotebook>> list;
    // No argument and an empty vector differ: without a list, every visible notebook that has a
    // master is taken; with an empty one nothing is synchronized and no alert appears.
    if (notebooks) {
        // A pointer for which sharedNotebook gives null is skipped, so the results can be shorter
        // than the argument and then don't match it index by index.
        for (NBNotebook *notebook : *notebooks)
            if (std::shared_ptr<NBNotebook> held = sharedNotebook(notebook))
                list.push_back(held);
    } else {
        for (const std::shared_ptr<NBNotebook> &notebook : m_notebooks)
            if (notebook->masterLocator() && !notebook->isHidden())
                list.push_back(notebook);
    }
    std::vector<int32_t> results;
    if (list.empty())
        return results;
    const QString recordingNote = RecordingHost() ? RecordingHost()->recordingNoteGuid() : QString();
    // Stays null when nothing is being recorded, and then matches no notebook in the loop.
    const NBNotebookRegistry *recordingNotebook =
        recordingNote.isEmpty() ? nullptr : notebookForElementGuid(recordingNote);
    m_shell->startProgress(QStringLiteral("Synchronize Notebook"), QString());
    PostDimPage(true);
    // Indexed directly by result code, with kSyncSynchronized as the highest code counted.
    std::array<int, kSyncSynchronized + 1> counts{};
    QString reason;
    for (const std::shared_ptr<NBNotebook> &notebook : list) {
        // Starting from failure lets the two refusals below set just a reason.
        int32_t result = kSyncFailed;
        // One string serves all rounds, so it must be emptied each time. Only the last text
        // survives the loop, which is enough because it is shown only when the list holds one
        // notebook.
        reason.clear();
        if (notebook->isLocked()) {
            reason = QStringLiteral("The notebook is locked");
        } else if (notebook.get() == recordingNotebook) {
            reason = QStringLiteral("A recording is in progress");
        } else {
            result = notebook->sync(reason, nullptr);
            // A notebook replaced by a simple sync is shown by its successor.
            if (NBNotebook *current = notebookForGuid(notebook->guid()))
                current->updateNavigator();
        }
        results.push_back(result);
        // A code outside the array is still returned to the caller but is left out of the summary.
        if (result >= 0 && result < int32_t(counts.size()))
            ++counts[size_t(result)];
    }
    m_shell->stopProgress();
    PostDimPage(false);
    if (list.size() > 1) {
        // Denied permissions are added to the failures: one failure and two denials read "3 sync
        // failed".
        GiveAlert(QStringLiteral("Sync results:"),
                  QStringLiteral("%1 up to date\n%2 synchronized\n%3 busy\n%4 not connected\n%5 sync failed")
                      .arg(counts[kSyncUpToDate])
                      .arg(counts[kSyncSynchronized])
                      .arg(counts[kSyncBusy])
                      .arg(counts[kSyncNotConnected])
                      .arg(counts[kSyncFailed] + counts[kSyncPermissionDenied]));
    } else {
        // Both front calls are valid because an empty list has returned earlier and the loop adds
        // one result per notebook.
        const NBNotebook &notebook = *list.front();
        ReportSyncResult(results.front(), notebook.name(), notebook.lastKnownPath(), reason);
    }
    return results;
}
