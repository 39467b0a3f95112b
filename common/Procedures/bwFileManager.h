#pragma once

#include <QString>

// Removes a file, a link (never what it points to) or a folder with everything
// in it; true when the item is gone. A missing item answers false. The reason of
// a failure is not reported.
bool removeItemAtPath(const QString &path);

// Shows the file or folder selected in the desktop's file manager; false for an
// empty path, a missing item or when no file manager could be reached.
bool showInFinder(const QString &path);
