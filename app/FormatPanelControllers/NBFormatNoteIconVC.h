#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class NBFileNote;
class NBFileNoteView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// How one selected file note shows its file: the icon's size, a preview of
// the content in its place, and the text under it; and, for an outside
// file, copying it into the notebook. Each change is a step of its own.
class NBFormatNoteIconVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;
    // The text under the icon shows the note's.
    void updateDisplayText();

    void changeSize(int size);
    // Copies the outside file into the notebook.
    void importFile();
    // The preview in the icon's place, or the icon again.
    void togglePreview(bool usePreview);

    QComboBox *iconSizeButton() const { return m_iconSizeButton; }
    QCheckBox *previewButton() const { return m_previewButton; }
    QPushButton *importButton() const { return m_importButton; }
    QLineEdit *displayTextField() const { return m_displayTextField; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void displayTextEdited();
    NBFileNoteView *fileNoteView() const;

    QComboBox *m_iconSizeButton = nullptr;
    QCheckBox *m_previewButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QLineEdit *m_displayTextField = nullptr;
    std::shared_ptr<NBNote> m_note;
};
