#pragma once

// A colour object as the library passes it around: the sRGB components and the
// opacity, each a double from 0 to 1. Drawing code turns it into the toolkit's
// colour only at the last step, so that a Kolor's way through a colour object
// and back keeps exact double arithmetic (the toolkit rounds to 16 bits).
struct BWColor
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;

    // Fully transparent black: what a Kolor without colour becomes.
    static constexpr BWColor clearColor() { return {}; }

    bool operator==(const BWColor &) const = default;
};
