#pragma once

#include "OtherSources/exportSupport.h"

#include <memory>

class NBPage;

// A page, its section or its notebook written as a folder of XHTML pages that
// a web browser shows much like the canvas: every note an absolutely placed
// block, text through the engine's HTML writer, pictures in "images/",
// internal links between the exported pages kept working, and one style
// sheet "styles.css". With more than one page "index.html" lists them (under
// their section headings for a notebook of two or more sections) and each
// page starts with a link to it.
//
// The folder is made in the record's folder, named after the element; on
// return the record holds its path (unchanged when nothing was written). A
// page of a section whose password was not given is refused with an alert;
// such a section in a larger export is left out, the rest written. A failure
// (a picture or page that cannot be written) stops the export where it is and
// is logged. With show the folder is shown when the export succeeded.
void ExportToHtml(ExportRecord &record, ExportScope scope, const std::shared_ptr<NBPage> &page, bool show);
