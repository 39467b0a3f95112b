#pragma once

#include "Model/NBSaveInfo.h"

#include <memory>
#include <vector>

class BWXmlDecoder;
class BWXmlEncoder;
class NBElement;

// The archive record that carries whole subtrees of elements: on the
// clipboard, in templates and in sync conflict copies. One element "archive"
// with the application's version, then, when the records refer to pictures,
// an "images" element, then one list element by the save mode ("sections" 6,
// "pages" 5, "zidir" 4) holding the elements' full records.

// Writes the record of the elements with the save info (set up for mode 4, 5
// or 6 with a GUID map and the archive form). False when an element could
// not be written.
bool WriteArchiveRecord(BWXmlEncoder &encoder, SaveInfo &saveInfo,
                        const std::vector<std::shared_ptr<NBElement>> &elements);

// Reads the "images" element the decoder stands on into the open info's
// notebook: each "image" becomes a file reference in its store, under its
// "id" or, with a GUID map, under the mapped (or a fresh) GUID. Pictures the
// notebook holds already are not read again: under their own GUID, or, for
// a template applied before, under the file reference its template map names.
// False when an image lacks its attributes or its data is not a picture; the
// other images are read all the same.
bool ProcessArchiveImages(BWXmlDecoder &decoder, OpenInfo &openInfo);
