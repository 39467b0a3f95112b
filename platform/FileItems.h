#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// What the file system tells of one item. A symbolic link is described itself,
// not what it points to.
struct ItemAttributes {
    uint32_t permissions = 0;  // the permission bits, 07777
    bool isFolder = false;
    bool isSymbolicLink = false;
    bool isRegularFile = false;
    int64_t size = 0;          // in bytes
    double creationDate = 0;   // seconds since 1970; 0 where the file system keeps none
    double modificationDate = 0;  // seconds since 1970
    bool immutable = false;    // the immutable attribute ("chattr +i")
};

// The item's attributes; none when they cannot be read, with errno in
// errorNumber when one is given.
std::optional<ItemAttributes> ReadItemAttributes(const QString &path, int *errorNumber = nullptr);

// Renames an item, within one file system, to a path where nothing stands: an
// existing item there is never replaced (EEXIST). 0 on success, else errno.
int RenameWithoutReplacing(const QString &source, const QString &destination);

// The path as the C library takes it; none for an empty path or one that holds
// a NUL character, which the C library would cut short.
std::optional<QByteArray> FileSystemRepresentation(const QString &path);

} // namespace platform
