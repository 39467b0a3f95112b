#pragma once

#include <cstdint>

// The in-memory form of one directory entry: where an element's block is and
// what it holds. The data format is not stored in the directory; it is read
// from the element's prefix the first time it is needed (0 until then).
struct Q3ElementLocator {
    uint64_t location = 0;       // of the element's prefix, or of a free block
    uint64_t length = 0;         // data bytes; for a free block the whole block
    uint16_t extensionLength = 0;
    uint16_t wastedBytes = 0;
    uint32_t type = 0;
    uint32_t format = 0;
    bool embeddedInText = false;
};
