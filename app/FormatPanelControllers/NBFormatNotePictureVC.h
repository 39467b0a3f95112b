#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class NBImageNote;
class NBImageNoteView;
class QLineEdit;
class QPushButton;
class QSlider;

// The scale, rotation and opacity of one selected image note. The scale is
// shown only while the picture is neither turned nor stretched (it counts
// from the picture's own size); a run of scalings is one "Resize Note"
// step, and opacity and rotation group their runs in the note's view.
class NBFormatNotePictureVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;

    // Each reads its value from the control that sent it: the field or its slider.
    void setScaling(QWidget *sender);
    void setRotation(QWidget *sender);
    void setOpacity(QWidget *sender);
    // No rotation and the picture's own size, as a step of its own.
    void reset();

    QLineEdit *scalingField() const { return m_scalingField; }
    QSlider *scalingSlider() const { return m_scalingSlider; }
    QLineEdit *rotationField() const { return m_rotationField; }
    QSlider *rotationSlider() const { return m_rotationSlider; }
    QLineEdit *opacityField() const { return m_opacityField; }
    QSlider *opacitySlider() const { return m_opacitySlider; }
    QPushButton *resetButton() const { return m_resetButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    // The single selected image note and its view; null when there is none.
    NBImageNoteView *imageNoteView(std::shared_ptr<NBNote> *note = nullptr) const;
    // The note's frame changed: this panel and the size panel refresh.
    void announceNoteSize();

    QLineEdit *m_scalingField = nullptr;
    QSlider *m_scalingSlider = nullptr;
    QLineEdit *m_rotationField = nullptr;
    QSlider *m_rotationSlider = nullptr;
    QLineEdit *m_opacityField = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QPushButton *m_resetButton = nullptr;
    uint32_t m_sizeUndoID = kStartUndoID;
};
