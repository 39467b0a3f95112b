#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

#include <optional>

class QLineEdit;

// The link the selection starts in: its address (an internal link shows its
// readable path and cannot be edited here) and the text it shows; a file can
// be chosen as the address, and the link can be turned back into text.
//
// Consecutive edits of one link through the panel are one undo step: an edit
// remembers the notebook's undo ID it was recorded under (through the queued
// "hfquilo.setUndo"), and the next edit joins that step while the notebook's
// current undo ID is still the same. A selection change, choosing a file, or
// any other undoable change in between starts a new step.
class NBFormatTextLinkVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    // Asks for a file or folder whose path becomes the address.
    void chooseFile();
    void linkToFile(const QString &path);
    // The link becomes plain text.
    void deactivate();
    // Gives the link the address and display text (none: the link's own).
    void updateLink(const std::optional<QString> &address, const std::optional<QString> &displayText);

    QLineEdit *addressField() const { return m_addressField; }
    QLineEdit *displayTextField() const { return m_displayTextField; }

    static constexpr uint32_t kNoGroupingUndoID = 0xFFFFFFFF;

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    QLineEdit *m_addressField = nullptr;
    QLineEdit *m_displayTextField = nullptr;
    DocRange m_linkRange{};
};
