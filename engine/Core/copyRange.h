#pragma once

#include "LumaretDoc.h"

#include <cstdint>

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
