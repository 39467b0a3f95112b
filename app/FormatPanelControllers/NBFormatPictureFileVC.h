#pragma once

#include "FormatPanelControllers/NBFormatNoteFileVC.h"

// The file behind the picture selected in a note's text: where it lies, or
// that the notebook or the application keeps it, and when it was changed.
class NBFormatPictureFileVC : public NBFormatNoteFileVC
{
    Q_OBJECT

public:
    using NBFormatNoteFileVC::NBFormatNoteFileVC;

    // The picture gets a file reference in the notebook when it has none.
    void selectionChanged(const platform::Notification *notice) override;

protected:
    void awakeFromNib() override;
};
