#pragma once

#include "BWError.h"
#include "FileItems.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The file manager of the library's file procedures: the file operations they
// need, as one object that they take as an argument, so that a caller can pass
// one of its own (a background operation, or a test that makes a step fail).
// The default one keeps no state and serves every thread. A failure answers
// false or none and, when an error is asked for, fills it from the C library's
// errno (ErrorForErrno).
class BWFileSystem
{
public:
    virtual ~BWFileSystem() = default;

    static BWFileSystem &defaultFileSystem();

    // Whether an item exists, following symbolic links (a dangling link counts
    // as missing); isFolder receives whether it is a folder.
    virtual bool fileExists(const QString &path, bool *isFolder = nullptr);
    // The item itself, a symbolic link not followed; none when nothing is there.
    virtual std::optional<platform::ItemAttributes> attributesOfItem(const QString &path,
                                                                     BWError *error = nullptr);
    // Moves an item to a path where nothing stands; an item there is never
    // replaced. Across file systems the item is copied, then removed.
    virtual bool moveItem(const QString &source, const QString &destination, BWError *error = nullptr);
    // Puts the item at source in the place of the one at destination in one
    // step (rename): the destination names the old item or the new one at every
    // moment. A folder at the destination is replaced only when it is empty;
    // never across file systems (EXDEV).
    virtual bool replaceItem(const QString &source, const QString &destination, BWError *error = nullptr);
    // Swaps two items, folders too, in one step; platform::IsUnsupportedCall
    // tells the error of a file system that cannot.
    virtual bool exchangeItems(const QString &first, const QString &second, BWError *error = nullptr);
    // Removes a file, a link (never what it points to) or a folder with everything in it.
    virtual bool removeItem(const QString &path, BWError *error = nullptr);
    virtual bool createFolder(const QString &path, bool withIntermediates, BWError *error = nullptr);
    // The names of a folder's items ("." and ".." left out) in the file system's order.
    virtual std::optional<QStringList> contentsOfFolder(const QString &path, BWError *error = nullptr);
    virtual bool setPermissions(const QString &path, uint32_t permissions, BWError *error = nullptr);
    // Flushes an item's data, or a folder's list of items, to the disk (fsync).
    virtual bool synchronize(const QString &path, BWError *error = nullptr);
};

// A Posix-domain error of the number, whose failure reason is the C library's text for it.
BWError ErrorForErrno(int errorNumber);
