#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

class QButtonGroup;
class QLineEdit;

// Where the picture selected in a note's text sits on its line, and how far
// its baseline is raised.
class NBFormatPictureAlignVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    // The picture's alignment codes, the rows of the alignment buttons.
    enum Alignment { kAlignTop = 0, kAlignBottom = 1, kAlignCentred = 2, kAlignBaseline = 3 };

    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    void unitsChanged(const platform::Notification &notice) override;
    void setSubscript();
    void setAlignment(int row);

    QLineEdit *subscriptField() const { return m_subscriptField; }
    QButtonGroup *alignmentMatrix() const { return m_alignmentMatrix; }

protected:
    QWidget *loadView() override;

private:
    QLineEdit *m_subscriptField = nullptr;
    QButtonGroup *m_alignmentMatrix = nullptr;
};
