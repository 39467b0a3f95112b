#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

// Opening URLs and files with the desktop's handlers. Everything goes through
// one opener, the desktop's own (QDesktopServices) unless another is installed
// (tests record what would open).
using DesktopOpener = std::function<bool(const QUrl &url)>;

// Installs an opener; an empty one restores the desktop's.
void SetDesktopOpener(DesktopOpener opener);

// Opens the URL with the desktop's handler. A local file that would run when
// opened (one with an execute permission, or a desktop entry) is never
// opened: its folder is opened instead, where the user sees it. Folders open
// as folders. False when the desktop refused.
bool OpenWithDesktop(const QUrl &url);

// Opens the folder that holds a local file.
bool RevealInFolder(const QString &path);

// Follows a link to outside the notebooks: a "file:" URL is shown in its
// folder unless open is set; anything else is opened as above. A failure
// sounds the system beep.
bool FollowExternalUrl(const QString &url, bool open);

} // namespace platform
