#pragma once

#include "properties/propertyRecords.h"

#include <array>
#include <cstdint>

// The list markers of HTML: CSS list-style names paired with the engine's
// number format (-1 for a bullet) and the bullet character they stand for.

struct HtmlMarkerInfo
{
    const char *name;
    int32_t numberFormat;  // -1 for a bullet
    char16_t bullet;       // 0 for a number
};

extern const std::array<HtmlMarkerInfo, 21> g_markerInfo;

// The name of a number format: the first entry with that format, "decimal"
// for format 0 and formats without an entry.
const char *ListStyleNameForFormat(int32_t numberFormat);

// The name of a list level's marker (a level as the list shows it): a
// numbered level by its format, a check box "box", a bullet by its character
// ("disc" for one without an entry).
const char *ListStyleNameForMarker(const ListMarker &marker);
