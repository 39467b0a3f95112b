#include "bwQtColor.h"

#include <QRgba64>

#include <cmath>

namespace {

// A component 0 to 1 as a 16-bit channel, rounded; out-of-range and NaN clamp.
quint16 Channel(double component)
{
    if (!(component > 0.0))
        return 0;
    if (component >= 1.0)
        return 65535;
    return static_cast<quint16>(std::lround(component * 65535.0));
}

} // namespace

QColor QColorFromColor(const BWColor &color)
{
    return QColor::fromRgba64(Channel(color.red), Channel(color.green), Channel(color.blue),
                              Channel(color.alpha));
}

std::optional<BWColor> ColorFromQColor(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    // The 16-bit channels divided in double precision: a channel made from a
    // byte b (b * 257) gives exactly b / 255.0.
    const QRgba64 rgba = color.rgba64();
    return BWColor{rgba.red() / 65535.0, rgba.green() / 65535.0, rgba.blue() / 65535.0,
                   rgba.alpha() / 65535.0};
}
