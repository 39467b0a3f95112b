#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

class NBColorWell;

// The colours of the selected text: its text colour (with opaque black as its
// favourites' default) and its background colour (no default).
class NBFormatTextColorVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;

    NBColorWell *textColorSwatch() const { return m_textColorSwatch; }
    NBColorWell *backgroundColorSwatch() const { return m_backgroundColorSwatch; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    // The well's colour becomes the selection's under the key, unless the
    // colour panel is being set up.
    void applyWell(NBColorWell *well, const QString &key);

    NBColorWell *m_textColorSwatch = nullptr;
    NBColorWell *m_backgroundColorSwatch = nullptr;
};
