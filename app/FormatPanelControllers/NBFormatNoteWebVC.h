#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class NBWebNoteView;
class QLineEdit;
class QPushButton;
class QSlider;

// The address and magnification of one selected web note, with a local
// HTML file to show instead, a reload of the address and the address opened
// in the desktop's browser. A run of magnifications is one "Resize Note"
// step, a run of address changes one "Edit Link" step; choosing a file is a
// step of its own.
class NBFormatNoteWebVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;
    void domainChanged(const platform::Notification *notice) override;

    // Reads the magnification from the field or the slider.
    void setScaling(QWidget *sender);
    void updateLink(const QString &address);
    // Asks for a local HTML file to show.
    void chooseFile();
    // The file chosen: a new step that shows it.
    void fileChosen(const QString &url);
    void openInBrowser();
    void goHome();

    QLineEdit *addressField() const { return m_addressField; }
    QLineEdit *scalingField() const { return m_scalingField; }
    QSlider *scalingSlider() const { return m_scalingSlider; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    NBWebNoteView *webNoteView() const;

    QLineEdit *m_addressField = nullptr;
    QLineEdit *m_scalingField = nullptr;
    QSlider *m_scalingSlider = nullptr;
    QPushButton *m_chooseButton = nullptr;
    QPushButton *m_homeButton = nullptr;
    QPushButton *m_browserButton = nullptr;
    std::shared_ptr<NBNote> m_note;
    uint32_t m_undoID = kStartUndoID;
    uint32_t m_scalingUndoID = kStartUndoID;
};
