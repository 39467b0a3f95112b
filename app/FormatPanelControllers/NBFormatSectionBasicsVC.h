#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class QCheckBox;
class QPushButton;

// The name, printing, lock and password of the section of the page shown.
class NBFormatSectionBasicsVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    // Shows a section once, until it is saved or another one is shown.
    void selectionChanged(const platform::Notification *notice) override;
    void rename();
    void setNoPrint();
    void setLocked();
    void setPassword();

    QLineEdit *nameField() const { return m_nameField; }
    QCheckBox *noPrintButton() const { return m_noPrintButton; }
    QCheckBox *lockButton() const { return m_lockButton; }
    QPushButton *passwordButton() const { return m_passwordButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void showSection();

    QString m_sectionGuid;
    QLineEdit *m_nameField = nullptr;
    QCheckBox *m_noPrintButton = nullptr;
    QCheckBox *m_lockButton = nullptr;
    QPushButton *m_passwordButton = nullptr;
};

// The password button of a section or notebook panel: a lock showing whether
// the element is locked when it has a password, else "Assign…".
void ShowPasswordButton(QPushButton &button, bool hasPassword, bool locked);
