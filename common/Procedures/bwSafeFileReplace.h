#pragma once

#include "BWError.h"

#include <QString>

class BWFileSystem;

// Moves the new file (or folder) to the target path, replacing the old item
// there, so that the old one is never lost. The new item is flushed to the disk
// first; an old item is set aside in its folder under a free name (or, when
// that fails, in a new folder in the temporary folder) and removed only once the
// new one is in place and the folder's change is on the disk. When the new item
// cannot be moved in, the old one is moved back. False on failure, with the
// file system's error of the failed step in error when one is given; when the
// old item could not be moved back, targetPath is changed to where it was left.
// Failures are written to the system log.
bool SafeFileReplace(BWFileSystem &fileSystem, const QString &newPath, QString &targetPath,
                     BWError *error = nullptr);
