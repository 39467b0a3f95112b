#pragma once

#include <QImage>
#include <QString>

#include <memory>

class NBPage;

// A page's thumbnail: the page drawn on a sheet of US Letter paper (612 by
// 792 points, where the page's size is set), scaled to 400 points high on
// white, and written to the path as a JPEG of quality 0.7 when a path is
// given. The page's size changes: callers hand in a copy of the page whose
// zidir are copies too. A null image when nothing could be drawn.
inline constexpr double kPagePreviewHeight = 400;
QImage PreviewImageSavedToPath(const std::shared_ptr<NBPage> &page, const QString &path);
