#pragma once

#include "bwFileErrors.h"

#include <QString>

#include <memory>

// A hidden lock file beside a file (or folder) that one computer keeps open for
// writing, naming the user, the computer and the host that hold it:
// ".<name>.write_mutex", whose text is "user,computer,host". A second opener on
// another computer is refused with kFileErrorInUse and told who holds the lock;
// it may take the lock over by force. A lock left by this same computer (after
// a crash), and one whose text names no computer, is taken over silently. Locks
// do not expire. Destroying the object removes its lock file, unless another
// computer has taken the lock over meanwhile.
class BWWriteMutex final
{
public:
    // Takes the lock on the file. Nothing on failure, with the code in error and,
    // when another computer holds the lock, its holder's text ("Ann on "studio"")
    // in currentOwner; both out-parameters may be null and receive 0 and the null
    // string on success.
    static std::unique_ptr<BWWriteMutex> create(const QString &path, bool forceMutex,
                                                QString *currentOwner = nullptr,
                                                FileErrorCode *error = nullptr);
    // The same as the computer of the given identity sees it.
    static std::unique_ptr<BWWriteMutex> createForComputer(const QString &computerGuid, const QString &path,
                                                           bool forceMutex, QString *currentOwner = nullptr,
                                                           FileErrorCode *error = nullptr);
    ~BWWriteMutex();
    BWWriteMutex(const BWWriteMutex &) = delete;
    BWWriteMutex &operator=(const BWWriteMutex &) = delete;

    // Creates the lock file exclusively and writes its text; 0, or the code of
    // the failure (kFileErrorExistsOrMissing when a lock file is there). A lock
    // file whose text cannot be written is removed again.
    static FileErrorCode createMutexFile(const QString &mutexPath, const QString &computerGuid);

    // The lock file this object holds.
    const QString &mutexPath() const { return m_mutexPath; }

    // The lock file that guards the item at the path.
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
    BWWriteMutex(const QString &mutexPath, const QString &lockText)
        : m_mutexPath(mutexPath), m_lockText(lockText)
    {
    }
    static QString lockTextForComputer(const QString &computerGuid);
    static FileErrorCode createMutexFileWithText(const QString &mutexPath, const QString &text);

    QString m_mutexPath;
    QString m_lockText;  // what this object wrote into its lock file
};
