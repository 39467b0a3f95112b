/*
 * Saves a copy of a note's media file, converting it when another format is chosen. saveNoteFile
 * asks for target and format, then hands the chosen row's index to saveMovieAs, which checks its
 * input again, since it can also be called directly. Both take their formats from FormatsFor, and
 * the index means the same format only while the panel's rows keep that table's order.
 */
#include "Views/NBVideoNoteView.h"

#include "Controllers/NBVideoController.h"
#include "DialogControllers/NBSaveNoteFormatVC.h"
#include "Media/NBMovieExport.h"
#include "Model/NBFileRef.h"

#include "BWAlertService.h"
#include "SystemBeep.h"
#include "Workspace.h"

#include <QFileInfo>
#include <QProgressDialog>

#include <span>

namespace {

std::span<const NBExportFormat> FormatsFor(const NBNote &note)
{
    if (note.noteType() == kNoteTypeAudio)
        return kAudioExportFormats;
    return kVideoExportFormats;
}

} // namespace

void NBVideoNoteView::saveNoteFile()
{
    const std::shared_ptr<NBFileRef> fileRef = noteFileRef();
    QString path;
    // Checked before the panel opens, so nobody picks a target for a file that cannot be found.
    if (!m_movie || !fileRef || !fileRef->verify(&path, nullptr) || path.isEmpty()) {
        platform::SystemBeep();
        return;
    }
    const std::span<const NBExportFormat> formats = FormatsFor(*note());
    NBSaveFormatRows rows;
    int32_t current = 0;
    for (const NBExportFormat &format : formats) {
        // The size before the push is the index this row will get, so a match on the third format
        // selects 2. Without a match the first row stays selected.
        if (QFileInfo(path).suffix().compare(QLatin1String(format.extension), Qt::CaseInsensitive) == 0)
            current = int32_t(rows.size());
        rows.push_back({QLatin1String(format.extension), QLatin1String(format.name)});
    }
    const bool audio = note()->noteType() == kNoteTypeAudio;
    NBNoteSavePanel panel(window(), audio ? QStringLiteral("Audio") : QStringLiteral("Video"), std::move(rows), current);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    saveMovieAs(panel.selectedFiles().constFirst(), panel.formatVC()->formatIndex());
}

bool NBVideoNoteView::saveMovieAs(const QString &target, int32_t formatIndex)
{
    if (NBVideoController::sharedInstance().status() != NBVideoController::kIdle) {
        GiveAlert(QStringLiteral("Can't save recording while playing or recording."),
                  QStringLiteral("You're currently playing or recording an audio or video file. Please stop that "
                                 "process before attempting to save this note's file."));
        return false;
    }
    const std::span<const NBExportFormat> formats = FormatsFor(*note());
    const std::shared_ptr<NBFileRef> fileRef = noteFileRef();
    QString source;
    // The negative test comes before the cast to size_t, which would turn -1 into a huge number.
    // The file is verified anew because it may have gone while the panel was open.
    if (formatIndex < 0 || size_t(formatIndex) >= formats.size() || !fileRef || !fileRef->verify(&source, nullptr)) {
        platform::SystemBeep();
        return false;
    }
    const NBExportFormat &format = formats[size_t(formatIndex)];
    // The file's own format: a copy, which replaces the target only once whole.
    if (QFileInfo(source).suffix().compare(QLatin1String(format.extension), Qt::CaseInsensitive) == 0)
        return saveNoteFileTo(target);

    const bool audio = note()->noteType() == kNoteTypeAudio;
    // The null button text leaves out the cancel button, so the conversion cannot be stopped from
    // this dialog.
    QProgressDialog progress(QStringLiteral("Converting to %1…").arg(QLatin1String(format.name)), QString(), 0, 100,
                             window());
    progress.setWindowTitle(audio ? QStringLiteral("Saving Audio") : QStringLiteral("Saving Video"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // Keeps the dialog from closing itself when the value reaches 100; it stays until ConvertMovie
    // has returned.
    progress.setAutoClose(false);
    progress.show();
    // The fraction runs from 0 to 1, so 0.5 shows as 50. On a modal dialog setValue also processes
    // pending events, so other code can run in the middle of the conversion.
    const NBExportResult result = ConvertMovie(source, format, !audio, target, [&progress](double fraction) {
        progress.setValue(int(fraction * 100));
    });
    progress.close();
    if (!result.succeeded()) {
        GiveAlert(QStringLiteral("Export failed."),
                  QStringLiteral("The note's file cannot be saved to the requested format because the %1 failed.")
                      .arg(result.failedStage));
        return false;
    }
    platform::RevealInFolder(target);
    return true;
}
