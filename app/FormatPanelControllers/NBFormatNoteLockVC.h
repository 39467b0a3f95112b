#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class QPushButton;

// Locks the selected zidir into the page's background in one "Lock Note"
// step: each goes to the back of the page, is locked (and so deselected)
// and saved. It offers no unlocking: a locked note is never selected.
class NBFormatNoteLockVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *) override {}
    void lockNote();
    QPushButton *lockButton() const { return m_lockButton; }

protected:
    QWidget *loadView() override;

private:
    QPushButton *m_lockButton = nullptr;
};
