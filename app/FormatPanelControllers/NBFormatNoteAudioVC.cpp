/*
 * Shows the caption and running time of a single selected audio note and writes caption edits back
 * to it. Selecting a note stores it in m_note, which both the display and the edit path read. An
 * edit records undo, changes the text and frame, saves, and posts a notice that this panel also
 * observes, so its fields are refreshed from the model.
 */
#include "FormatPanelControllers/NBFormatNoteAudioVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Media/NBMovie.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

QString RecordingDurationString(NBNote &note)
{
    auto *recording = dynamic_cast<NBVideoNote *>(&note);
    // A note still recording is turned away before its movie is asked for.
    if (!recording || recording->isRecording())
        return QString();
    const auto movie = std::dynamic_pointer_cast<NBMovie>(recording->movie());
    return movie ? ElapsedTimeString(int64_t(movie->duration())) : QString();
}

QWidget *NBFormatNoteAudioVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_displayTextField = new QLineEdit(view);
    m_durationField = new QLabel(view);
    AddPanelRow(*grid, QStringLiteral("Text:"), m_displayTextField);
    AddPanelRow(*grid, QStringLiteral("Duration:"), m_durationField);
    FinishPanelView(*view, QStringLiteral("Audio"));
    return view;
}

void NBFormatNoteAudioVC::awakeFromNib()
{
    if (NBNotebook *owning = notebook())
        platform::Center().addObserver(this, QStringLiteral("hfquilo.displayText"), owning,
                                       [this](const platform::Notification &) { updateDisplayText(); });
    NBFormatModelVC::awakeFromNib();
    actOnEdit(m_displayTextField, [this] { displayTextEdited(); });
}

void NBFormatNoteAudioVC::selectionChanged(const platform::Notification *notice)
{
    // A page being removed has no section any more.
    if (!page() || !page()->parent())
        return;
    // Any other selection sets m_note to null. The fields keep their old text, but edits then do
    // nothing because the casts below yield null.
    m_note = singleNoteOfType(notice, {kNoteTypeAudio});
    if (m_note)
        updateDisplayText();
}

void NBFormatNoteAudioVC::updateDisplayText()
{
    auto *audio = dynamic_cast<NBAudioNote *>(m_note.get());
    if (!audio)
        return;
    m_displayTextField->setText(audio->displayText());
    m_durationField->setText(RecordingDurationString(*audio));
}

void NBFormatNoteAudioVC::displayTextEdited()
{
    auto *audio = dynamic_cast<NBAudioNote *>(m_note.get());
    NBPageView *holder = pageView();
    NBNoteView *view = audio && holder ? holder->noteView(audio) : nullptr;
    if (!view)
        return;
    recordNewStep(kUndoElement, kUndoNameDisplayText, {audio->guid()});
    audio->setDisplayText(m_displayTextField->text());
    // The view is measured after the new text is set, so the size fits that text; the top left
    // corner stays put. Saving comes afterwards, so text and frame are stored together.
    holder->setFrameForNote(QRectF(audio->frame().topLeft(), view->bestSize()), audio);
    saveElement(m_note);
    NBNotebook *owning = notebook();
    NotifyNotebookChange(owning, owning, QStringLiteral("hfquilo.displayText"), false);
}
