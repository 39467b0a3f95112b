#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class BWServiceOptions;
class QPushButton;

// The chooser shown when the program is started again with no notebook
// window to show: open a notebook, create one, open the scratchpad or help.
// The arrow keys or a click choose; OK, Return or a double click goes ahead:
// the dialog is closed first, then the chosen option's command runs. Cancel
// only closes it.
class NBReturnDialog : public QDialog
{
    Q_OBJECT

public:
    enum Option : int32_t { OpenNotebook = 0, NewNotebook = 1, Scratchpad = 2, Help = 3 };

    // close takes the dialog away; run performs an option's command.
    NBReturnDialog(std::function<void()> close, std::function<void(Option)> run, QWidget *parent = nullptr);

    Option returnOption() const { return m_returnOption; }
    BWServiceOptions *actionOptions() const { return m_actionOptions; }
    QPushButton *okButton() const { return m_okButton; }

    void proceed();
    void cancel();
    // Escape and the window's close button cancel.
    void reject() override { cancel(); }
    // The options' current one becomes the chosen option.
    void selectOption();

private:
    std::function<void()> m_close;
    std::function<void(Option)> m_run;
    Option m_returnOption = OpenNotebook;
    BWServiceOptions *m_actionOptions;
    QPushButton *m_okButton;
};
