#pragma once

#include "BWXmlDecoder.h"

#include <cstdint>

// Walking the children of an element the decoder has just started (parentLevel:
// the decoder's level after that start). True with the next child as the
// current event; false once the element's end (or the end of the text) is read.
inline bool NextLumxChild(BWXmlDecoder &decoder, int64_t parentLevel)
{
    if (!decoder.getNextTag())
        return false;
    return !(decoder.endTag() && !decoder.startTag() && decoder.level() < parentLevel);
}

// The current child is a container the caller does not read: pass over it.
inline void SkipLumxContainer(BWXmlDecoder &decoder)
{
    if (decoder.startTag() && !decoder.endTag())
        decoder.skipTag();
}

// Whether the current event is a start tag that holds children.
inline bool IsOpenLumxElement(const BWXmlDecoder &decoder)
{
    return decoder.startTag() && !decoder.endTag();
}
