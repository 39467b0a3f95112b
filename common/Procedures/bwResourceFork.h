#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Classic resource forks of files that come from the other system. This file
// system keeps no forks: a file's fork travels in its AppleDouble companion,
// the file "._" plus its name in the same folder (as copies to foreign volumes
// and zip archives carry it).

// One resource of a fork.
struct ResourceEntry {
    uint32_t type = 0;        // four characters, the first in the highest byte ("url " is 0x75726C20)
    int32_t resourceId = 0;   // a signed 16-bit value
    QByteArray data;
};

struct ResourceForkContents {
    QByteArray forkData;                  // the whole fork as read
    std::vector<ResourceEntry> resources; // in the order of the type list and its reference lists
};

// Reads the file's resource fork into a table of resources. False, with the
// contents cleared, when the file has no fork or the fork (or its companion)
// is damaged: every offset and count is checked against the bytes read, and
// lists or resources that share bytes so as to multiply them are refused. A
// companion that is not a regular file, or is too large, is refused unread.
// A fork without types is read as an empty table. Every refusal but a missing
// companion is logged with its reason.
bool ReadResourceFork(const QString &path, ResourceForkContents &contents);

// The resources of a fork's bytes, as above; none, with the reason in failure
// (which may be null), when they are damaged.
std::optional<std::vector<ResourceEntry>> ParseResourceFork(const QByteArray &fork, QString *failure = nullptr);

// The address stored in a web location file's fork (the last "url "
// resource, as ASCII) and, in name, the name stored beside it (the last
// "urln"); none without an address.
std::optional<QString> GetLinkFromWebloc(const QString &path, std::optional<QString> *name);
