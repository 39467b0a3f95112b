#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class QListWidget;
class QPushButton;

// The words the user told the spell checker to accept in this notebook. A
// word can be taken out again, or searched for across the notebook.
class NBFormatNotebookSpellingVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;
    void domainChanged(const platform::Notification *notice) override;
    // Takes the selected word out; the word now in its place, or the new
    // last one, is selected.
    void deleteWord();
    // Searches this notebook for the word of the row, ignoring case.
    void findWord(int row);

    QListWidget *wordListTable() const { return m_wordListTable; }
    QPushButton *deleteButton() const { return m_deleteButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void reloadList();
    void wordAdded(const platform::Notification &notice);

    QListWidget *m_wordListTable = nullptr;
    QPushButton *m_deleteButton = nullptr;
};
