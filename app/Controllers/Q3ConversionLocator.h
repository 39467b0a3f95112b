#pragma once

#include <QString>

#include <cstdint>

// One data item met while converting an old notebook: where its bytes are
// (inside the compound file, or a file of its own), what it is, and which
// note uses it. Items that notes name are collected first and written once
// every section is known.
struct Q3ConversionLocator {
    QString filePath;           // the item's name (version 2) or path (version 1, outside files)
    uint64_t location = 0;      // offset in the compound file; 0 when the data is a file
    uint64_t length = 0;
    uint64_t creationDate = 0;  // seconds since 1970
    uint64_t modificationDate = 0;
    uint32_t type = 0;          // DATA, CRYP, SECT, NTBK or ROOT
    uint32_t dataFormat = 0;
    QString sectionGuid;        // the section whose note uses the item
    QString noteGuid;
    int32_t noteType = 0;       // 0: unknown
    bool handled = false;       // the pending-data pass has dealt with it
    bool embeddedInText = false;
};
