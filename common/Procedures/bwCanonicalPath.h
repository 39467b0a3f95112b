#pragma once

#include <QString>
#include <QUrl>

// One path for one item whichever way it was written: for a file URL the
// absolute path cleaned of ".", "..", doubled and trailing "/" (a relative path
// is taken from the current folder); for any other URL its path. A null string
// for an empty URL.
QString canonicalPath(const QUrl &url);

// True when both canonical paths are null, or both are the same text.
bool isCanonicallyEqual(const QUrl &url, const QUrl &other);
