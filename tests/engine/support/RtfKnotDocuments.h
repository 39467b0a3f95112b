#pragma once

#include "document/LumaretDoc.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Documents with knots for the RTF writer's tests.

// The image as PNG data.
QByteArray PngOf(const QImage &image);

// A picture entry of a w x h image, as a PNG the entry keeps; answers its index.
uint32_t AddPngPicture(LumaretDoc *document, int w, int h, const QString &name = QString());

// A document of every knot our reader makes: a list of three levels, a
// bookmark, a check box, a divider, a link in the link style, a 12 x 8
// picture, a tag and a table of three rows and two columns of unequal
// widths, one of its cells coloured.
LumaretDocPtr EveryKnotDocument();
