#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

#include <QString>

#include <optional>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The text styles of one kind (the tab's: list, paragraph, table or
// character styles) as the preferences document holds them for every note:
// apply the chosen one to the selection, redefine it from the selection,
// make a new one from the selection, rename it. The style last chosen in a
// tab is shown again by the next panel made for that tab. Changes reach the
// "Styles" document, which is written when the program quits.
class NBFormatStyleVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    // The format domain the panel serves (0 list, 5 paragraph, 8 table,
    // 9 text), taken from the window when the panel wakes; the text domain
    // where the window tells none of these.
    int32_t domain() const { return m_domain; }
    void setDomain(int32_t domain) { m_domain = domain; }

    void selectionChanged(const platform::Notification *) override {}
    void unitsChanged(const platform::Notification &) override { styleSelected(); }

    void applyStyle();
    void changeStyle();
    void newStyle();
    void styleSelected();
    // Fills the pop-up with the domain's styles and chooses the style (the
    // first when it is not listed).
    void updateStylePopup(int32_t style);
    // The style chosen in the pop-up; -1 for none.
    int32_t selectedStyle() const;

    QComboBox *styleList() const { return m_styleList; }
    QLineEdit *nameField() const { return m_nameField; }
    QTextEdit *descriptionView() const { return m_descriptionView; }
    QPushButton *applyButton() const { return m_applyButton; }
    QPushButton *changeButton() const { return m_changeButton; }
    QPushButton *newButton() const { return m_newButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void giveTextTheFocus();
    void renameStyle();
    // Why the name cannot be given to the selected style; none when it can.
    std::optional<QString> renameRefusal(const QString &name) const;

    QComboBox *m_styleList = nullptr;
    QLineEdit *m_nameField = nullptr;
    QTextEdit *m_descriptionView = nullptr;
    QPushButton *m_applyButton = nullptr;
    QPushButton *m_changeButton = nullptr;
    QPushButton *m_newButton = nullptr;
    int32_t m_domain = 9;
};
