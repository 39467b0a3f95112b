#pragma once

#include "OtherSources/exportSupport.h"

#include <memory>

class NBPage;

// A page, its section or its notebook written as ordinary files in a folder
// tree that mirrors the notebook: a folder per notebook and section, and per
// page either one document (PDF, RTFD, plain text or RTF) or a folder of the
// zidir' own files. Names come from the elements, never overwrite anything,
// and a failing page stops its section, a failing section the notebook;
// files already written stay. A format without a page exporter here (HTML,
// web archive) is refused (asserted) and writes nothing.
void ExportToFiles(const QString &folder, ExportFormat format, ExportScope scope, const std::shared_ptr<NBPage> &page,
                   bool show);

