#pragma once

#include <QString>

#include <memory>

class BWImage;

// The pictures of files that file zidir show in place of a preview: the
// desktop's icon for the file's type from the icon theme, 512 by 512 points.

// The side of a file's icon, in points.
inline constexpr int kFileIconSide = 512;

// The icon for files with the extension (kept per extension for the
// process), else the icon of the file at the path by what it holds (a
// folder's icon for a folder), else the picture of a missing file. Main
// thread only.
std::shared_ptr<BWImage> FileIconImage(const QString &path, const QString &extension);
