#include "borders/borderRenderer.h"

#include <algorithm>

double BorderWidth(const BorderSpec &stroke)
{
    const double offset = stroke.offset;
    if (!KolorIsValid(stroke.lineKolor))
        return offset;
    const double line = std::max(double(stroke.lineWidth), 1.0);
    switch (stroke.borderType) {
    case kBorderSpecNoneGiven:
        return offset;
    case kBorderSpecDouble:
        return offset + 3 * line;
    case kBorderSpecSerrated:
    case kBorderSpecScalloped:
        return offset + line + stroke.thickness;
    case kBorderSpecGradient:
        return offset + stroke.thickness;
    default:
        return offset + line;
    }
}
