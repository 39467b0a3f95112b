#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The display name of the volume mounted at "/": its label, or its mount path
// when it has none. Read once and kept for the life of the process.
QString BootVolumeName();

// The folders in which the desktop mounts the current user's removable and
// network volumes, one folder per volume inside, each path ending in "/": where
// the original system had "/Volumes/". The desktop's disk service mounts them
// under "/media/<user>/", or "/run/media/<user>/" on some systems. Empty when
// the user's name cannot be found.
QStringList VolumeMountFolders();

} // namespace platform
