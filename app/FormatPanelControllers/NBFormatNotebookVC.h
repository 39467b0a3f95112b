#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class QCheckBox;
class QLabel;
class QPushButton;

// The notebook of the page shown: its name, the folder of its file, whether
// the file shows a preview, its lock and password, and when it was last
// saved and backed up.
class NBFormatNotebookVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    // Refreshes on every notice of its notebook.
    void selectionChanged(const platform::Notification *notice) override;
    // Locking stores the lock at once, although the notebook then refuses
    // other saves.
    void setLocked();
    void setPassword();
    void togglePreview();
    // Opens a folder of the path (a link of the path control) in the file manager.
    void showPath(const QString &folder);

    QLineEdit *nameField() const { return m_nameField; }
    QLabel *pathControl() const { return m_pathControl; }
    QCheckBox *previewButton() const { return m_previewButton; }
    QCheckBox *lockButton() const { return m_lockButton; }
    QPushButton *passwordButton() const { return m_passwordButton; }
    QLabel *saveField() const { return m_saveField; }
    QLabel *backupField() const { return m_backupField; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void showNotebook();

    QString m_notebookGuid;
    QLineEdit *m_nameField = nullptr;
    QLabel *m_pathControl = nullptr;
    QCheckBox *m_previewButton = nullptr;
    QCheckBox *m_lockButton = nullptr;
    QPushButton *m_passwordButton = nullptr;
    QLabel *m_saveField = nullptr;
    QLabel *m_backupField = nullptr;
};
