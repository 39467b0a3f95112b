#pragma once

#include "document/LumaretDoc.h"

#include <QString>

// OPML outlines as text: one paragraph per entry, indented by its depth
// (0.25 inch a level, 1 cm when the user measures in centimetres; top-level
// entries stay at the margin), a web address of an entry (not one of another
// outline) as a link over its text, an entry's "_note" a level below it.

enum class OpmlResult { kRead, kNotOpml };

// Reads the outline into the document at the start of its body. A file that
// is no outline (not XML, another root, no "body") reads nothing and says so,
// for the caller to read it as plain text; a broken outline stops at its first
// unexpected tag and keeps the entries read.
OpmlResult _OpenOpml(LumaretDoc *document, const QString &path);
