#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

class NBColorWell;
class NBSlider;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

// The scale, size, opacity and background of the picture selected in a
// note's text. A picture scaled to fit the text's width shows its scale as
// mixed in the field and its actual scale on the slider.
class NBFormatPictureScalingVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    void unitsChanged(const platform::Notification &notice) override;
    // A scale typed, or dragged on the slider: the slider's first move over
    // a fitted picture gives it the scale it shows, which ends the fitting.
    void setScaling(QWidget *sender);
    void setWidth();
    void setHeight();
    // Back to 100 %.
    void reset();
    void scaleToFit();
    void setOpacity(QWidget *sender);
    void setBackgroundColor();

    QLineEdit *scalingField() const { return m_scalingField; }
    NBSlider *scalingSlider() const { return m_scalingSlider; }
    QLineEdit *widthField() const { return m_widthField; }
    QLineEdit *heightField() const { return m_heightField; }
    QCheckBox *scaleToFitButton() const { return m_scaleToFitButton; }
    NBSlider *opacitySlider() const { return m_opacitySlider; }
    QLineEdit *opacityField() const { return m_opacityField; }
    NBColorWell *backgroundColorSwatch() const { return m_backgroundColorSwatch; }
    QPushButton *resetButton() const { return m_resetButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    // Applies a picture property and shows the picture anew, in view.
    void applyAndShow(const QString &key, const QVariant &value);

    QLineEdit *m_scalingField = nullptr;
    NBSlider *m_scalingSlider = nullptr;
    QLineEdit *m_widthField = nullptr;
    QLineEdit *m_heightField = nullptr;
    QCheckBox *m_scaleToFitButton = nullptr;
    NBSlider *m_opacitySlider = nullptr;
    QLineEdit *m_opacityField = nullptr;
    NBColorWell *m_backgroundColorSwatch = nullptr;
    QPushButton *m_resetButton = nullptr;
};
