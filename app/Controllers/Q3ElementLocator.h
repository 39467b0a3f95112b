#pragma once

#include "Core/Q3DB.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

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
    // A file reference's block that nothing uses now: it stays in the
    // directory in memory (undo may bring the reference back) but the next
    // directory lists it as free.
    bool pendingFree = false;
    // The element's data while its write is pending, so that reads get it.
    std::optional<QByteArray> cachedData;

    // The block's whole extent: prefix, extension, data and slack (a free
    // block's length is its extent already).
    uint64_t extent() const
    {
        return type == kQ3TypeFree ? length : kQ3RecordSize + extensionLength + length + wastedBytes;
    }
    // The same block as a free one: its whole extent, no slack, no data.
    Q3ElementLocator freed() const
    {
        Q3ElementLocator block;
        block.location = location;
        block.length = extent();
        block.type = kQ3TypeFree;
        return block;
    }
    Q3DBDirectoryEntry directoryEntry(const QString &guid) const
    {
        Q3DBDirectoryEntry entry;
        entry.type = type;
        entry.location = location;
        entry.dataLength = length;
        entry.extensionLength = extensionLength;
        entry.wastedBytes = wastedBytes;
        entry.embeddedInText = embeddedInText ? 1 : 0;
        entry.guid = guid.toLatin1();
        return entry;
    }
    Q3DBElementPrefix elementPrefix(const QString &guid, uint32_t modificationTime) const
    {
        Q3DBElementPrefix prefix;
        prefix.type = type;
        prefix.format = format;
        prefix.dataLength = length;
        prefix.modificationTime = modificationTime;
        prefix.guid = guid.toLatin1();
        return prefix;
    }
};
