#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QSpinBox;

// The page's name, date, indentation in the navigator, title note, lock,
// grid snapping and printing, with when and by whom it last changed.
class NBFormatPageBasicsVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    // A change of the text selection on the page shown keeps the controls,
    // so that a field being edited is not reset while the user types.
    void selectionChanged(const platform::Notification *notice) override;

    void rename();
    void setIndent();
    void setPageDate();
    void setShowTitle();
    void setLocked();
    void setSnap();
    void setAlign();
    void setNoPrint();

    QLineEdit *nameField() const { return m_nameField; }
    QDateTimeEdit *datePicker() const { return m_datePicker; }
    QSpinBox *indentField() const { return m_indentField; }
    QCheckBox *titleButton() const { return m_titleButton; }
    QCheckBox *lockButton() const { return m_lockButton; }
    QCheckBox *snapButton() const { return m_snapButton; }
    QCheckBox *alignButton() const { return m_alignButton; }
    QCheckBox *noPrintButton() const { return m_noPrintButton; }
    QLabel *lastChangeField() const { return m_lastChangeField; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void showPage();
    void enableAlignment();
    void renamedElsewhere(const platform::Notification &notice);

    QString m_pageGuid;
    uint32_t m_indentUndoID = kStartUndoID;
    uint32_t m_dateUndoID = kStartUndoID;
    QLineEdit *m_nameField = nullptr;
    QDateTimeEdit *m_datePicker = nullptr;
    QSpinBox *m_indentField = nullptr;
    QCheckBox *m_titleButton = nullptr;
    QCheckBox *m_lockButton = nullptr;
    QCheckBox *m_snapButton = nullptr;
    QCheckBox *m_alignButton = nullptr;
    QCheckBox *m_noPrintButton = nullptr;
    QLabel *m_lastChangeField = nullptr;
    QLabel *m_modifierField = nullptr;
};
