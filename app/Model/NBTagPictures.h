#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// The tag pictures, known by their resource names ("Tag1AddressF",
// "Tag3LaptopHSmall"): the group of 25 counted from 1, the picture's name,
// the style and "Small" for the small size. They are drawings, not bitmaps,
// so that they stay sharp at any zoom and device pixel ratio.
//
// Style "F" is the picture filled in the deep tone of its background colour
// with a dark outline (only for pictures that have it); style "H" is the
// same drawing as dark lines alone. The small size draws heavier lines, so
// that a 16-point picture still reads.

// Draws the picture of the name into the rectangle (the picture is square
// and centred in it). False, drawing nothing, for a name that names no
// picture: an unknown picture, a wrong group, or "F" where only "H" exists.
bool DrawTagPicture(QPainter &painter, const QString &name, const QRectF &rect);
