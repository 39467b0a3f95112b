#pragma once

#include "document/LumaretDoc.h"
#include "host/LumaretObject.h"

#include <QString>

#include <cstdint>

// Pictures: atomic knots whose kink data names an entry of pictureInfos
// (value), its vertical alignment (extra), zoom in thousandths (half1; 16383
// fits the text width) and opacity (half2).

inline constexpr uint16_t kPictureZoomNatural = 1000;
inline constexpr uint16_t kPictureZoomFit = 16383;
inline constexpr uint32_t kPictureAlignFull = 3;

// Appends a picture entry that holds a reference to the image, named by the
// given name or, for a null name, by a fresh GUID text. Answers its index, or
// kNoIndex with nothing kept.
uint32_t StorePicture(LumaretDoc *document, LumaretObject *image, const QString &name);

// Inserts a picture of an entry over the pane's selection, in the
// selection's character properties, and puts an insertion point after it. A
// picture that replaces exactly one picture keeps its alignment, zoom and
// opacity. A non-zero undo descriptor makes it an undo step in a note's
// document. Answers success.
bool InsertPictureWithIndex(LumaretDoc *document, Pane *pane, uint32_t pictureIndex,
                            int32_t undoDescriptor);

// StorePicture, then InsertPictureWithIndex; false for a null image.
bool InsertPicture(LumaretDoc *document, Pane *pane, LumaretObject *image, const QString &name,
                   int32_t undoDescriptor);
