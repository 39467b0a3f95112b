#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>
#include <map>

// Copying a range of one document into another: the text piece by piece, then
// the paragraph and character runs rebased on the destination's styles, then
// the knots with their properties, pictures and bookmarks.

// Replaces the destination range by the source's text, one ReplaceRangeSimple
// per source piece; the out range's limitCp is the end of the copy.
bool _CopyText(const DocRange &destination, const DocRange &source, DocRange *outRange);

// Gives the copied text [destination.firstCp, + source length) the source's
// paragraph runs (paragraphs set) or character runs, each record's style copied
// into the destination and, unless either document keeps its styles apart or
// the source asks for no remapping, rebased on the destination's styles. The
// run in force after the copy resumes at its end. limit is the copy's limit in
// the source (kNoCp: none) that decides on which paragraph style a character
// record without a style of its own is rebased. Sets stylesChanged when styles
// were added. On failure the runs are left as they were.
bool _CopyProperties(const DocRange &destination, const DocRange &source, int32_t limit,
                     bool paragraphs, bool *stylesChanged);

// Rebases a record copied from the source range on the destination's styles:
// the record's differences from its source style become differences from the
// destination's definition of the same style, so direct formatting survives a
// copy while style-given formatting follows the destination. The record
// arrives with its style index already mapped into the destination;
// sourceStyleIndex is the one it had in the source. A character record without
// a character style takes, when the copy reaches the end of its source
// paragraph, that paragraph's style (copied into the destination when missing),
// else the destination's "Normal". Answers success.
bool _MakePropsRelative(const DocRange &destination, const DocRange &source, int32_t sourceCp,
                        int32_t copyLimit, uint32_t sourceStyleIndex, PropertyRecord *record);

// The destination's index of each source picture a copy has brought over, so
// that a picture used several times is copied once however the copy is cut
// into stretches.
using CopiedPictures = std::map<uint32_t, uint32_t>;

// Inserts the kink entries of the source range into the destination, whose
// text already holds their characters from destinationCp on: property records
// stored in the destination (styles copied), each picture entry copied once and
// shared by its kinks, start kinks entered in the per-type tables, bookmarks
// entered in the GUID map (a GUID already in use is marked for renewal).
bool _CopyKnots(LumaretDoc *destination, int32_t destinationCp, const DocRange &source,
                bool *stylesChanged, CopiedPictures *pictures);

// After a copy into [first, limit): field variables that refer to a bookmark
// point at the destination's bookmark with the source bookmark's GUID, and
// copied bookmarks whose GUID was already in use get a new one, in the map and
// in their knot's text.
void RenewCopiedBookmarks(LumaretDoc *destination, const LumaretDoc *source, int32_t first,
                          int32_t limit);
