#pragma once

#include "bwFileErrors.h"

#include <QString>

#include <memory>

// The write mutex of a file (or folder) that one process keeps open for
// writing, also against processes on other computers that reach the same
// folder: a hidden lock file beside it, ".<name>.write_mutex", whose text names
// the user, the computer and the host that hold it ("user,computer,host").
//
// The lock file appears with its whole text in one step (it is written before
// it gets its name, which it gets only where no item stands), and its holder
// keeps an OS lock (flock) on it for as long as it holds the mutex. Of openers
// that come at the same moment exactly one holds it:
// - A lock that names another computer stands: the opener is refused with
//   kFileErrorInUse and told who holds it, unless it forces the mutex, which
//   takes the lock over.
// - A lock of this computer, and one that names no computer, is taken over
//   only when no process holds its OS lock: a holder that crashed or was killed
//   leaves such a lock. Held, it refuses the opener like another computer's.
//   (On a file system without OS locks every such lock looks abandoned.)
// Locks do not expire. Taking the mutex removes the temporary lock files that
// openers killed while making theirs left beside it. The guarded path is made canonical first, so that every
// spelling of it ("folder", "folder/.", "folder/sub/..", a path through a
// link) shares one lock. Destroying the object releases the mutex: it removes
// the lock file when that is still the one it made, with its text, and leaves
// a lock that someone took over by force.
class BWWriteMutex final
{
public:
    // Takes the mutex of the file at path. Nothing on failure, with the code in
    // error: kFileErrorInUse when another holds it, with its holder's text
    // ("Ann on "studio"") in currentOwner; kFileErrorExistsOrMissing when a
    // folder stands where the lock file should be (logged as such). Both
    // out-parameters may be null and receive 0 and the null string on success.
    static std::unique_ptr<BWWriteMutex> create(const QString &path, bool forceMutex,
                                                QString *currentOwner = nullptr,
                                                FileErrorCode *error = nullptr);
    // The same as the computer of the given identity sees it (tests play
    // other computers so).
    static std::unique_ptr<BWWriteMutex> createForComputer(const QString &computerGuid, const QString &path,
                                                           bool forceMutex, QString *currentOwner = nullptr,
                                                           FileErrorCode *error = nullptr);
    ~BWWriteMutex();
    BWWriteMutex(const BWWriteMutex &) = delete;
    BWWriteMutex &operator=(const BWWriteMutex &) = delete;

    // Creates a lock file with this user's and host's text for the computer,
    // where no item stands, whole in one step, and holds nothing: a lock that
    // the next opener of this computer takes over. 0, or the code of the
    // failure (kFileErrorExistsOrMissing when an item is there).
    static FileErrorCode createMutexFile(const QString &mutexPath, const QString &computerGuid);

    // The lock file this object holds.
    const QString &mutexPath() const { return m_mutexPath; }

    // The lock file that guards the item at the path: beside its canonical path.
    static QString mutexPathForFile(const QString &path);
    // This computer's identity as lock files name it: Base64 text.
    static QString computerGuid();

    // The fields of the lock text: the user's full name up to its first comma
    // (a name that begins with a comma loses all its commas), the host name's
    // first label with "-" and "," made spaces; "Unknown" for an empty result.
    static QString userNameField(const QString &fullName);
    static QString hostNameField(const QString &hostName);
    // What a refused opener is told of a lock's text: "user on "host"" for
    // three fields or more, the first field for fewer.
    static QString holderText(const QString &lockText);

private:
    BWWriteMutex(const QString &mutexPath, const QString &lockText, int descriptor)
        : m_mutexPath(mutexPath), m_lockText(lockText), m_descriptor(descriptor)
    {
    }
    static QString lockTextForComputer(const QString &computerGuid);

    QString m_mutexPath;
    QString m_lockText;    // what this object wrote into its lock file
    int m_descriptor = -1;  // the lock file, open and locked (flock)
};
