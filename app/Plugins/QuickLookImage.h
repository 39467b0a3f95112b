#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The picture a notebook file keeps of its cover, as stored (JPEG): of a
// version-3 notebook (extension "HFquilo3" in any case) the data of the first
// "PRVW" entry in directory order, of a version-2 notebook ("HFquilo2") the
// file "Thumbnail.jpg" in the top-level folder "QuickLook" (names compared
// exactly). None for any other extension, a damaged file, no stored picture or
// one that lies past the file length its prefix records.
std::optional<QByteArray> CopyQuicklookImageData(const QString &path);
