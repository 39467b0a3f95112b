#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

class QCheckBox;
class QLabel;

// For advanced users: the engine's view of the selection, its character
// positions and the character at the first, and the switch that shows the
// text's structure as raw kink characters.
class NBFormatTextAdvancedVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    void toggleStructure();

    QCheckBox *showStructureButton() const { return m_showStructureButton; }
    QLabel *selectionField() const { return m_selectionField; }
    QLabel *characterField() const { return m_characterField; }

protected:
    QWidget *loadView() override;

private:
    QCheckBox *m_showStructureButton = nullptr;
    QLabel *m_selectionField = nullptr;
    QLabel *m_characterField = nullptr;
};

// "5 (0x5)" for an insertion point at 5, "5-9 (0x5-0x9)" for 5 to 9.
QString SelectionDescription(int32_t firstCp, int32_t limitCp);
