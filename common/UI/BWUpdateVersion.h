#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// What the update checker reads from the downloads page and from the
// application: installer links named "<word>_<version>.dmg" or ".zip", where
// the version is a major digit, a minor digit and a decimal patch of at least
// one digit ("quilo_3210.zip" is 3.2.10), and the application's own version.

struct BWVersion
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;

    // major × 1000000 + minor × 10000 + patch: the order of versions.
    int64_t number() const { return int64_t(major) * 1000000 + int64_t(minor) * 10000 + patch; }
    // "4.0" for (4, 0, 0), "4.0.2" for (4, 0, 2).
    QString displayString() const;
    bool operator==(const BWVersion &) const = default;
};

// The word that names the application's installers: the text after "Wenlow " in
// the executable name, lower-cased and cut at its first space ("Wenlow Quilo"
// gives "quilo"); none without "Wenlow ".
std::optional<QString> ApplicationWord(const QString &executableName);

// The application's version from its short version text ("3.2.1"); none for
// more than three parts. A third part that begins with a non-digit counts as 0
// (and, unless it is one character, logs "Illegal version number").
std::optional<BWVersion> ParseApplicationVersion(const QString &shortVersion);

// The best installer link of the page for the word: the one with the largest
// version, the first of equal ones; none when the page names none.
struct BWInstallerLink
{
    QString link;
    BWVersion version;
};
std::optional<BWInstallerLink> BestInstallerLink(const QString &page, const QString &word);

// The version the link names when it is an installer of the word, else none.
std::optional<BWVersion> InstallerLinkVersion(const QString &link, const QString &word);

// Whether an automatic check is due at now after a successful check at
// lastCheck: from the start of the day of lastCheck + 7 days (+ 1 month when
// monthly) on. No last check is always due.
bool UpdateCheckDue(const std::optional<QDateTime> &lastCheck, bool monthly, const QDateTime &now);
