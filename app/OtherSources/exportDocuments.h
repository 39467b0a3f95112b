#pragma once

#include "OtherSources/exportSupport.h"

#include <memory>

class NBPage;

// A page, its section or its whole notebook exported as one document in the
// record's folder, named after the element exported; on success the record
// holds the file's path. A section whose password was not given is left out
// with an alert (for a page export, the page); with show the file is shown.

// One RTF document for word processors: each section a chapter that starts
// with a boxed heading, pages apart by page breaks, and internal links to
// exported elements turned into links to their bookmarks inside the document
// (other bookmarks go). True when a file was written or there was nothing to
// write; after a failing section what the document holds so far is written.
bool ExportToWord(ExportRecord &record, ExportScope scope, const std::shared_ptr<NBPage> &page, bool show);

// One PDF, a sheet per page at the page's size; nothing is written when a page
// cannot be drawn.
void ExportToOnePdf(ExportRecord &record, ExportScope scope, const std::shared_ptr<NBPage> &page, bool show);
