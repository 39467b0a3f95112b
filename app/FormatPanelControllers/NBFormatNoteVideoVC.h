#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class NBVideoNote;
class QCheckBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTreeView;

// The notes remembered while one selected audio or video note was being
// recorded, by the time they were written, with a jump to each (a double
// click shows its page with it alone selected). Deletions in a row are one
// "Delete Remembered Note" step; deleting the last one leaves the recording
// without remembered notes, and the inspector then drops this panel.
class NBFormatNoteVideoVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    enum Column { kColumnTime, kColumnNote, kColumnCount };

    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;
    void domainChanged(const platform::Notification *notice) override;

    // Forgets the selected remembered note (the only one: all).
    void deleteCheckpoint();
    void deleteAll();
    // Whether the recording uses its remembered notes, from the check box.
    void ignore(bool used);
    // Shows the selected row's note alone selected on its page; a beep when
    // the note is gone.
    void jumpToCheckpoint();

    QTreeView *checkpointTable() const { return m_checkpointTable; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *deleteAllButton() const { return m_deleteAllButton; }
    QCheckBox *ignoreButton() const { return m_ignoreButton; }
    QLabel *durationField() const { return m_durationField; }
    NBVideoNote *note() const;

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void reloadTable();
    int selectedRow() const;
    // Opens or joins the step of a run of deletions, recording the note again.
    void recordDeletion();

    QTreeView *m_checkpointTable = nullptr;
    QStandardItemModel *m_model = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_deleteAllButton = nullptr;
    QCheckBox *m_ignoreButton = nullptr;
    QLabel *m_durationField = nullptr;
    std::shared_ptr<NBNote> m_note;
    uint32_t m_deleteUndoID = kStartUndoID;
};
