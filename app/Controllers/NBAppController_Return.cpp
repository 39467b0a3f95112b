#include "Controllers/NBAppController_OpenShell.h"

#include "Controllers/NBWindowController.h"
#include "DialogControllers/NBReturnDialog.h"
#include "Model/NBNotebook.h"

#include "Activation.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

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

    auto *dialog = new NBReturnDialog([this] { closeReturnDialog(); }, [this](NBReturnDialog::Option option) {
        switch (option) {
        case NBReturnDialog::OpenNotebook:
            openDocument(false);
            break;
        case NBReturnDialog::NewNotebook:
            newDocument(false);
            break;
        case NBReturnDialog::Scratchpad:
            selectNotebook(-1);
            break;
        case NBReturnDialog::Help:
            showQuiloHelp();
            break;
        }
    });
    m_returnDialog.reset(dialog);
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
