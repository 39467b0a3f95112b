#pragma once

#include "FormatPanelControllers/NBFormatDrawingVC.h"

class QPushButton;

// The fill of the selected drawings that can be filled (shapes, and lines of
// four or more points): on or off and its colour; and closing an open
// freehand line by a last point on its first.
class NBFormatNoteDrawFillVC : public NBFormatDrawingVC
{
    Q_OBJECT

public:
    using NBFormatDrawingVC::NBFormatDrawingVC;

    void setFill();
    void setFillColor(Kolor kolor);
    // Beeps when no drawing could be closed.
    void closeShape();
    bool canFill() const { return m_canFill; }

    QCheckBox *fillButton() const { return m_fillButton; }
    NBColorWell *fillColorSwatch() const { return m_fillColorSwatch; }
    QPushButton *closeShapeButton() const { return m_closeShapeButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;
    bool keeps(const NBDrawingNote &note) const override;
    void showValues() override;

private:
    QCheckBox *m_fillButton = nullptr;
    NBColorWell *m_fillColorSwatch = nullptr;
    QPushButton *m_closeShapeButton = nullptr;
    bool m_canFill = false;
};
