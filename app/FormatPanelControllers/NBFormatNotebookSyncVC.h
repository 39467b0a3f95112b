#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class QButtonGroup;
class QLabel;

// How the notebook synchronises with its shared master copy (merging, or
// simply taking the newer copy), and when it last did.
class NBFormatNotebookSyncVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    // The buttons' ids.
    static constexpr int kMergeSync = 0;
    static constexpr int kSimpleSync = 1;

    using NBFormatModelVC::NBFormatModelVC;

    // Shows a notebook once, until an undo in it.
    void selectionChanged(const platform::Notification *notice) override;
    void setSyncStyle();

    QButtonGroup *syncStyleMatrix() const { return m_syncStyleMatrix; }
    QLabel *syncDateField() const { return m_syncDateField; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    QString m_notebookGuid;
    QButtonGroup *m_syncStyleMatrix = nullptr;
    QLabel *m_syncDateField = nullptr;
};
