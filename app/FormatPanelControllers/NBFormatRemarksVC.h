#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

#include <QString>

class NBContainerElement;
class QPlainTextEdit;

// Free-text remarks about the page, its section or its notebook: the same
// panel stands in each of those tabs and edits the element of the tab.
// A run of typing is one undo step; showing another element, or any other
// undoable change of the notebook, makes the next edit a new one.
class NBFormatRemarksVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    // The tab the panel stands in (a format domain: notebook, section or
    // page); taken from the window's format pane when the panel wakes.
    uint32_t domain() const { return m_domain; }
    void setDomain(uint32_t domain) { m_domain = domain; }
    const QString &elementGuid() const { return m_elementGuid; }
    void setElementGuid(const QString &guid) { m_elementGuid = guid; }

    // Shows the remarks of the tab's element unless it shows them already,
    // so that a selection change keeps the text being typed.
    void selectionChanged(const platform::Notification *notice) override;
    // The text typed becomes the element's remarks.
    void textDidChange();

    QPlainTextEdit *textField() const { return m_textField; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    std::shared_ptr<NBContainerElement> elementOfDomain(NBNotebook &owning) const;

    uint32_t m_domain = 0xFFFFFFFF;
    QString m_elementGuid;
    uint32_t m_undoID = kNoUndoID;
    QPlainTextEdit *m_textField = nullptr;
};
