#pragma once

#include "Core/Q3DB.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class BWFileReader;

// The plug-ins' own reader of a version-3 notebook's directory: only the file
// prefix, the directory element and the directory are read, with checks and
// texts of its own, and nothing is ever written.

// The fields of a directory entry that the plug-ins use.
struct Q3DBEntryFields {
    uint32_t type = 0;
    uint64_t location = 0;    // of the element's prefix
    uint64_t dataLength = 0;
};
// The fields of the entry at the index; an index not below entries.count()
// is asserted and answers empty fields.
Q3DBEntryFields Q3DBEntryAt(const Q3DBDirectoryData &entries, uint64_t index);

// Reads the directory: on success entries holds a copy of its 64-byte entries,
// fileLength (when given) the file length recorded in the prefix and prefix
// (when given) the prefix's 64 bytes, and the entry count is answered. On
// failure 0 is answered, errorText (when given) says why and nothing else is
// touched.
uint64_t ReadQ3DBDirectoryAux(BWFileReader &reader, Q3DBDirectoryData &entries,
                              std::array<uint8_t, kQ3RecordSize> *prefix, uint64_t *fileLength, QString *errorText);

// The data format code in the entry's element prefix, and the entry's element
// data (the bytes after that prefix); none when the element (prefix and data)
// would end past the recorded file length or cannot be read.
std::optional<uint32_t> ReadQ3DBElementFormat(BWFileReader &reader, const Q3DBEntryFields &entry,
                                              uint64_t fileLength);
std::optional<QByteArray> CopyQ3DBData(BWFileReader &reader, const Q3DBEntryFields &entry, uint64_t fileLength);
