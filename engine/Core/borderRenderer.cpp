#include "borderRenderer.h"

#include <algorithm>

double BorderWidth(const BorderSpec &spec)
{
    const double offset = spec.offset;
    if (!KolorIsValid(spec.lineKolor))
        return offset;
    const double line = std::max(double(spec.lineWidth), 1.0);
    switch (spec.borderType) {
    case kBorderSpecNoneGiven:
        return offset;
    case kBorderSpecDouble:
        return offset + 3 * line;
    case kBorderSpecSerrated:
    case kBorderSpecScalloped:
        return offset + line + spec.thickness;
    case kBorderSpecGradient:
        return offset + spec.thickness;
    default:
        return offset + line;
    }
}
