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

// Renames an item over the one at the destination in one step (rename): the
// destination names the old item or the new one at every moment. A folder at
// the destination is replaced only when it is empty; never across file systems
// (EXDEV). 0 on success, else errno.
int ReplaceItem(const QString &source, const QString &destination);

// Swaps two items, folders too, in one step (renameat2 with RENAME_EXCHANGE).
// 0 on success, else errno; IsUnsupportedCall tells a file system that cannot.
int ExchangeItems(const QString &first, const QString &second);

// Whether a failed call's errno says that the file system (or the kernel) does
// not offer the call or flag at all, rather than that this use of it failed.
bool IsUnsupportedCall(int errorNumber);

// Whether the item open on the descriptor is the one that the path names now,
// a link not followed (and not one that replaced it, or nothing).
bool IsOpenItemAt(int descriptor, const QString &path);

// The path as the C library takes it; none for an empty path, one that holds
// a NUL character, which the C library would cut short, or one with no exact
// UTF-8 form (a lone surrogate), which would name some other file.
std::optional<QByteArray> FileSystemRepresentation(const QString &path);

// The name of a file as the C library gave it, as text; none when its bytes
// are not UTF-8: decoded with replacement characters it would name some other
// file, or none, when handed back.
std::optional<QString> DecodedFileName(const QByteArray &name);

} // namespace platform
