#pragma once

#include "BWError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>

// How a locator finds its item: by path, through an alias, or inside the
// folder of a cloud-storage service (whose folder bears the service's name).
enum : int32_t {
    kLocatorNone = 0,
    kLocatorAlias = 1,
    kLocatorLocal = 2,
    kLocatorCloud = 3,
    kLocatorDropbox = 4,
    kLocatorGoogleDrive = 5,
    kLocatorWuala = 6,
    kLocatorOneDrive = 7,
    kLocatorUnknown = 8,  // only ever an answer of methodFromName; never kept in a locator
};

// The lasting reference to a file or folder outside the notebook store: its
// path, how it is found, and the platform's bookmark data for it. This system
// makes no bookmarks (none exist here), so a locator made here finds its item
// by path alone; bookmark data read from an archive written elsewhere is kept
// and written out again unchanged.
//
// Text archive, one line of six fields joined by ".":
//     method name . path (home as "~", escaped) . "sb" or "" . "" . "" . Base64 bookmark (escaped)
// The escaping escapes periods, so the five separators are the only ones.
//
// Binary archive (little-endian): version 0, method, sandboxed, 0 (one byte
// each); the path's UTF-8 byte length (4 bytes); 8 zero bytes; the path; the
// bookmark data to the end.
//
// Neither archive holds the folder flag. Two locators are equal when their
// paths are.
class BWFileLocator
{
public:
    // A locator for the path; method kLocatorNone is replaced by methodFromPath.
    explicit BWFileLocator(const QString &path, int32_t method = kLocatorNone);

    // Read from a text archive; none for a damaged or foreign one (logged, see
    // the source). A path field that is not valid escaping gives a locator
    // without path.
    static std::optional<BWFileLocator> initWithArchive(const QString &archive);
    // initWithArchive for a stored string; none for any other value.
    static std::optional<BWFileLocator> initWithObject(const QVariant &object);
    // Read from a binary archive; none (logged) for another version, a block
    // too short for the path it announces, an unknown method or a path that is
    // not UTF-8.
    static std::optional<BWFileLocator> initWithBinaryArchive(const QByteArray &block);

    // The text archive, line ends in the fields escaped or not; none when the
    // method has no name.
    std::optional<QString> archive(bool escapeReturns) const;
    QByteArray createBinaryArchive() const;

    int32_t method() const { return m_method; }
    void setMethod(int32_t method) { m_method = method; }
    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    const QByteArray &bookmark() const { return m_bookmark; }
    void setBookmark(const QByteArray &bookmark) { m_bookmark = bookmark; }
    bool isFolder() const { return m_folder; }
    void setFolder(bool folder) { m_folder = folder; }
    bool isSandboxed() const { return m_sandboxed; }
    void setSandboxed(bool sandboxed) { m_sandboxed = sandboxed; }
    const QString &filePath() const { return m_path; }

    bool operator==(const BWFileLocator &other) const { return isEqualToPath(other.m_path); }
    // Both paths null, or the same text (exact comparison).
    bool isEqualToPath(const QString &path) const;

    // True when the item is found; changed (when given) tells whether the
    // locator was updated. A locator whose item is not found stays as it was.
    // Here an item is found at its path only; without it the answer is false
    // and, when the locator holds a bookmark (which nothing here can resolve),
    // the error (when given) says that no such file exists.
    bool verify(bool *changed);
    bool verify(bool *changed, bool allowVolumeMount, std::optional<BWError> *error);

    // True when the path lies inside the user's trash folder.
    bool isInTrash() const;
    // The path, shown from the volume's name on when it lies on a removable volume.
    QString displayText() const;

    bool isCloudBased() const { return isMethodCloudBased(m_method); }
    // Whether the method's service lets the item be reached. Nothing here can
    // tell whether a cloud service's program runs (nor start one): a cloud
    // folder is reached through its path like any other folder, so cloud
    // methods count as running, as the alias and local methods do.
    bool isServiceRunning() const;
    // The same answer: there is nothing to launch.
    bool runService() const { return isServiceRunning(); }
    // Makes bookmark data for the path: always false here, with the old
    // bookmark kept.
    bool setBookmarkFromPath();

    // Appends the escaped string to the fields ("" for a null or empty one).
    static void addEscapedString(const QString &string, QStringList &components, bool escapeReturns);

    static bool isPathCloudBased(const QString &path);
    static bool isMethodCloudBased(int32_t method);
    // The archive name and the display name (the service's name, null for
    // methods without one) of a method; a method outside the table asserts
    // "Bad locator method" and answers none.
    static std::optional<QString> methodName(int32_t method);
    static std::optional<QString> methodDisplayName(int32_t method);
    // The method of an archive name (also in the older form with "-" for "_");
    // kLocatorUnknown for any other name.
    static int32_t methodFromName(const QString &name);
    // The cloud method whose service's name is a component of the path (the
    // deepest such component wins, compared ignoring case); else kLocatorLocal.
    static int32_t methodFromPath(const QString &path);

private:
    BWFileLocator() = default;

    int32_t m_method = kLocatorNone;
    QString m_path;
    QByteArray m_bookmark;
    bool m_folder = false;
    bool m_sandboxed = false;
};
