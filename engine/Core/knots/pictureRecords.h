#pragma once

#include "host/LumaretObject.h"

#include <cstdint>
#include <type_traits>

// One picture of a document (an entry of pictureInfos). Each object field holds
// one counted reference of the document's own.
struct PictureEntry
{
    LumaretObject *image;
    LumaretObject *path;  // the file it came from, or null
    LumaretObject *name;  // a GUID text or a file name
    LumaretObject *cachedData[2];  // derived from the image; a clone does not share them
    uint32_t source;  // 0 "embed", 1 "resource", 2 "path"
    uint8_t named;    // the name was given, not made up
    uint8_t usedMark;  // the native writer's mark
    uint16_t reserved;
};
static_assert(std::is_trivially_copyable_v<PictureEntry>, "picture entries are copied as bytes");
