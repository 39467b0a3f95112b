#pragma once

#include "borders/borderDisplay.h"
#include "knots/knotRecords.h"
#include "layout/formatLine.h"

#include <QRectF>

class LumaretObject;
class QPainter;

// Pictures and tag images standing on a formatted line.

// The rectangle of a picture run (kind 7) on a line whose top and height are
// given; the picture's kink, the border of its frame and that border's edge
// record go into the out records that are not null (the border and edges
// cleared when the picture has no frame properties).
void FindPictureOnLine(float runX, double lineTop, double lineHeight, QRectF *rect, const FormatLineState &state,
                       const LineRun &run, KinkEntry *kink, BorderInfo *border, BorderDisplay *edges);

// The frame border of a picture kink, with the edge record a lone picture
// uses; false (both cleared) for a picture without frame properties.
bool PictureBorder(const LumaretDoc *document, const KinkEntry &kink, BorderInfo *border, BorderDisplay *edges);

// Draws the whole image scaled into rect at an opacity from 0 to 1; a missing
// image draws the application's "MissingImage" image, or nothing without one.
void DrawPicture(QPainter *painter, const LumaretObject *image, const QRectF &rect, double opacity);

// A picture run: its frame border, the selection tint when the picture is
// selected, the image and, when marks are shown, its outline.
void DrawPictureRun(QPainter *painter, const FormatLineState &state, const LineRun &run, double x,
                    const QRectF &line);

// A tag image run, standing on the baseline; the host draws the tag's image.
void DrawTagRun(QPainter *painter, const FormatLineState &state, const LineRun &run, double x, double baseline);
