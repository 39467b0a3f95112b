#pragma once

#include <QImage>
#include <QString>

namespace platform {

// Pictures of files' contents from the desktop's freedesktop thumbnailers:
// a current picture from the thumbnail cache ($XDG_CACHE_HOME/thumbnails,
// the entry of the file's URI whose modification time matches the file's),
// else one made by the thumbnailer program that a thumbnailer entry
// ("thumbnailers/*.thumbnailer" in $XDG_DATA_HOME and $XDG_DATA_DIRS) names
// for the file's type. The program gets the file as one argument of its
// own, never through a shell, and at most 30 seconds; where bubblewrap is
// installed it runs in a sandbox that lets it write only its own output.
// A file no thumbnailer could picture is recorded in the cache's "fail"
// folder and not tried again until it changes. The picture is at most
// maxSize pixels wide and high; null when none can be had.
QImage DesktopThumbnail(const QString &path, int maxSize);

} // namespace platform
