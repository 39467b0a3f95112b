/*
 * Builds a popover with a navigator view and a button below it. openPopup creates the widgets,
 * loads the window controller's notebook through awakeFromNib and then shows the popover;
 * openNavigator closes it and toggles the navigator pane.
 */
#include "Views/NBNavigationPopup.h"

#include "Controllers/NBWindowController.h"
#include "Model/NBNotebook.h"
#include "Views/NBNavigationBar.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPopupWidth = 260;
constexpr int kPopupHeight = 420;

} // namespace

NBNavigationPopupVC::NBNavigationPopupVC(QObject *parent) : BWPopoverBaseVC(parent) {}

NBNavigationPopupVC *NBNavigationPopupVC::openPopup(NBWindowController &windowController, QWidget *anchor,
                                                    int minimumHeight)
{
    auto *popover = new QWidget(anchor ? anchor->window() : nullptr, Qt::Popup);
    // Closing deletes the popover and, with it, its children, among them the controller created
    // below.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->resize(kPopupWidth, std::max(kPopupHeight, minimumHeight));
    auto *controller = new NBNavigationPopupVC(popover);
    controller->setWindowController(&windowController);
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *scroll = new NBLeftScrollView(popover);
    scroll->setWidgetResizable(true);
    controller->m_navigationView = new Q4NavigationView;
    // The navigator view is created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(controller->m_navigationView);
    layout->addWidget(scroll, 1);
    auto *open = new QPushButton(QStringLiteral("Show Navigator"), popover);
    connect(open, &QPushButton::clicked, controller, &NBNavigationPopupVC::openNavigator);
    layout->addWidget(open);
    // The popover's top left corner goes to the anchor's bottom left, in screen coordinates.
    if (anchor)
        popover->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    controller->setPopover(popover);
    controller->awakeFromNib(windowController.notebook());
    popover->show();
    return controller;
}

void NBNavigationPopupVC::awakeFromNib(NBNotebook *notebook)
{
    if (m_navigationView) {
        m_navigationView->setNotebook(notebook);
        // Reloads the rows and selects the current page if it is listed.
        m_navigationView->updateNavigator(true, true);
    }
}

void NBNavigationPopupVC::openNavigator()
{
    // The popover goes away with its window; the controller is kept for the call.
    QPointer<NBNavigationPopupVC> keep(this);
    // Copied before closing, as that can delete this object and its members; the pointer turns
    // null if the window controller goes too.
    QPointer<NBWindowController> controller = m_windowController;
    closePopover();
    if (controller)
        controller->toggleNavigator(NBWindowController::Sender::None);
}
