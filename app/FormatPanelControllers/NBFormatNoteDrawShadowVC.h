#pragma once

#include "FormatPanelControllers/NBFormatDrawingVC.h"

class QLineEdit;
class QPushButton;
class QSlider;

// The shadow of the selected drawings (on or off, colour, angle, offset,
// blur) and their rotation. A shadow switched on starts black, 5 points off
// at 0 degrees with a blur of 3, and the drawing's frame grows to hold it;
// a longer offset grows the frame by as much on both sides.
class NBFormatNoteDrawShadowVC : public NBFormatDrawingVC
{
    Q_OBJECT

public:
    using NBFormatDrawingVC::NBFormatDrawingVC;

    void setShadow();
    void setShadowColor(Kolor kolor);
    // Each reads its value from the control that sent it: the field or its slider.
    void setAngle(QWidget *sender);
    void setOffset(QWidget *sender);
    void setBlur(QWidget *sender);
    void setRotation(QWidget *sender);
    // No rotation and the drawings' own size.
    void reset();

    QCheckBox *shadowButton() const { return m_shadowButton; }
    NBColorWell *shadowColorSwatch() const { return m_shadowColorSwatch; }
    QLineEdit *rotationField() const { return m_rotationField; }
    QSlider *rotationSlider() const { return m_rotationSlider; }
    QLineEdit *angleField() const { return m_angleField; }
    QSlider *angleSlider() const { return m_angleSlider; }
    QLineEdit *offsetField() const { return m_offsetField; }
    QSlider *offsetSlider() const { return m_offsetSlider; }
    QLineEdit *blurField() const { return m_blurField; }
    QSlider *blurSlider() const { return m_blurSlider; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;
    void showValues() override;
    void unitsChanged(const platform::Notification &notice) override;

private:
    // Gives a drawing without shadow the starting one, its frame grown for it.
    void ensureShadow(NBDrawingNote &note) const;
    void announceNoteSize();
    // A drawing is being turned on the page.
    void rotationChanged();

    QCheckBox *m_shadowButton = nullptr;
    NBColorWell *m_shadowColorSwatch = nullptr;
    QLineEdit *m_rotationField = nullptr;
    QSlider *m_rotationSlider = nullptr;
    QLineEdit *m_angleField = nullptr;
    QSlider *m_angleSlider = nullptr;
    QLineEdit *m_offsetField = nullptr;
    QSlider *m_offsetSlider = nullptr;
    QLineEdit *m_blurField = nullptr;
    QSlider *m_blurSlider = nullptr;
    QPushButton *m_resetButton = nullptr;
};
