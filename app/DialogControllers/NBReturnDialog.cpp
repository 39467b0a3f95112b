/*
 * Lets a person pick one of four actions and carries it out through two callbacks handed in by the
 * creator: one takes the dialog away, the other runs the pick. The option list reports a selection
 * to selectOption, which keeps it in m_returnOption; OK or a double click reaches proceed, which
 * closes first and runs afterwards. Cancelling closes and runs nothing.
 */
#include "DialogControllers/NBReturnDialog.h"

#include "BWServiceOptions.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

NBReturnDialog::NBReturnDialog(std::function<void()> close, std::function<void(Option)> run, QWidget *parent)
    : QDialog(parent),
      m_close(std::move(close)),
      m_run(std::move(run)),
      m_actionOptions(new BWServiceOptions),
      m_okButton(new QPushButton(QStringLiteral("OK")))
{
    setObjectName(QStringLiteral("ReturnDialog"));
    setWindowTitle(QStringLiteral("Wenlow Quilo"));
    m_actionOptions->setObjectName(QStringLiteral("actionOptions"));
    m_actionOptions->setOptions(
        {{QStringLiteral("ReturnOpen"), QStringLiteral("Open a notebook"), OpenNotebook,
          QStringLiteral("Open an existing notebook")},
         {QStringLiteral("ReturnNew"), QStringLiteral("Create a notebook"), NewNotebook,
          QStringLiteral("Create a new notebook file")},
         {QStringLiteral("PrefNewPage"), QStringLiteral("Open the Scratchpad"), Scratchpad,
          QStringLiteral("Scratchpad is the always-open notebook where you can store things temporarily")},
         {QStringLiteral("ReturnHelp"), QStringLiteral("Open help"), Help,
          QStringLiteral("Show the help notebook\u2014you should try it!")}});
    // Matches the initial m_returnOption, so pressing OK without touching the list opens a
    // notebook.
    m_actionOptions->setCurrentOption(OpenNotebook);
    m_actionOptions->setAction([this] { selectOption(); });
    m_actionOptions->setDoubleClickAction([this] { proceed(); });
    m_actionOptions->setMinimumSize(600, 130);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    buttons->addButton(m_okButton, QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &NBReturnDialog::proceed);
    connect(buttons, &QDialogButtonBox::rejected, this, &NBReturnDialog::cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_actionOptions);
    layout->addWidget(buttons);
    // Only inside the dialog does the button become its default one.
    m_okButton->setDefault(true);
    m_actionOptions->setFocus();
}

void NBReturnDialog::selectOption()
{
    m_returnOption = Option(m_actionOptions->currentOption());
    m_actionOptions->setCurrentOption(uint64_t(m_returnOption));
}

void NBReturnDialog::proceed()
{
    // Closing may destroy the dialog: what it runs is taken first.
    const Option chosen = m_returnOption;
    const std::function<void(Option)> run = m_run;
    m_close();
    run(chosen);
}

void NBReturnDialog::cancel()
{
    // reject is overridden to come here, so QDialog::reject does not run and does not hide the
    // dialog: taking it away is left to m_close.
    m_close();
}
