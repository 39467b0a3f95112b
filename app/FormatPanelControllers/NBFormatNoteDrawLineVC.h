#pragma once

#include "FormatPanelControllers/NBFormatDrawingVC.h"

class QComboBox;
class QLineEdit;
class QSlider;

// The outline of the selected drawings: on or off, colour, style,
// thickness, a corner line's curve and a line's arrow heads. Anything set on
// a drawing without outline first gives it a black solid 1-point one.
class NBFormatNoteDrawLineVC : public NBFormatDrawingVC
{
    Q_OBJECT

public:
    using NBFormatDrawingVC::NBFormatDrawingVC;

    void setOutline();
    void setOutlineColor(Kolor kolor);
    void setOutlineStyle(int style);
    void setThickness(QWidget *sender);
    void setCurve();
    void changeArrow(QCheckBox *sender);

    QCheckBox *outlineButton() const { return m_outlineButton; }
    NBColorWell *outlineColorSwatch() const { return m_outlineColorSwatch; }
    QComboBox *outlineStyleButton() const { return m_outlineStyleButton; }
    QLineEdit *thicknessField() const { return m_thicknessField; }
    QSlider *thicknessSlider() const { return m_thicknessSlider; }
    QCheckBox *curveButton() const { return m_curveButton; }
    QCheckBox *arrowStartButton() const { return m_arrowStartButton; }
    QCheckBox *arrowEndButton() const { return m_arrowEndButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;
    void showValues() override;
    void unitsChanged(const platform::Notification &notice) override;

private:
    QCheckBox *m_outlineButton = nullptr;
    NBColorWell *m_outlineColorSwatch = nullptr;
    QComboBox *m_outlineStyleButton = nullptr;
    QLineEdit *m_thicknessField = nullptr;
    QSlider *m_thicknessSlider = nullptr;
    QCheckBox *m_curveButton = nullptr;
    QCheckBox *m_arrowStartButton = nullptr;
    QCheckBox *m_arrowEndButton = nullptr;
};

// Gives a drawing without outline a black solid 1-point one.
void EnsureOutline(NBDrawingNote &note);
