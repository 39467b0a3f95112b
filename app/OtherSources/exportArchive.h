#pragma once

#include "OtherSources/exportSupport.h"

#include <cstdint>
#include <memory>

class NBPage;

// Archives this large or larger are not kept: zip readers without Zip64 stop
// short of 4 GiB.
inline constexpr uint64_t kExportArchiveLimit = 4294967280ull;

// The page, or for the section scope its section, as a zipped archive
// ("zidir_archive") in the folder, which the program installs again
// elsewhere. A section whose password was not given writes nothing (alert);
// an archive that grows too large is removed again (alert). With show the
// archive is shown. The archive's path, empty when none was written.
QString ExportToArchive(const QString &folder, ExportScope scope, const std::shared_ptr<NBPage> &page, bool show);
