#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class QLabel;
class QLineEdit;

// The text one selected audio note shows, and how long its recording lasts.
// Editing the text is a "Display Text" step of its own and leaves the note
// at its natural size.
class NBFormatNoteAudioVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;
    // The fields show the note's text and duration.
    void updateDisplayText();

    QLineEdit *displayTextField() const { return m_displayTextField; }
    QLabel *durationField() const { return m_durationField; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void displayTextEdited();

    QLineEdit *m_displayTextField = nullptr;
    QLabel *m_durationField = nullptr;
    std::shared_ptr<NBNote> m_note;
};

// How long the recording of an audio or video note lasts ("1:02:05"); empty
// while it is being recorded or when its movie cannot be made.
QString RecordingDurationString(NBNote &note);
