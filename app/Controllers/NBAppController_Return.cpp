#include "Controllers/NBAppController_OpenShell.h"

#include "Controllers/NBWindowController.h"
#include "Model/NBNotebook.h"

#include "Activation.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

// The user starts the program again while it runs, with nothing to open:
// with a notebook window there (shown or minimised) it comes to the front;
// with no window at all the return dialog offers what to do next.

void NBAppController::applicationShouldHandleReopen()
{
    if (m_returnDialog) {
        platform::BringWindowForward(*m_returnDialog->windowHandle());
        return;
    }
    if (QApplication::activeModalWidget())
        return;
    NBWindowController *front = nullptr;
    uint64_t frontStamp = 0;
    for (const auto &[notebook, shown] : m_windows) {
        NBWindowController *controller = shown.controller.data();
        if (!controller || !(controller->isVisible() || controller->window()->isMinimized()))
            continue;
        if (!front || shown.frontStamp >= frontStamp) {
            front = controller;
            frontStamp = shown.frontStamp;
        }
    }
    if (front) {
        front->makeVisible();
        return;
    }
    // Another window of the application (the preferences, a floating note).
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog)) {
            platform::BringWindowForward(*window->windowHandle());
            return;
        }
    }

    auto *dialog = new QDialog;
    m_returnDialog.reset(dialog);
    dialog->setObjectName(QStringLiteral("ReturnDialog"));
    dialog->setWindowTitle(QStringLiteral("Wenlow Quilo"));
    auto *layout = new QVBoxLayout(dialog);
    const auto addChoice = [this, layout](const QString &name, const QString &title, const QString &description,
                                          std::function<void()> action) {
        auto *button = new QCommandLinkButton(title, description);
        button->setObjectName(name);
        layout->addWidget(button);
        connect(button, &QCommandLinkButton::clicked, this, [this, action] {
            closeReturnDialog();
            action();
        });
    };
    addChoice(QStringLiteral("ReturnOpen"), QStringLiteral("Open a notebook"), QStringLiteral("Open an existing notebook"),
              [this] { getPathForFolder(false, false, nullptr); });
    addChoice(QStringLiteral("ReturnNew"), QStringLiteral("Create a notebook"), QStringLiteral("Create a new notebook file"),
              [this] { doSavePanelForNew(true, false); });
    addChoice(QStringLiteral("PrefNewPage"), QStringLiteral("Open the Scratchpad"),
              QStringLiteral("Scratchpad is the always-open notebook where you can store things temporarily"), [this] {
                  if (NBNotebook *scratchpad = m_manager->scratchpadNotebook())
                      m_openShell->bringToFront(*scratchpad);
              });
    addChoice(QStringLiteral("ReturnHelp"), QStringLiteral("Open help"),
              QStringLiteral("Show the help notebook\u2014you should try it!"), [this] {
                  NBNotebook *help = m_manager->helpNotebook();
                  if (!help)
                      help = m_manager->openHelpNotebook(QString(), kNotebookTypeHelp).get();
                  if (help)
                      m_openShell->bringToFront(*help);
              });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &NBAppController::closeReturnDialog);
    connect(dialog, &QDialog::rejected, this, &NBAppController::closeReturnDialog);
    dialog->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    dialog->show();
    platform::BringWindowForward(*dialog->windowHandle());
}

void NBAppController::closeReturnDialog()
{
    if (!m_returnDialog)
        return;
    // Its own buttons close it: it goes once their click is over.
    QWidget *dialog = m_returnDialog.release();
    dialog->hide();
    dialog->deleteLater();
}
