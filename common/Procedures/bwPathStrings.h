#pragma once

#include <QString>

// Paths as strings, with "/" between components. A trailing "/" is not part of
// the last component; a leading "." starts a name, not an extension.

// The last path component without its extension.
QString fileNameMinusExtension(const QString &self);
// The extension of the last path component; empty when it has none.
QString pathExtension(const QString &self);
// Self with the name appended as a path component and, when the extension is
// not empty, "." and the extension.
QString stringByAppendingFile(const QString &self, const QString &name, const QString &extension);
// Self without its extension, plus the new one when it is not empty.
QString stringByReplacingExtension(const QString &self, const QString &extension);
// Self's folder with the new name and extension.
QString stringByReplacingFile(const QString &self, const QString &name, const QString &extension);

// The home folder written as "~" when self lies inside it, directly or behind
// "/Volumes/" and the boot volume's name; self unchanged otherwise.
QString abbreviateHomeFolderPath(const QString &self);
