#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

#include <optional>

class NBLinkNote;
class QComboBox;
class QLineEdit;
class QPushButton;

// The address, display text and font size of one selected link note. An
// internal link shows the path of the element it leads to and cannot be
// edited here. A run of changes is one "Edit Link" step; each leaves the
// note at its text's size.
class NBFormatNoteLinkVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;

    void changeFontSize(int size);
    // Either may be none: it is left as it is.
    void updateLink(const std::optional<QString> &address, const std::optional<QString> &displayText);
    // Asks for a file or folder to link to.
    void chooseFile();
    // Links to the file's URL, named after the file, as a step of its own.
    void linkToFile(const QString &url);

    QLineEdit *addressField() const { return m_addressField; }
    QLineEdit *displayTextField() const { return m_displayTextField; }
    QComboBox *sizeList() const { return m_sizeList; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void addressEdited();

    QLineEdit *m_addressField = nullptr;
    QLineEdit *m_displayTextField = nullptr;
    QComboBox *m_sizeList = nullptr;
    QPushButton *m_chooseButton = nullptr;
    std::shared_ptr<NBNote> m_note;
    uint32_t m_undoID = kStartUndoID;
};
