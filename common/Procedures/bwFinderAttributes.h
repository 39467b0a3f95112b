#pragma once

#include <QString>

#include <cstdint>

class BWFileSystem;

// The attributes of an item that a rewritten file takes over from the old one.
struct FinderAttributes {
    double creationDate = 0;      // seconds since 1970; 0 means none
    int32_t labelNumber = 0;      // the colour label; none on this system, so always 0
    bool extensionHidden = false; // never set on this system
    bool locked = false;          // the item is immutable
    bool valid = false;           // the attributes were read; an invalid record is not applied
};

// Fills the record from the item (its birth time where the file system keeps
// one, and its immutable attribute). A missing path or unreadable attributes
// leave it cleared and invalid. Null means the default file system.
void GetFinderAttributes(BWFileSystem *fileSystem, const QString &path, FinderAttributes &attributes);

// Applies a valid record to the item, as on a volume that keeps neither colour
// labels nor hidden extensions and whose creation dates cannot be set: this
// system has none of the three, and a lock is never applied, so nothing changes.
void SetFinderAttributes(BWFileSystem *fileSystem, const QString &path, const FinderAttributes &attributes);
