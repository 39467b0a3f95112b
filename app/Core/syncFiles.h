#pragma once

#include "Core/fileSupport.h"

#include <QString>

// The files around a shared notebook's master: its extension, its lock file
// and the rights every computer that shares it needs.

// Whether the path has the container's extension (kQ3Extension); a master
// with another is of an older format.
bool IsQ3Path(const QString &path);

// The master's lock file: hidden, in the master's folder, named by the
// notebook's GUID.
QString SyncLockPath(const QString &masterPath, const QString &notebookGuid);

// Read and write for everybody: the master and its lock are shared by the
// users of several computers.
void WidenFilePermissions(const QString &path);
