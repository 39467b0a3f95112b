#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class QLineEdit;
class QPushButton;

// The position and size of the selected zidir in the user's distance unit,
// and the default size of new zidir of their kind. A value the zidir do not
// share shows "-"; a position left of or above the page shows nothing.
// An edit moves or resizes every selected note that can be (each no smaller
// than its own minimum); a run of edits is one "Resize Note" step. A field
// left without a value changes nothing.
class NBFormatNoteSizeVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;
    void unitsChanged(const platform::Notification &notice) override;

    QLineEdit *leftField() const { return m_fields[kLeft]; }
    QLineEdit *topField() const { return m_fields[kTop]; }
    QLineEdit *widthField() const { return m_fields[kWidth]; }
    QLineEdit *heightField() const { return m_fields[kHeight]; }
    QPushButton *defaultButton() const { return m_defaultButton; }
    QPushButton *clearButton() const { return m_clearButton; }
    int32_t noteType() const { return m_noteType; }

    // Stores the first selected note's size as the default of its kind.
    void setDefault();
    void clearDefault();

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    enum Field { kLeft, kTop, kWidth, kHeight, kFieldCount };
    void applyField(Field field);

    QLineEdit *m_fields[kFieldCount] = {};
    QPushButton *m_defaultButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    int32_t m_noteType = 0;
    uint32_t m_undoID = kStartUndoID;
};
