#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

class NBColorWell;

// The background colour of the selected paragraphs. The well names the
// document, so the colour panel's echo of the well's colour does not reach it.
class NBFormatParaColorVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    NBColorWell *backgroundColorSwatch() const { return m_backgroundColorSwatch; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void setBackgroundColor();

    NBColorWell *m_backgroundColorSwatch = nullptr;
};
