#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

class NBSlider;
class QLineEdit;

// The width of the selected columns as a percentage of the table's width,
// and one button that makes every column equally wide.
class NBFormatTableColumnVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    // A percentage from the field or slider: at least 1 %.
    void setWidth(QWidget *sender);
    void setSameWidth();

    QLineEdit *widthField() const { return m_widthField; }
    NBSlider *widthSlider() const { return m_widthSlider; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    QLineEdit *m_widthField = nullptr;
    NBSlider *m_widthSlider = nullptr;
};

// A column width typed or dragged, as stored: a tenth of a percent at least 1 %.
measure ColumnWidthPercent(measure given);
