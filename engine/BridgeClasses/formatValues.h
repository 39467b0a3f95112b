#pragma once

#include "bwKolor.h"
#include "bwMeasure.h"
#include "properties/property.h"
#include "properties/propertyRecords.h"
#include "document/LumaretDoc.h"

#include <QSizeF>
#include <QVariant>

#include <cstdint>

// How the values of format keys become the values stored in properties.


// A font size in points as quarter points, clamped to kMinQuarto..kMaxQuarto.
int32_t QuartoForPoints(double points);

// A colour value; an invisible colour is stored as no colour.
Kolor KolorForValue(const QVariant &value);
// The value a getter reports for a colour.
QVariant ColourValue(Kolor kolor);

// Picture zoom in per mille of the image's size: 0 stands for 1000 (so a
// computed 1000 is stored as 0 and a computed 0 as 1), 16383 for fitting.
inline constexpr int32_t kZoomFit = 16383;
inline constexpr int32_t kMaxZoom = 16000;
int32_t StoredZoom(double zoom);
// The zoom for a scale in percent, given as a measure.
int32_t ZoomForScale(int32_t percentMeasure);
// The zoom that gives the image a length (measure) where it is imagePoints long.
int32_t ZoomForLength(int32_t lengthMeasure, double imagePoints);

// The size in points of a picture's image; empty when it has none.
QSizeF PictureImageSize(const LumaretDoc *document, uint32_t pictureIndex);

// Picture opacity from a percentage (measure): 0 fully opaque, else tenths of
// a percent plus one.
int32_t OpacityForPercent(int32_t percentMeasure);


// List marker types with a character of their own, and the bullet.
inline constexpr int32_t kBulletMarker = 1;
inline constexpr int32_t kNumberMarker = 3;
inline constexpr uint16_t kBulletCharacter = 0x2022;

// The column count a request for columns makes: at most kMaxTableColumns.
int32_t TableColumnsForRequest(int64_t requested);
