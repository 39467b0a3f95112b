#pragma once

#include <QString>

// File addresses inside the user's home folder are kept relative to it, so
// that a notebook moved to another computer still finds them: "file:~/" and
// the path below the home folder; the full form is "file://localhost", the
// home folder's path and the rest.

// "file:~/..." in its full form; any other address unchanged.
QString ResolveRelativeFileUrl(const QString &url);
// A full "file://localhost" address below the home folder in its relative
// form; any other address unchanged.
QString UpdateRelativeFileUrl(const QString &url);

// The path a file address ("file:" and a local path, relative or full)
// names, its escapes decoded; empty for any other address, and for a file
// on another host.
QString PathFromFileUrl(const QString &url);
// The full file address of a local path ("file://localhost" and the path,
// escaped as addresses need).
QString FileUrlForPath(const QString &path);

// Whether the text is an address of the notebooks' own scheme ("hfquilo:",
// in any letter case).
bool IsInternalLink(const QString &text);
