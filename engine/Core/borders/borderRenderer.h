#pragma once

#include "borders/borderSpec.h"

// How far a border reaches beyond the rectangle it surrounds, in points,
// offset included: the offset alone without a visible line colour; a line
// counts as at least one point wide.
double BorderWidth(const BorderSpec &stroke);
