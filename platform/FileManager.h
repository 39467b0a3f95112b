#pragma once

#include <QString>

class QDBusConnection;

namespace platform {

// Shows an existing file or folder in the desktop's file manager, selected in
// its folder's window: through the freedesktop file-manager service on the
// session bus, or, when no file manager answers there, by opening the folder
// that holds it with the desktop's file opener (xdg-open). No shell is involved.
// False for an empty path, a missing item, or when neither way worked.
bool ShowInFileManager(const QString &path);

// The same through the given bus (tests use a bus of their own).
bool ShowInFileManager(const QString &path, const QDBusConnection &bus);

} // namespace platform
