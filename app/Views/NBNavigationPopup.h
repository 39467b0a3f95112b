#pragma once

#include "BWPopoverBaseVC.h"

#include <QPointer>

class NBNotebook;
class NBWindowController;
class Q4NavigationView;
class QWidget;

// The navigation popup: a navigator in a popover, shown by the window's
// navigator button while the navigator pane is closed. Its navigator selects
// pages and opens and closes sections; a click on a tab closes the popover;
// it neither drags, renames, shows menus nor takes drops. A button opens the
// navigator pane instead.
class NBNavigationPopupVC : public BWPopoverBaseVC
{
    Q_OBJECT

public:
    explicit NBNavigationPopupVC(QObject *parent = nullptr);

    // Opens the popup of the controller's notebook under the anchor, at least
    // the given height; the popover owns its controller.
    static NBNavigationPopupVC *openPopup(NBWindowController &windowController, QWidget *anchor, int minimumHeight);

    // Shows the notebook in the navigator (awakeFromNib).
    void awakeFromNib(NBNotebook *notebook);
    // The popover's button: closes the popover and opens the navigator pane.
    void openNavigator();

    Q4NavigationView *navigationView() const { return m_navigationView; }
    NBWindowController *windowController() const { return m_windowController; }
    void setWindowController(NBWindowController *controller) { m_windowController = controller; }

private:
    QPointer<Q4NavigationView> m_navigationView;
    QPointer<NBWindowController> m_windowController;
};
