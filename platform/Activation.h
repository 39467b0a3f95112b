#pragma once

#include <QString>

class QWindow;

namespace platform {

// Bringing the program's window forward when the desktop starts it again.
// A launcher gives each program it starts a token (XDG_ACTIVATION_TOKEN on
// Wayland, DESKTOP_STARTUP_ID on X11) by whose strength the program's window
// may come forward over the window the user was in. A later start of the
// program hands its token to the running one, which spends it on the window
// it brings forward. Main thread only.

// The token the launcher gave this process; empty for none. Read before the
// application object exists: the platform plug-in takes it for itself.
QString ActivationTokenFromEnvironment();

// Takes a token handed over. On X11 the launch it belongs to ends here (the
// desktop stops showing that the program starts); on either system the next
// window brought forward comes forward on its strength.
void TakeActivationToken(const QString &token);

// Raises and activates the shown window, on the strength of a token taken.
void BringWindowForward(QWindow &window);

} // namespace platform
